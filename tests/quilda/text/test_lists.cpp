// List, Vector, StringList, Variable and VariableList, and Boxed members.
#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "text/Boxed.h"
#include "text/StringList.h"
#include "text/VariableList.h"
#include "text/Vector.h"

namespace {
constexpr std::size_t npos = String::npos;

// The copy keeps the list's own order, so one comparison in a test checks contents, order and
// length together.
std::vector<std::string> items(const List<String>& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

// Only name and value go into the pairs, in list order, so a test sees where an element stands as
// well as what it holds.
template <typename T>
std::vector<std::pair<std::string, T>> vars(const VariableList<T>& list)
{
    std::vector<std::pair<std::string, T>> out;
    for (const Variable<T>& v : list)
        out.emplace_back(v.name, v.value);
    return out;
}
} // namespace

TEST(Lists, JoinModes)
{
    const StringList abc{"a", "b", "c"};
    const StringList none;
    struct Row { int mode; const char* full; const char* empty; };
    // Mode 1 adds a separator in front, mode 2 one behind, mode 3 both. These outer separators do
    // not depend on there being items, so the empty list gives ",," in mode 3.
    const Row rows[] = {{0, "a,b,c", ""}, {1, ",a,b,c", ","}, {2, "a,b,c,", ","}, {3, ",a,b,c,", ",,"}};
    for (const Row& r : rows) {
        EXPECT_EQ(abc.join(",", r.mode), r.full) << r.mode;
        EXPECT_EQ(none.join(",", r.mode), r.empty) << r.mode;
    }
    struct Range { std::size_t from, to; const char* expected; };
    // Both ends of a range are inclusive: {0, 0} gives "a". npos as the first index means the
    // start, as the last index the end, and a last index beyond the list is cut back, so {2, 9}
    // gives "c".
    const Range ranges[] = {{1, npos, "b,c"}, {0, 0, "a"}, {npos, 1, "a,b"}, {npos, npos, "a,b,c"}, {2, 9, "c"}};
    for (const Range& r : ranges)
        EXPECT_EQ(abc.join(",", r.from, r.to), r.expected) << r.from << ".." << r.to;
    // With a range, the outer separators go around the items taken: the leading one stands before
    // "b", not before the skipped "a".
    EXPECT_EQ(abc.join(", ", 1, npos, 3), ", b, c, ");
}

TEST(Lists, RemoveDuplicatesSortsBytewise)
{
    // 'A' is 65 and 'a' is 97, so capitals come first; "a" precedes "ab" because it is a prefix of
    // it.
    List<String> l{"b", "a", "b", "A", "ab"};
    l.removeDuplicates();
    EXPECT_EQ(items(l), (std::vector<std::string>{"A", "a", "ab", "b"}));
    // As a signed char \xE9 would be -23 and sort first; as 233 it follows 'z', which is 122.
    StringList u{"\xE9", "z", "a"};
    u.removeDuplicates();
    EXPECT_EQ(items(u), (std::vector<std::string>{"a", "z", "\xE9"})); // bytes compare unsigned
    StringList e;
    e.removeDuplicates();
    EXPECT_TRUE(e.empty());
}

TEST(Lists, StringListBasics)
{
    // A single String is split into one element per character, unlike a braced list, whose strings
    // stay whole. An empty String therefore gives an empty list, not a list with one empty
    // element.
    EXPECT_EQ(items(StringList(String("ab"))), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(StringList(String("")).empty());

    const StringList names{"clk", "data_in", ""};
    EXPECT_TRUE(names.hasPart("ta_"));
    // An empty part matches nothing, even though the list holds an empty name.
    EXPECT_FALSE(names.hasPart(""));
    EXPECT_FALSE(names.hasPart("x"));
    EXPECT_TRUE(names.has(std::regex("^d.*n$")));
    EXPECT_TRUE(names.hasPart(std::regex("l")));
    EXPECT_FALSE(names.has(std::regex("[0-9]")));

    StringList pins{"A", "B", "C", "D"};
    auto it = pins.begin() + 2;
    EXPECT_EQ(*it, "C");
    EXPECT_EQ(*(it - 1), "B");
    EXPECT_EQ(*(pins.begin() + 0), "A");
    // A negative offset at begin() leaves the iterator on the first element.
    EXPECT_EQ(*(pins.begin() + -3), "A");
    const StringList& cpins = pins;
    EXPECT_EQ(*(cpins.cbegin() + 3), "D");
    EXPECT_EQ(*(cpins.cend() - 1), "D");

    // A List is an object with one empty virtual operation.
    pins.print();
    Vector<int> v{1, 2, 3};
    v.print();
    EXPECT_EQ(v.size(), 3u);
    List<int> copy(List<int>{4, 5});
    EXPECT_EQ(copy.size(), 2u);
}

TEST(Lists, VariableEquality)
{
    const Variable<bool> f{"f", true};
    EXPECT_EQ(f, (Variable<bool>{"f", true}));
    EXPECT_NE(f, (Variable<bool>{"f", false}));
    EXPECT_NE(f, (Variable<bool>{"g", true}));
}

TEST(Lists, VariableListAddAppendRemove)
{
    VariableList<String> params;
    params.add("WIDTH", "1");
    params.add("INIT", "0");
    // Adding a known name replaces its value in place: WIDTH stays ahead of INIT and no second
    // element appears.
    params.add("WIDTH", "2");
    EXPECT_EQ(vars(params), (std::vector<std::pair<std::string, String>>{{"WIDTH", "2"}, {"INIT", "0"}}));
    ASSERT_NE(params.getByName("INIT"), nullptr);
    EXPECT_EQ(params.getByName("INIT")->value, "0");
    // Names are matched with case.
    EXPECT_EQ(params.getByName("init"), nullptr);

    VariableList<bool> flags;
    flags.setValueOrCreate("x", true);
    VariableList<bool> other;
    other.add("x", false);
    other.add("y", true);
    // Unlike add, append leaves a name that is already present alone: x stays true although other
    // has it as false, and only y is new.
    flags.append(other);
    EXPECT_EQ(vars(flags), (std::vector<std::pair<std::string, bool>>{{"x", true}, {"y", true}}));
    // Each name is already present, so appending a list to itself must add nothing, and must end.
    flags.append(flags);
    EXPECT_EQ(flags.size(), 2u);

    // Removing an unknown name changes nothing.
    flags.removeByName("nope");
    // Removal has to take the name out of both the list and the look-up. A look-up entry left
    // behind would point at a dead element and keep the later add from creating x anew, at the
    // end.
    flags.removeByName("x");
    EXPECT_EQ(vars(flags), (std::vector<std::pair<std::string, bool>>{{"y", true}}));
    EXPECT_EQ(flags.getByNameC("x"), nullptr);
    flags.add("x", false); // a removed name can come back
    EXPECT_EQ(vars(flags), (std::vector<std::pair<std::string, bool>>{{"y", true}, {"x", false}}));

    flags.clear();
    EXPECT_EQ(flags.getByName("y"), nullptr);
    // Rebuilding the look-up from the emptied list must not bring an old name back.
    flags.resetMap();
    EXPECT_EQ(flags.getByName("y"), nullptr);
}

// getByName hands out a pointer to an element. If a copy took over the original's look-up as it
// stands, that pointer would lead into the original, and a write through it would change the wrong
// list.
TEST(Lists, VariableListCopiesIndexTheirOwnElements)
{
    VariableList<bool> original;
    for (int i = 0; i < 30; ++i)
        original.add(String("f") + String(i), i % 2 == 0);

    VariableList<bool> copy(original);
    VariableList<bool> assigned;
    assigned = original;
    for (VariableList<bool>* l : {&copy, &assigned}) {
        Variable<bool>* v = l->getByName("f7");
        ASSERT_NE(v, nullptr);
        // Addresses are compared, because an equal element of the original would pass a comparison
        // by value.
        bool inList = false;
        for (Variable<bool>& e : *l)
            inList = inList || &e == v;
        EXPECT_TRUE(inList) << "lookup must hit the copy's own element";
    }
    {
        // After the move the elements belong to the new list, so the source must not find them
        // through its old look-up.
        VariableList<bool> temp(original);
        VariableList<bool> moved(std::move(temp));
        EXPECT_NE(moved.getByName("f3"), nullptr);
        EXPECT_EQ(temp.getByName("f3"), nullptr);
    }
    // f0 starts as true, since 0 is even; the change made through the copy must not reach the
    // original.
    copy.getByName("f0")->value = false;
    EXPECT_TRUE(original.getByName("f0")->value);

    // Two elements of one name: resetMap indexes the first.
    VariableList<String> dup;
    // push_back does not merge by name as add does, so two elements can share one.
    dup.push_back({"a", "1"});
    dup.push_back({"a", "2"});
    dup.resetMap();
    EXPECT_EQ(dup.getByName("a")->value, "1");
}

TEST(Lists, BoxedMakesNothingUntilChanged)
{
    // Reading, walking and looking up an empty member make nothing; a
    // change makes the value; copies are deep and a moved member is empty.
    Boxed<VariableList<String>> box;
    // The const reference to the same box selects the const versions of its members.
    const Boxed<VariableList<String>>& shown = box;
    EXPECT_TRUE(box.empty());
    EXPECT_EQ(box.size(), 0u);
    for (Variable<String>& v : box)
        ADD_FAILURE() << v.name;
    EXPECT_EQ(box.begin(), box.end());
    EXPECT_EQ(box.rbegin(), box.rend());
    EXPECT_EQ(box.getByName(String("a")), nullptr);
    EXPECT_EQ(shown.getByNameC(String("a")), nullptr);
    box.clear();
    box.resetMap();
    // Converting an empty box to a const list gives an empty list to read without making a value
    // in the box.
    const VariableList<String>& asList = shown;
    EXPECT_TRUE(asList.empty());
    // empty() cannot tell a missing value from an empty one, so held() is what proves that none of
    // the calls above made one.
    EXPECT_FALSE(box.held());

    box.add(String("a"), String("1"));
    box.push_back(Variable<String>{"b", "2"});
    EXPECT_TRUE(box.held());
    EXPECT_EQ(vars(box.get()), (std::vector<std::pair<std::string, String>>{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(box.front().name, "a");
    EXPECT_EQ(shown.back().value, "2");

    Boxed<VariableList<String>> copy(box);
    copy.get().add(String("c"), String("3"));
    EXPECT_EQ(box.size(), 2u);
    EXPECT_EQ(copy.size(), 3u);
    Boxed<VariableList<String>> assigned;
    assigned = copy;
    // Assigning a plain list replaces what the box held, and copy keeps its three elements because
    // each box owns its value.
    assigned = VariableList<String>();
    EXPECT_TRUE(assigned.empty());
    EXPECT_EQ(copy.size(), 3u);

    Boxed<VariableList<String>> moved(std::move(copy));
    EXPECT_EQ(moved.size(), 3u);
    EXPECT_FALSE(copy.held());
    Boxed<VariableList<String>> empty;
    // Assigning an empty box drops the held value altogether instead of leaving an empty list in
    // its place.
    moved = empty;
    EXPECT_FALSE(moved.held());
}
