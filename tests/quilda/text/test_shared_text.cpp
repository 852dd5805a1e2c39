// SharedText: copies share one text, a change reaches only the copy changed.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "text/SharedText.h"
#include "text/SharedVector.h"

// Sharing is observed through two things: shares(), which counts the holders of one text or item
// block, and the address of the contents, which stays equal while holders share. The tests copy a
// value, change one holder through edit() or a non-const access, then check that the other holders
// kept their contents and the count dropped. The pools hand out one block for equal texts or keys
// and hold a copy themselves, so their counts are one higher than the visible holders.
TEST(SharedText, CopiesShareAndChangesStayWithTheCopyChanged)
{
    SharedText a(String("( a & !b )"));
    std::vector<SharedText> copies(3, a);
    EXPECT_EQ(a.shares(), 4u);
    EXPECT_EQ(copies[1].c_str(), a.c_str()) << "one text, not copies of it";

    copies[1].edit().replaceAll(String("a"), String("x"), String::WholeWords);
    EXPECT_EQ(copies[1], "( x & !b )");
    EXPECT_EQ(a, "( a & !b )");
    EXPECT_EQ(copies[0], a);
    // The edit took copies[1] out of the group, which leaves a, copies[0] and copies[2].
    EXPECT_EQ(a.shares(), 3u);
    EXPECT_EQ(copies[1].shares(), 1u);

    // An own text changes in place.
    const char* own = copies[1].c_str();
    copies[1].edit() += " | c";
    // The address also depends on the append not moving the characters, so keep this text short:
    // it ends at 14 characters.
    EXPECT_EQ(copies[1].c_str(), own);
    EXPECT_EQ(copies[1], "( x & !b ) | c");

    // Assigning, moving and destroying copies keep the count.
    copies[2] = copies[1];
    EXPECT_EQ(a.shares(), 2u);
    SharedText moved(std::move(copies[0]));
    EXPECT_TRUE(copies[0].empty());
    // The move hands over the share of copies[0] instead of adding one, so the holders are a and
    // moved.
    EXPECT_EQ(moved.shares(), 2u);
    copies.clear();
    EXPECT_EQ(a.shares(), 2u);
    EXPECT_EQ(moved, a);
}

TEST(SharedText, ReplaceAllKeepsSharingWithoutThePattern)
{
    const SharedText a(String("!/clk & q | /clk & d"));
    SharedText b = a;
    // A search without a hit must not detach b, or the address check below fails.
    b.replaceAll(String("dd"), String("x"), String::WholeWords);
    b.replaceAll(String("c"), String("x"), String::WholeWords); // no whole word "c"
    EXPECT_EQ(b.c_str(), a.c_str());
    b.replaceAll(String("d"), String("(( a ))"), String::WholeWords);
    EXPECT_EQ(b, "!/clk & q | /clk & (( a ))");
    EXPECT_EQ(a, "!/clk & q | /clk & d");
}

TEST(SharedText, TheEmptyTextHoldsNothing)
{
    SharedText empty;
    EXPECT_EQ(empty.shares(), 0u);
    EXPECT_EQ(SharedText(String()).shares(), 0u);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(empty, SharedText(String()));
    SharedText copy = empty;
    // The edit must give copy a text of its own, not write into something that empty texts have in
    // common.
    copy.edit() = "1";
    EXPECT_EQ(copy, "1");
    EXPECT_TRUE(empty.empty());
    EXPECT_NE(copy, empty);
}

TEST(SharedTextPool, EqualTextsMadeApartShareOneText)
{
    SharedTextPool pool;
    const SharedText a = pool.share(String("0001"));
    SharedText b = pool.share(String("0001"));
    const SharedText c = pool.share(String("0110"));
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_NE(a.c_str(), c.c_str());
    EXPECT_EQ(pool.size(), 2u);
    EXPECT_EQ(a.shares(), 3u) << "the pool keeps a copy";
    EXPECT_EQ(pool.share(String()).shares(), 0u);

    // A change gives the copy its own text; the pool's stays as it was.
    b.edit()[0] = '1';
    EXPECT_EQ(b, "1001");
    EXPECT_EQ(pool.share(String("0001")), "0001");
    EXPECT_EQ(pool.share(String("0001")).c_str(), a.c_str());
}

TEST(SharedVector, CopiesShareUntilOneChanges)
{
    SharedVector<int> a;
    EXPECT_EQ(a.shares(), 0u);
    a.push_back(1);
    a.emplace_back(2);
    const SharedVector<int> b = a;
    EXPECT_EQ(a.shares(), 2u);
    // The cast matters: a non-const front() would detach a first, and the addresses would differ.
    EXPECT_EQ(&b.front(), &static_cast<const SharedVector<int>&>(a).front()) << "one block";

    // A non-const access gives the copy its own items.
    a.front() = 5;
    EXPECT_EQ(a.shares(), 1u);
    EXPECT_EQ(b.front(), 1);
    EXPECT_EQ(a.front(), 5);

    // Erase through an iterator of the shared items.
    SharedVector<int> c = b;
    // The iterator points into the block shared with b, so erase has to carry position 1 over to
    // c's own items before removing the 2.
    c.erase(std::next(static_cast<const SharedVector<int>&>(c).begin()));
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(b.size(), 2u);
    EXPECT_EQ(b[1], 2);
    c.clear();
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(b.shares(), 1u);

    SharedVectorPool<std::string, int> pool;
    int made = 0;
    const auto make = [&] {
        ++made;
        SharedVector<int> v;
        v.push_back(7);
        return v;
    };
    const SharedVector<int> p = pool.share("x", make);
    const SharedVector<int> q = pool.share("x", make);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(&p.front(), &q.front());
    EXPECT_EQ(p.shares(), 3u) << "the pool keeps a copy";
}
