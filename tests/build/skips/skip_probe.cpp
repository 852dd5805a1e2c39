// A GoogleTest program of the test kit's own, probed by
// skip_machinery_test.py: a test that skips, one that passes, one that
// fails, a suite whose set-up skips, and the run as root of a user
// namespace (RootSupport.h), for any user.
#include "RootSupport.h"

#include <gtest/gtest.h>

TEST(Probe, Skips)
{
    GTEST_SKIP() << "the probe's reason";
}

TEST(Probe, Passes)
{
    SUCCEED();
}

TEST(Probe, Fails)
{
    ADD_FAILURE() << "the probe's failure";
}

class SuiteSkips : public testing::Test
{
protected:
    static void SetUpTestSuite() { GTEST_SKIP() << "the suite's reason"; }
};

// GoogleTest 1.12 still runs the suite's tests.
TEST_F(SuiteSkips, Case)
{
    SUCCEED();
}

TEST(Probe, AsRoot)
{
    testsupport::rerunAsRoot();
}
