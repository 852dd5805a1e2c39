#include "foundation/OutputLineBuffer.h"

#include <gtest/gtest.h>

TEST(OutputLineBuffer, WholeLinesWaitForTheirEnd)
{
    OutputLineBuffer buffer(8);
    buffer.append("ab\ncd");
    EXPECT_EQ(buffer.take(false), QByteArray("ab\n"));
    buffer.append(QByteArray("e\0f\n", 4));   // a NUL is dropped, not an end
    EXPECT_EQ(buffer.take(false), QByteArray("cdef\n"));
    buffer.append("\xd0");   // half of a UTF-8 character waits
    EXPECT_EQ(buffer.take(false), QByteArray());
    buffer.append("\xb6");
    EXPECT_EQ(buffer.take(true), QByteArray("\xd0\xb6"));   // the tool ended
    EXPECT_EQ(buffer.size(), 0);
}

TEST(OutputLineBuffer, OverTheLimitEverythingGoes)
{
    OutputLineBuffer buffer(4);
    buffer.append("abcdef");
    EXPECT_TRUE(buffer.overLimit());
    EXPECT_EQ(buffer.take(false), QByteArray("abcdef"));
    EXPECT_FALSE(buffer.overLimit());
}
