// FlagName (the interned name pool) and FlagList, checked against tables of
// cases and against VariableList<bool>, whose behaviour the flag list keeps.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "text/FlagList.h"
#include "text/VariableList.h"

namespace {

using Entries = std::vector<std::pair<std::string, bool>>;

// Checks FlagName, FlagList and FlagListPool by turning lists into plain name and value pairs and
// comparing those with expected tables or with a VariableList<bool> put through the same edits.
// Equal names share one pooled text, and equal lists handed to a FlagListPool share one block
// until one of them changes. Many checks therefore compare addresses as well as contents. Several
// tests run with short and long lists, because long ones find names through an index that has to
// stay in step with every edit.
Entries entries(const FlagList& list)
{
    Entries out;
    for (const Flag& f : list)
        out.emplace_back(f.name.str(), f.value);
    return out;
}

// Gives the same form as the FlagList version, so the two kinds of list can be compared directly,
// order included.
Entries entries(const VariableList<bool>& list)
{
    Entries out;
    for (const Variable<bool>& v : list)
        out.emplace_back(v.name, v.value);
    return out;
}

// One step on a list: a add, s setValueOrCreate, r removeByName, c clear.
struct Op
{
    char kind;
    const char* name;
    // Read only by add and set; remove ignores it, and clear ignores the name as well.
    bool value;
};

void apply(FlagList& list, const std::vector<Op>& ops)
{
    for (const Op& op : ops) {
        switch (op.kind) {
        case 'a': list.add(String(op.name), op.value); break;
        case 's': list.setValueOrCreate(String(op.name), op.value); break;
        case 'r': list.removeByName(String(op.name)); break;
        case 'c': list.clear(); break;
        }
    }
}

} // namespace

TEST(FlagName, InternsEachTextOnce)
{
    const FlagName a("flag_name_a");
    const FlagName a2(String("flag_name_a"));
    const FlagName b("flag_name_b");
    // Compares the addresses of the texts, not their characters: both names must refer to the same
    // pool entry.
    EXPECT_EQ(&a.str(), &a2.str());
    EXPECT_EQ(a, a2);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, "flag_name_a");
    EXPECT_EQ(String("flag_name_b"), b);
    EXPECT_NE(a, String("flag_name_b"));
    EXPECT_STREQ(a.c_str(), "flag_name_a");

    // The empty name is the default one and is not pooled.
    const std::size_t pooled = FlagName::poolSize();
    EXPECT_EQ(FlagName(""), FlagName());
    EXPECT_TRUE(FlagName().empty());
    EXPECT_EQ(FlagName::poolSize(), pooled);

    // Looking a text up does not enter it.
    FlagName found;
    EXPECT_TRUE(FlagName::find(String("flag_name_a"), found));
    EXPECT_EQ(found, a);
    // The pool is shared by the whole process, so this text must not be interned anywhere else in
    // the test program, or the lookup would succeed.
    EXPECT_FALSE(FlagName::find(String("flag_name_never_set"), found));
    EXPECT_EQ(found, a) << "a failed find leaves the name alone";
    EXPECT_EQ(FlagName::poolSize(), pooled);
}

TEST(FlagName, ThreadsInterningTheSameTextsGetTheSameNames)
{
    constexpr int threads = 4;
    constexpr int names = 500;
    // Sized before the threads start. Each thread then appends only to its own inner vector, so no
    // lock is needed around it.
    std::vector<std::vector<const String*>> seen(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t, &seen] {
            for (int i = 0; i < names; ++i) {
                // 7 and 500 have no common factor, so each thread meets every number from 0 to 499
                // exactly once. Thread 0 goes 0, 7, 14 and thread 1 goes 13, 20, 27.
                const int n = (i * 7 + t * 13) % names; // each thread in its own order
                // Keeps the address of the pooled text after the temporary FlagName is gone, so
                // the check below also needs the entry to stay where it is.
                seen[static_cast<std::size_t>(t)].push_back(&FlagName(String("mt<") + String(n) + ">").str());
            }
        });
    }
    // All threads must have ended before their results are read.
    for (std::thread& w : workers)
        w.join();
    for (int i = 0; i < names; ++i) {
        const FlagName name(String("mt<") + String(i) + ">");
        for (int t = 0; t < threads; ++t) {
            // Finds the step at which thread t interned name i by trying them all. For i = 20 and
            // t = 1 it is step 1, since 7 + 13 = 20.
            const int at = [&] {
                for (int k = 0; k < names; ++k)
                    if ((k * 7 + t * 13) % names == i)
                        return k;
                return -1;
            }();
            // Stops the test before -1 could be turned into a huge index.
            ASSERT_GE(at, 0);
            EXPECT_EQ(seen[static_cast<std::size_t>(t)][static_cast<std::size_t>(at)], &name.str()) << i;
        }
    }
}

TEST(FlagList, EditingKeepsOrderAndOneEntryPerName)
{
    struct Row
    {
        const char* what;
        std::vector<Op> ops;
        Entries expected;
    };
    // Expected entries are in list order. Replacing a value keeps the place of the entry, whereas
    // removing and adding a name again moves it to the end.
    const Row rows[] = {
        {"empty", {}, {}},
        {"insertion order", {{'a', "b", true}, {'a', "a", false}, {'s', "c", true}}, {{"b", true}, {"a", false}, {"c", true}}},
        {"add replaces in place", {{'a', "x", true}, {'a', "y", true}, {'a', "x", false}}, {{"x", false}, {"y", true}}},
        {"set replaces in place", {{'s', "x", false}, {'s', "y", false}, {'s', "x", true}}, {{"x", true}, {"y", false}}},
        {"remove the middle", {{'a', "x", true}, {'a', "y", false}, {'a', "z", true}, {'r', "y", false}},
         {{"x", true}, {"z", true}}},
        {"remove whatever the value", {{'a', "x", false}, {'r', "x", true}}, {}},
        {"remove a missing name", {{'a', "x", true}, {'r', "nope_flag", false}, {'r', "", false}}, {{"x", true}}},
        {"a removed name comes back at the end",
         {{'a', "x", true}, {'a', "y", true}, {'r', "x", false}, {'a', "x", false}},
         {{"y", true}, {"x", false}}},
        {"clear", {{'a', "x", true}, {'c', "", false}, {'a', "y", true}}, {{"y", true}}},
        {"empty name is a name", {{'a', "", true}, {'a', "", false}}, {{"", false}}},
    };
    for (const Row& r : rows) {
        FlagList list;
        apply(list, r.ops);
        EXPECT_EQ(entries(list), r.expected) << r.what;
        EXPECT_EQ(list.size(), r.expected.size()) << r.what;
        EXPECT_EQ(list.empty(), r.expected.empty()) << r.what;
        for (const auto& [name, value] : r.expected) {
            // Looks each name up as well as walking the list, since the lookup could go wrong
            // while the order is still right.
            const Flag* f = list.getByNameC(String(name));
            ASSERT_NE(f, nullptr) << r.what << ": " << name;
            EXPECT_EQ(f->name, name);
            EXPECT_EQ(f->value, value);
        }
        // An empty list has no front or back to read.
        if (!r.expected.empty()) {
            EXPECT_EQ(list.front().name, r.expected.front().first) << r.what;
            EXPECT_EQ(list.back().name, r.expected.back().first) << r.what;
        }
    }
}

TEST(FlagList, AppendAddsOnlyMissingNames)
{
    struct Row
    {
        const char* what;
        std::vector<Op> own;
        std::vector<Op> other;
        Entries expected;
    };
    // In the last row x and y exist already, so the values offered for them are ignored, and only
    // z and w are added, in the order of the other list.
    const Row rows[] = {
        {"into empty", {}, {{'a', "x", true}, {'a', "y", false}}, {{"x", true}, {"y", false}}},
        {"from empty", {{'a', "x", true}}, {}, {{"x", true}}},
        {"existing names keep their value and place",
         {{'a', "y", true}, {'a', "x", true}},
         {{'a', "x", false}, {'a', "z", false}, {'a', "y", false}, {'a', "w", true}},
         {{"y", true}, {"x", true}, {"z", false}, {"w", true}}},
    };
    for (const Row& r : rows) {
        FlagList own;
        FlagList other;
        apply(own, r.own);
        apply(other, r.other);
        // Taken before the append to show that the source list is left as it was.
        const Entries otherBefore = entries(other);
        own.append(other);
        EXPECT_EQ(entries(own), r.expected) << r.what;
        EXPECT_EQ(entries(other), otherBefore) << r.what;
    }
    FlagList self;
    apply(self, {{'a', "x", true}, {'a', "y", false}});
    // Every name is already present, so nothing is added and the list is not extended while it is
    // being read.
    self.append(self);
    EXPECT_EQ(entries(self), (Entries{{"x", true}, {"y", false}}));
}

TEST(FlagList, CopiesAreIndependent)
{
    for (int length : {3, 100}) { // without and with the name index
        FlagList original;
        // Even numbers are true: cp1 starts false and cp2 true, so the writes further down really
        // change a value.
        for (int i = 0; i < length; ++i)
            original.add(String("cp") + String(i), i % 2 == 0);

        FlagList copy(original);
        FlagList assigned;
        // An entry that the assignment has to drop; if it stayed, the comparison with the original
        // would fail.
        assigned.add(String("old"), true);
        assigned = original;
        EXPECT_EQ(copy, original);
        EXPECT_EQ(assigned, original);
        for (FlagList* l : {&copy, &assigned}) {
            Flag* f = l->getByName(String("cp1"));
            ASSERT_NE(f, nullptr);
            // The entry found must lie inside the list's own block. An index copied along with
            // pointers into the original would lead outside it.
            EXPECT_GE(f, &*l->begin());
            EXPECT_LT(f, &*l->begin() + l->size()) << "lookup must hit the copy's own entry";
            // Changes a value, adds an entry and removes one, so that each kind of edit is shown
            // not to reach the original.
            f->value = true;
            l->add(String("extra"), true);
            l->removeByName(String("cp0"));
        }
        EXPECT_FALSE(original.getByName(String("cp1"))->value) << length;
        EXPECT_EQ(original.getByName(String("extra")), nullptr) << length;
        EXPECT_NE(original.getByName(String("cp0")), nullptr) << length;
        EXPECT_NE(copy, original);

        // Moves from a copy, because the original is still needed for comparison. The lists moved
        // from are not read again.
        FlagList temp(original);
        FlagList moved(std::move(temp));
        EXPECT_EQ(moved, original);
        FlagList moveAssigned;
        moveAssigned = std::move(moved);
        EXPECT_EQ(moveAssigned, original);
        ASSERT_NE(moveAssigned.getByName(String("cp2")), nullptr);
        // Writes through the list that was moved twice; the original must keep its own value.
        moveAssigned.getByName(String("cp2"))->value = false;
        EXPECT_TRUE(original.getByName(String("cp2"))->value);
    }
}

TEST(FlagList, LongListsFindEveryName)
{
    FlagList list;
    const int length = 5000;
    // Counts down from 4999 to 0, so the position of a name is 4999 minus its number.
    for (int i = length; i-- > 0;)
        list.setValueOrCreate(String("INIT<") + String(i) + ">", i % 3 == 0);
    ASSERT_EQ(list.size(), static_cast<std::size_t>(length));
    EXPECT_EQ(list.front().name, "INIT<4999>");
    EXPECT_EQ(list.back().name, "INIT<0>");
    for (int i = 0; i < length; i += 7) {
        const Flag* f = list.getByNameC(String("INIT<") + String(i) + ">");
        ASSERT_NE(f, nullptr) << i;
        EXPECT_EQ(f->value, i % 3 == 0) << i;
    }
    // Removing shifts the later entries; lookups still find them.
    list.removeByName(String("INIT<4000>"));
    // Both removals lie before INIT<9>, which moves from position 4990 to 4988. INIT<3999> stood
    // right behind the first removed entry and moves from 1000 to 999. An index with stale
    // positions would return a neighbour.
    list.removeByName(String("INIT<10>"));
    EXPECT_EQ(list.size(), static_cast<std::size_t>(length - 2));
    EXPECT_EQ(list.getByName(String("INIT<4000>")), nullptr);
    EXPECT_EQ(list.getByName(String("INIT<9>"))->name, "INIT<9>");
    EXPECT_EQ(list.getByName(String("INIT<3999>"))->name, "INIT<3999>");
    list.add(String("INIT<4000>"), true);
    EXPECT_EQ(list.back().name, "INIT<4000>");
    list.clear();
    EXPECT_TRUE(list.empty());
    // Clearing has to empty the index too, or the name would still lead to an entry that is gone.
    EXPECT_EQ(list.getByName(String("INIT<1>")), nullptr);
}

TEST(FlagList, BehavesAsVariableListOverRandomEdits)
{
    // The fixed seed gives the same edits on each run, so the round and step in a failure message
    // can be reached again.
    std::mt19937 random(31);
    for (int round = 0; round < 20; ++round) {
        FlagList flags;
        FlagList otherFlags;
        VariableList<bool> model;
        VariableList<bool> otherModel;
        // Odd rounds use 10 names and edit the same entries over and over; even rounds use 150.
        const int names = round % 2 ? 10 : 150; // short lists, and lists that pass the index size
        for (int step = 0; step < 600; ++step) {
            const String name = String("rnd") + String(static_cast<int>(random() % names));
            const bool value = random() % 2;
            // Of ten draws two remove, one fills the other list, one may append and one may clear;
            // the other five set a value. Every edit goes to the flag list and its model alike, or
            // the two drift apart.
            switch (random() % 10) {
            case 0:
            case 1:
                flags.removeByName(name);
                model.removeByName(name);
                break;
            case 2:
                otherFlags.add(name, value);
                otherModel.add(name, value);
                break;
            case 3:
                if (random() % 8 == 0) {
                    flags.append(otherFlags);
                    model.append(otherModel);
                }
                break;
            case 4:
                // Reached about once in 400 steps, so a list usually has time to grow long before
                // it is emptied.
                if (random() % 40 == 0) {
                    flags.clear();
                    model.clear();
                }
                break;
            default:
                flags.setValueOrCreate(name, value);
                model.setValueOrCreate(name, value);
                break;
            }
            // After each step only the name just drawn is compared, which is cheap and places a
            // failure. The full contents and their order are compared once at the end of the
            // round.
            const Flag* f = flags.getByNameC(name);
            const Variable<bool>* v = model.getByNameC(name);
            ASSERT_EQ(f == nullptr, v == nullptr) << round << "/" << step;
            if (f)
                ASSERT_EQ(f->value, v->value) << round << "/" << step;
        }
        EXPECT_EQ(entries(flags), entries(model)) << round;
    }
}

// Equal lists made apart share one block through the pool; a change, and
// only a change, gives a list a block of its own.
TEST(FlagList, PoolSharesEqualListsUntilOneChanges)
{
    for (int length : {3, 100}) { // without and with the name index
        // Only the value of sh0 depends on the argument, so two lists made with different
        // arguments have the same names and length and differ in a single flag.
        const auto make = [length](bool firstValue) {
            FlagList list;
            for (int i = 0; i < length; ++i)
                list.add(String("sh") + String(i), i == 0 ? firstValue : i % 3 == 0);
            return list;
        };
        // The address of the first entry stands for the block: two lists share it exactly when
        // these are equal.
        const auto block = [](const FlagList& list) { return list.begin(); };
        // Held by pointer so that the pool can be destroyed while the lists live on.
        auto pool = std::make_unique<FlagListPool>();
        FlagList a = make(true);
        FlagList b = make(true);
        FlagList c = make(false);
        ASSERT_NE(block(a), block(b));
        for (FlagList* l : {&a, &b, &c})
            pool->share(*l);
        // Three lists but two different contents: a and b fall together, c stays apart.
        EXPECT_EQ(pool->size(), 2u);
        EXPECT_EQ(block(a), block(b)) << length;
        EXPECT_NE(block(a), block(c)) << length;
        EXPECT_EQ(a.shares(), 3u) << "a, b and the pool";

        // Reading, and writes that change nothing, keep the block shared.
        EXPECT_EQ(a.getByName(String("no_such_flag")), nullptr);
        // The flag sh0 is true already and every name of a is present in b, so neither call
        // changes anything and no new block may be made.
        b.add(String("sh0"), true);
        b.append(a);
        EXPECT_EQ(block(a), block(b)) << length;

        // Turns sh1 from false to true, a real change, so b must move to a block of its own and
        // leave a untouched.
        b.setValueOrCreate(String("sh1"), !b.getByNameC(String("sh1"))->value);
        EXPECT_NE(block(a), block(b)) << length;
        EXPECT_EQ(a, make(true)) << length;
        EXPECT_NE(b, a);
        EXPECT_NE(b.getByNameC(String("sh") + String(length - 1)), nullptr) << "the copy keeps its index";

        // Made after b has left. The pool still knows the block of a, so an equal list made later
        // joins it.
        FlagList d = make(true);
        pool->share(d);
        EXPECT_EQ(block(d), block(a)) << length;
        // Removing is a change as well: d gets its own block, one entry shorter, and a keeps all
        // of its entries.
        d.removeByName(String("sh2"));
        EXPECT_EQ(a, make(true)) << length;
        EXPECT_EQ(d.size(), static_cast<std::size_t>(length - 1));

        // The lists outlive the pool.
        pool.reset();
        // Both b and d have moved to blocks of their own and the pool has let go, so a is the only
        // holder left.
        EXPECT_EQ(a.shares(), 1u);
        EXPECT_EQ(a, make(true)) << length;
        EXPECT_EQ(c, make(false)) << length;
    }
}
