// Lists of zero-terminated strings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tcl.h>
#include <vector>

#include "text/StringList.h"
#include "QuildaTestSupport.h"
#include "text/clist_pchar.h"

namespace {

// Checks the list of C strings: sorting, erasing, appending, joining, printing, and matching a
// text against the list or against regular expressions. Lists are filled by pushing strings and
// read back with walk, which also verifies links and count. Pushing a node stores a copy and
// moving it links the node itself, and that decides who has to delete it. Popped nodes and joined
// strings belong to the caller.
clist_pchar* listOf(std::initializer_list<const char*> texts)
{
    clist_pchar* list = create_clist_pchar();
    for (const char* t : texts)
        pchar_list_push_back_c(list, t);
    return list;
}

std::vector<std::string> walk(const clist_pchar* list)
{
    return walkList(list, [](const pchar* n) { return n->str; });
}

using Strings = std::vector<std::string>;

// Copies a string that the caller owns and frees it, so a joined result can be compared in one
// expression without leaking. Null becomes "<null>", which keeps it apart from an empty string.
std::string take(char* s)
{
    std::string out = s ? s : "<null>";
    std::free(s);
    return out;
}

} // namespace

TEST(ClistPchar, Sort)
{
    struct Row { std::vector<const char*> in; Strings out; };
    // Digits compare by value, so n9 precedes n10. Lower case sorts before upper case, the reverse
    // of ASCII order, which is why b comes before A.
    const Row rows[] = {
        {{"n10", "n9", "a"}, {"a", "n9", "n10"}},
        {{}, {}},
        {{"x"}, {"x"}},
        {{"b", "A", "a", "B"}, {"a", "b", "A", "B"}},
        {{"x01", "x1", "x001"}, {"x1", "x01", "x001"}}, // equal values: the shorter first
        {{"d[10]", "d[2]", "d[1]", "d[0]"}, {"d[0]", "d[1]", "d[2]", "d[10]"}},
    };
    for (const Row& r : rows) {
        clist_pchar* list = create_clist_pchar();
        for (const char* t : r.in)
            pchar_list_push_back_c(list, t);
        pchar_list_sort(list);
        EXPECT_EQ(walk(list), r.out);
        pchar_list_delete(&list);
        EXPECT_EQ(list, nullptr);
    }
}

TEST(ClistPchar, EraseStrAtHeadMiddleTail)
{
    // The text to erase sits at both ends and in the middle, so every match must go and both end
    // pointers have to move.
    clist_pchar* list = listOf({"x", "a", "x", "b", "x"});
    pchar_list_erase_str(list, "x");
    EXPECT_EQ(walk(list), (Strings{"a", "b"}));
    EXPECT_STREQ(list->head->str, "a");
    EXPECT_STREQ(list->tail->str, "b");
    pchar_list_erase_str(list, nullptr);
    pchar_list_push_back_c(list, nullptr);
    // An empty text does not match a null one, so the node without text stays.
    pchar_list_erase_str(list, "");
    EXPECT_EQ(walk(list), (Strings{"a", "b", "<null>"}));
    pchar_list_erase_str(list, "a");
    pchar_list_erase_str(list, "b");
    EXPECT_EQ(walk(list), (Strings{"<null>"}));
    pchar_list_erase_first(list);
    EXPECT_EQ(walk(list), Strings{});
    pchar_list_delete(&list);
}

TEST(ClistPchar, Surgery)
{
    clist_pchar* list = create_clist_pchar();
    pchar_list_push_back_c(list, "b");
    pchar_list_push_front_c(list, "a");
    // One node goes in three ways. Only the move hands it over, so the tail is this very node, and
    // it is deleted after being popped again.
    pchar* node = create_pchar_cpy("c");
    pchar_list_push_back(list, node);  // a copy
    pchar_list_push_front(list, node); // a copy
    pchar_list_move_back(list, node);  // the node itself
    EXPECT_EQ(walk(list), (Strings{"c", "a", "b", "c", "c"}));
    EXPECT_EQ(list->tail, node);

    // A popped node comes back without links and has to be deleted by the caller.
    pchar* first = pchar_list_pop_front(list);
    EXPECT_STREQ(first->str, "c");
    EXPECT_EQ(first->next, nullptr);
    delete_pchar(&first);
    EXPECT_EQ(first, nullptr);
    pchar* last = pchar_list_pop_back(list);
    EXPECT_EQ(last, node);
    delete_pchar(&last);
    EXPECT_EQ(walk(list), (Strings{"a", "b", "c"}));

    EXPECT_STREQ(pchar_list_get_at(list, 2)->str, "c");
    EXPECT_EQ(pchar_list_get_at(list, 3), nullptr);
    pchar_list_erase_at(list, 1);
    // A position past the end is ignored, so only "b" has gone.
    pchar_list_erase_at(list, 5);
    EXPECT_EQ(walk(list), (Strings{"a", "c"}));
    pchar_list_erase_last(list);
    pchar_list_erase(list, nullptr);
    EXPECT_EQ(walk(list), (Strings{"a"}));
    EXPECT_TRUE(pchar_list_contains(list, "a"));
    EXPECT_FALSE(pchar_list_contains(list, "A"));
    EXPECT_EQ(pchar_list_find(list, "a"), list->head);
    EXPECT_EQ(pchar_list_find(list, nullptr), nullptr);

    pchar* lone = create_pchar();
    EXPECT_EQ(lone->str, nullptr);
    pchar* copy = copy_pchar(lone);
    EXPECT_EQ(share_pchar(copy), copy);
    delete_pchar(&lone);
    delete_pchar(&copy);
    delete_pchar(nullptr);
    pchar_list_delete(&list);
    // The first call set the pointer to null, so the second one finds nothing to delete.
    pchar_list_delete(&list);
    EXPECT_EQ(pchar_list_pop_front(nullptr), nullptr);
}

TEST(ClistPchar, AppendsAndDuplicates)
{
    clist_pchar* x = listOf({"x"});
    clist_pchar* ab = listOf({"a", "b"});
    pchar_list_rappend(x, ab);
    EXPECT_EQ(walk(x), (Strings{"x", "b", "a"}));
    pchar_list_append(x, ab);
    EXPECT_EQ(walk(x), (Strings{"x", "b", "a", "a", "b"}));
    // Appending a list to itself must end at its original tail. Following the growing list would
    // never finish.
    pchar_list_append(ab, ab);
    EXPECT_EQ(walk(ab), (Strings{"a", "b", "a", "b"}));

    testing::internal::CaptureStderr();
    pchar_list_append(nullptr, ab);
    pchar_list_rappend(ab, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error! Can't append one list to another.\nError! Can't append one list to another.\n");

    clist_pchar* d = listOf({"x", "y", "x", "X", "y"});
    // The first occurrence stays in its place and later ones go. Case counts, so X is no duplicate
    // of x.
    pchar_list_remove_duplicates(d);
    EXPECT_EQ(walk(d), (Strings{"x", "y", "X"}));
    pchar_list_delete(&x);
    pchar_list_delete(&ab);
    pchar_list_delete(&d);
}

TEST(ClistPchar, JoinPrintAndTests)
{
    clist_pchar* abc = listOf({"a", "b", "c"});
    // The two numbers are the first and last position, both included. An end past the list is cut
    // back to the last text, while a start past the list or after the end gives null.
    EXPECT_EQ(take(joinToString(abc, ", ", 0, 1)), "a, b");
    EXPECT_EQ(take(joinToString(abc, ", ", 1, 9)), "b, c");
    EXPECT_EQ(take(joinToString(abc, ", ", 3, 5)), "<null>");
    EXPECT_EQ(take(joinToString(abc, "", 0, 2)), "abc");
    EXPECT_EQ(take(joinToString(abc, "-", 2, 1)), "<null>");

    testing::internal::CaptureStdout();
    clist_pchar* empty = create_clist_pchar();
    pchar_list_print(empty);
    pchar_list_print(abc);
    pchar_list_print(nullptr);
    // An empty list still prints its heading, a null list prints nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "LIST: |\nLIST: |a|b|c|\n");

    // With the last argument 1 the text must occur as a whole word. An underscore belongs to a
    // word, so b is found in "x b y" but not in "x_b_y".
    EXPECT_TRUE(strContainsAny("x_b_y", abc, 0));
    EXPECT_FALSE(strContainsAny("x_b_y", abc, 1));
    EXPECT_TRUE(strContainsAny("x b y", abc, 1));
    EXPECT_FALSE(strContainsAny(nullptr, abc, 0));
    EXPECT_FALSE(strContainsAny("abc", empty, 0));

    // Adds the key to the list passed as the last argument; a null key adds nothing.
    sm_add_pchar("k", nullptr, empty);
    sm_add_pchar(nullptr, nullptr, empty);
    EXPECT_EQ(walk(empty), (Strings{"k"}));
    pchar_list_delete(&abc);
    pchar_list_delete(&empty);
}

TEST(ClistPchar, RegExpList)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    // The complaint about the faulty pattern goes to stdout, so it is captured and checked at the
    // end.
    testing::internal::CaptureStdout();
    EXPECT_EQ(strMatchesOneOfRegExps(interp, "", StringList{}), 0);
    EXPECT_EQ(strMatchesOneOfRegExps(interp, "DFF_PN0", StringList{"(", "LUT[0-9]", "DFF_P.*"}), 1);
    // The pattern has to match from the start of the text. A plain search would find DFF inside
    // xDFF.
    EXPECT_EQ(strMatchesOneOfRegExps(interp, "xDFF", StringList{"DFF"}), 0);
    EXPECT_EQ(strMatchesOneOfRegExps(nullptr, "DFF", StringList{"DFF"}), 0);
    EXPECT_EQ(strMatchesOneOfRegExps(interp, nullptr, StringList{"DFF"}), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Expression '(' returned error"), std::string::npos); // a faulty pattern is passed over
    Tcl_DeleteInterp(interp);
}
