// Command lines of the twelve commands read into records and written back.
// Expected lines are derived by hand from the written forms of the commands;
// a line that a record cannot hold without loss gives no record.
#include "constraints/ClockLatencyRecord.h"
#include "constraints/ClockRecord.h"
#include "constraints/ClockUncertaintyRecord.h"
#include "constraints/FalsePathRecord.h"
#include "constraints/GeneratedClockRecord.h"
#include "constraints/IoDelayRecord.h"
#include "constraints/MulticyclePathRecord.h"
#include "constraints/PathDelayRecord.h"
#include "constraints/TransitionRecord.h"
#include "constraints/SdcRecord.h"
#include "constraints/SdcScanner.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// One table row for expectLines. `written` does double duty: it is the exact text the record must
// produce from `line`, and it is then parsed itself as a second input, so it has to be a line that
// the parser accepts.
struct LineCase {
    const char* line;
    const char* written; // nullptr: kept as written, no record
};

// Splits the line into words first, since SdcRecord::parse works on the scanner's result and not
// on raw text. The caller owns the record. A null result is a regular answer here, meaning that
// the line cannot be held, so callers check before they dereference.
std::unique_ptr<SdcRecord> parseLine(const QString& line)
{
    return SdcRecord::parse(SdcScanner::split(line));
}

// Runs a table in two passes per row: `line` to record to text, then the expected text to record
// to text. The second pass proves that the written form is stable: "set_false_path -to b -from a"
// becomes "set_false_path -from a -to b", which must then give itself. The function returns void
// because the ASSERT macros leave it with a plain return.
void expectLines(const std::vector<LineCase>& cases)
{
    for (const LineCase& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        std::unique_ptr<SdcRecord> record = parseLine(line);
        if (!c.written) {
            // There is nothing to write back for a refused line, so the row ends here. If a record
            // does turn up, the failure is noted and the next rows still run.
            EXPECT_EQ(record, nullptr) << c.line;
            continue;
        }
        // A missing record would be dereferenced below, so this has to be an ASSERT. It leaves
        // this helper and not the calling test: the later rows of the table go unchecked, while
        // statements after the expectLines call still run.
        ASSERT_NE(record, nullptr) << c.line;
        const QString written = QString::fromUtf8(c.written);
        // The comparison is exact, blanks included. Some expected lines therefore carry a double
        // blank or end in one, and trimming them in the tables breaks the test.
        EXPECT_EQ(record->command(), written) << c.line;
        // The written line reads back to the same line.
        std::unique_ptr<SdcRecord> again = parseLine(written);
        ASSERT_NE(again, nullptr) << c.written;
        EXPECT_EQ(again->command(), written) << c.written;
        // Guards against a line that reads back as another command. Commands that share a record
        // class, such as set_input_delay and set_output_delay, differ in kind and not in C++ type.
        EXPECT_EQ(again->kind(), record->kind());
    }
}

// The record of `line`, of type R; the test fails (by the exception) when
// the line gives none.
template <class R>
std::unique_ptr<R> parseAs(const char* line)
{
    // `record` keeps ownership until the type is confirmed. When the cast gives null, because
    // there is no record or one of another class, the throw below still frees whatever was parsed.
    std::unique_ptr<SdcRecord> record = parseLine(QString::fromUtf8(line));
    auto* typed = dynamic_cast<R*>(record.get());
    if (!typed)
        throw std::runtime_error(std::string("no record of ") + line);
    // Ownership moves by hand, as unique_ptr has no checked downcast. The release must come after
    // the null check: released earlier, a record of the wrong type would leak on the throw.
    record.release();
    return std::unique_ptr<R>(typed);
}

} // namespace

// Covers what a create_clock line may contain: one period, at most one target word, and a waveform
// of exactly two plain numbers. {0 5} is held, while {0 2 5 7} and {0 $h} leave the line without a
// record.
TEST(SdcRecords, createClock)
{
    // Options come back in a fixed order, -name, -period, -waveform, -add, then the target,
    // wherever they stood in the input. After -add a target follows two blanks, but without a
    // target the line ends right at -add.
    expectLines({
        {"create_clock -name c -period 20 -waveform {0 10} [get_ports c]",
         "create_clock -name c -period 20 -waveform {0 10} [get_ports c]"},
        {"create_clock -name c1 -period 20 -waveform {0 10} -add [get_ports a]",
         "create_clock -name c1 -period 20 -waveform {0 10} -add  [get_ports a]"},
        {"create_clock -name clk -period 6.667 -waveform {0 3.333} [get_ports clk]",
         "create_clock -name clk -period 6.667 -waveform {0 3.333} [get_ports clk]"},
        // Numbers keep the words they were read from.
        {"create_clock -name {Clk} -period 20.000ns [get_ports {CLOCK_50}]",
         "create_clock -name {Clk} -period 20.000ns [get_ports {CLOCK_50}]"},
        {"create_clock -name {Clk} -period 20.000 -waveform { 0.000 10.000 } [get_ports {CLOCK_50}]",
         "create_clock -name {Clk} -period 20.000 -waveform {0.000 10.000} [get_ports {CLOCK_50}]"},
        {"create_clock -waveform {2.5 7.5} -period 10 clk", "create_clock -period 10 -waveform {2.5 7.5} clk"},
        {"create_clock [get_ports c] -period 10", "create_clock -period 10 [get_ports c]"},
        {"create_clock -period 11.5 [get_ports SYS_CLK] -name core_clk",
         "create_clock -name core_clk -period 11.5 [get_ports SYS_CLK]"},
        {"create_clock -name v -period 8", "create_clock -name v -period 8"},
        {"create_clock -period 10 -waveform {0 5}", "create_clock -period 10 -waveform {0 5}"},
        {"create_clock -name v -period 8 -add", "create_clock -name v -period 8 -add"},
        {"create_clock -name c -period 1234567 x", "create_clock -name c -period 1234567 x"},
        {"create_clock -name c -period 1000000 x", "create_clock -name c -period 1000000 x"},
        {"create_clock -name c -period 20000000 -waveform {+0 1e7} x",
         "create_clock -name c -period 20000000 -waveform {+0 1e7} x"},
        {"create_clock -name c -period 3.2552083 x", "create_clock -name c -period 3.2552083 x"},
        // Kept as written: variables, expressions, unknown or repeated
        // options, a missing value or period, other waveform shapes.
        {"create_clock -name c -period $p [get_ports c]", nullptr},
        {"create_clock -name c -period [expr {2*5}] c", nullptr},
        {"create_clock -name c -period 10 -waveform {0 2 5 7} x", nullptr},
        {"create_clock -name c -period 10 -waveform {0 $h} x", nullptr},
        {"create_clock -name c -period 10 -comment x y", nullptr},
        {"create_clock -name c -period", nullptr},
        {"create_clock -name a -name b -period 1", nullptr},
        {"create_clock -name c [get_ports c]", nullptr},
        {"create_clock -period 10 a b", nullptr},
        {"create_clock -period 10.0.1 a", nullptr},
        {"create_clock", nullptr},
    });
}

// Looks behind the text at the fields: which of them keep the source word, which are computed, and
// what a changed value does to the next command().
TEST(SdcRecords, createClockFields)
{
    auto record = parseLine(QStringLiteral("create_clock -period 20.000ns -name {Clk} [get_ports {CLOCK_50}]"));
    // A borrowed pointer: `record` stays the owner and has to outlive `clock`.
    auto* clock = dynamic_cast<ClockRecord*>(record.get());
    ASSERT_NE(clock, nullptr);
    // The braces belong to the stored word. Code that compares clock names must expect {Clk} here
    // and not Clk.
    EXPECT_EQ(clock->name, QStringLiteral("{Clk}"));
    EXPECT_EQ(clock->targets, QStringLiteral("[get_ports {CLOCK_50}]"));
    // The number and its source word are kept side by side: "20.000ns" reads as 20.0 for
    // arithmetic, while the word serves for writing the line back.
    EXPECT_EQ(clock->period, 20.0);
    EXPECT_EQ(clock->period.word, QStringLiteral("20.000ns"));
    // No waveform: the default one, not marked as given.
    EXPECT_FALSE(clock->changeFR);
    EXPECT_EQ(clock->rise, 0.0);
    // The default waveform falls at half the period: 20 / 2 = 10.
    EXPECT_EQ(clock->fall, 10.0);
    // A value set anew is written in the shortest form.
    clock->period = 1000000.0;
    // Assigning a number drops the word read before, so 1000000.0 comes out as 1e+06, although a
    // line read with "1000000" keeps those digits. No -waveform appears either, since the edges
    // were not given on the line.
    EXPECT_EQ(clock->command(), QStringLiteral("create_clock -name {Clk} -period 1e+06 [get_ports {CLOCK_50}]"));

    // A fresh record has the editor's defaults.
    ClockRecord fresh;
    EXPECT_EQ(fresh.period, 10.0);
    EXPECT_EQ(fresh.fall, 5.0);
    // An empty name and empty targets add neither an option nor a trailing blank.
    EXPECT_EQ(fresh.command(), QStringLiteral("create_clock -period 10"));
    // A name typed with a blank is written as one word.
    fresh.name = QStringLiteral("my clk");
    fresh.targets = QStringLiteral("a b");
    // Without the braces, "a b" would read back as two targets, and such a line gives no record. A
    // word that already has braces, like {Clk} above, does not get a second pair.
    EXPECT_EQ(fresh.command(), QStringLiteral("create_clock -name {my clk} -period 10 {a b}"));
}

// A generated clock is described either by ratios (-divide_by and -multiply_by, which may stand
// together) or by three edges. The refused rows mark the limits: a ratio of 0 or 2.5, two edges in
// place of three, edges mixed with a ratio, and -edge_shift.
TEST(SdcRecords, generatedClock)
{
    expectLines({
        {"create_generated_clock -name g -source clk -divide_by 2 -add [get_ports out]",
         "create_generated_clock -name g -source clk -divide_by 2 -add [get_ports out]"},
        {"create_generated_clock -name g -source clk -edges {1 3 5} p1",
         "create_generated_clock -name g -source clk -edges {1 3 5} p1"},
        {"create_generated_clock -name g -source clk -divide_by 1 -duty_cycle 33.3 -invert p",
         "create_generated_clock -name g -source clk -divide_by 1 -duty_cycle 33.3 -invert p"},
        {"create_generated_clock -master_clock m -multiply_by 3 -divide_by 2 -source [get_pins pll/i] -name g [get_pins pll/o]",
         "create_generated_clock -name g -source [get_pins pll/i] -divide_by 2 -multiply_by 3 -master_clock m [get_pins pll/o]"},
        {"create_generated_clock -name g -source clk -divide_by 0 p", nullptr},
        {"create_generated_clock -name g -source clk -divide_by 2.5 p", nullptr},
        {"create_generated_clock -name g -source clk -edges {1 3} p", nullptr},
        {"create_generated_clock -name g -source clk -edges {1 3 5} -divide_by 2 p", nullptr},
        {"create_generated_clock -name g -source clk -edge_shift {0 1 2} -edges {1 3 5} p", nullptr},
    });
    // The editor's fresh record writes the duty cycle.
    GeneratedClockRecord fresh;
    fresh.name = QStringLiteral("g");
    fresh.source = QStringLiteral("clk");
    fresh.objects = QStringLiteral("p1");
    // The duty cycle of 50 is written although nobody set it here. Records parsed from a line
    // without -duty_cycle, as in the table above, write none, so a fresh record and a parsed one
    // differ in this.
    EXPECT_EQ(fresh.command(), QStringLiteral("create_generated_clock -name g -source clk -duty_cycle 50 p1"));
    fresh.groupBoxCheck = true;
    // groupBoxCheck switches the written form: -edges takes the place of -duty_cycle, with 1 as
    // the starting value of the three edges.
    EXPECT_EQ(fresh.command(), QStringLiteral("create_generated_clock -name g -source clk -edges {1 1 1} p1"));
}

// Covers the commands that select paths by -from, -through and -to. Repeating -through, giving
// both -setup and -hold, or naming one end twice as in "-rise_from a -from b" leaves the line
// without a record, because there is one field for each of these choices.
TEST(SdcRecords, pathExceptions)
{
    // The value is a positional word and may stand anywhere: in "-setup 2 -from" the 2 is the
    // cycle count, as -setup takes no argument. A multicycle path may lack its count and is then
    // written without one, but a max delay without a value is refused. The multicycle and delay
    // forms end in a blank, the false path form does not, and -reset_path goes last in
    // set_false_path but ahead of the paths in the others.
    expectLines({
        {"set_false_path -to b -from a", "set_false_path -from a -to b"},
        {"set_false_path -fall_to {x y} -reset_path", "set_false_path -fall_to {x y} -reset_path"},
        {"set_false_path -hold -rise_from a -to b -reset_path", "set_false_path -hold -rise_from a -to b -reset_path"},
        {"set_false_path -from [get_ports {KEY[*]}] -to *", "set_false_path -from [get_ports {KEY[*]}] -to *"},
        {"set_false_path", "set_false_path"},
        {"set_false_path -through p1 -through p2", nullptr},
        {"set_false_path -setup -hold -from a", nullptr},
        {"set_false_path -rise_from a -from b", nullptr},
        {"set_false_path -from a stray", nullptr},
        {"set_multicycle_path 3 -hold -rise_from a -fall_to b -reset_path",
         "set_multicycle_path 3 -hold -reset_path -rise_from a -fall_to b "},
        {"set_multicycle_path -setup 2 -from [get_clocks a] -to [get_clocks b] -end",
         "set_multicycle_path 2 -setup -end -from [get_clocks a] -to [get_clocks b] "},
        {"set_multicycle_path 0 -hold -from a", "set_multicycle_path 0 -hold -from a "},
        {"set_multicycle_path -from a", "set_multicycle_path -from a "},
        {"set_multicycle_path 1.5 -from a", nullptr},
        {"set_max_delay 5 -to b -from a", "set_max_delay 5 -from a -to b "},
        {"set_max_delay -from a -to b 3", "set_max_delay 3 -from a -to b "},
        {"set_max_delay 2 -ignore_clock_latency -reset_path -fall_to {x y}",
         "set_max_delay 2 -reset_path -ignore_clock_latency -fall_to {x y} "},
        {"set_min_delay -0.5 -from a", "set_min_delay -0.5 -from a "},
        {"set_min_delay 0.005 -through u1/a", "set_min_delay 0.005 -through u1/a "},
        {"set_max_delay -from a", nullptr},
        {"set_max_delay -rise 2 -to b", nullptr},
        {"set_max_delay 1 -from", nullptr},
    });
}

// Covers the commands that put a value on ports, pins or clocks. The value may stand anywhere
// among the options, but it has to be a plain number: [expr $P/2] leaves the line without a
// record.
TEST(SdcRecords, delaysLatencyTransitionUncertainty)
{
    // Opposite options exclude each other: -min with -max on a port delay and -fall with -rise on
    // a latency are refused. An uncertainty needs either an object or a from/to pair: "0.1 clk
    // -from a" has both and "0.1" has neither, so both are refused. The blanks left by an absent
    // object or -to are part of the expected text.
    expectLines({
        {"set_input_delay 1.5 -clock clk -clock_fall [get_ports d]",
         "set_input_delay 1.5 -clock clk -clock_fall [get_ports d]"},
        {"set_input_delay -clock clk -max 3 [get_ports a]", "set_input_delay 3 -clock clk -max [get_ports a]"},
        {"set_input_delay 5.7 [all_inputs] -clock core_clk", "set_input_delay 5.7 -clock core_clk [all_inputs]"},
        {"set_input_delay -0.5 -clock clk -min -add_delay [get_ports d]",
         "set_input_delay -0.5 -clock clk -min -add_delay [get_ports d]"},
        {"set_output_delay -clock [get_clocks {clk}] -max 2.000 [get_ports {q[0]}]",
         "set_output_delay 2.000 -clock [get_clocks {clk}] -max [get_ports {q[0]}]"},
        // The falling clock edge without a clock (a delay on the falling
        // edge of whatever clock reaches the port).
        {"set_input_delay 1 -clock_fall [get_ports d]", "set_input_delay 1 -clock_fall [get_ports d]"},
        {"set_output_delay -clock_fall -min 0.5 -fall q", "set_output_delay 0.5 -clock_fall -fall -min q"},
        {"set_output_delay 1 -source_latency_included -network_latency_included -fall -clock c o",
         "set_output_delay 1 -clock c -fall -network_latency_included -source_latency_included o"},
        {"set_input_delay [expr $P/2] -clock c [get_ports d]", nullptr},
        {"set_input_delay -clock c 2", nullptr},
        {"set_input_delay 2 -clock c -reference_pin x [get_ports d]", nullptr},
        {"set_input_delay 2 -clock c -min -max [get_ports d]", nullptr},
        {"set_clock_latency 0.5 -clock clk1 p1", "set_clock_latency 0.5 -clock clk1 p1"},
        {"set_clock_latency 1 -late -source -rise -clock c p", "set_clock_latency 1 -rise -late -source -clock c p"},
        {"set_clock_latency -source 1.5 [get_clocks clk]", "set_clock_latency 1.5 -source [get_clocks clk]"},
        {"set_clock_latency 0.25 -fall -rise -clock c p", nullptr},
        {"set_clock_latency -source [get_clocks clk]", nullptr},
        {"set_clock_transition 0.5 clk", "set_clock_transition 0.5 clk "},
        {"set_clock_transition 0.3 -min -rise clk", "set_clock_transition 0.3 -rise -min clk "},
        {"set_input_transition 0.5 in1", "set_input_transition 0.5 in1"},
        {"set_input_transition -rise 0.5 -max [all_inputs]", "set_input_transition 0.5 -rise -max [all_inputs]"},
        {"set_input_transition 0.5 a b", nullptr},
        {"set_clock_uncertainty 0.5 -setup clk", "set_clock_uncertainty 0.5 -setup  clk"},
        {"set_clock_uncertainty -setup 0.2 [get_clocks clk]", "set_clock_uncertainty 0.2 -setup  [get_clocks clk]"},
        {"set_clock_uncertainty 0.2 -to b -hold -from a", "set_clock_uncertainty 0.2 -hold -from a -to b"},
        {"set_clock_uncertainty 0.2 -fall_from a", "set_clock_uncertainty 0.2 -fall_from a "},
        {"set_clock_uncertainty 0.1 -from_clock a -rise_to b", "set_clock_uncertainty 0.1 -from_clock a -rise_to b"},
        {"set_clock_uncertainty 0.1 clk -from a", nullptr},
        {"set_clock_uncertainty 0.1", nullptr},
        {"set_clock_uncertainty 0.1 -from a -from_clock b", nullptr},
    });
}

// Covers clone and assign, with which a record can be saved, edited and put back.
TEST(SdcRecords, copiesAndAssignments)
{
    auto record = parseLine(QStringLiteral("set_input_delay 2 -clock c -max [get_ports d]"));
    ASSERT_NE(record, nullptr);
    // The copy has to be independent of `record`: the edits below must not reach it, or there
    // would be nothing to restore.
    std::unique_ptr<SdcRecord> backup = record->clone();
    auto* delay = dynamic_cast<IoDelayRecord*>(record.get());
    ASSERT_NE(delay, nullptr);
    delay->delayValue = 7;
    delay->objects = QStringLiteral("x");
    EXPECT_NE(record->command(), backup->command());
    record->assign(*backup);
    // The restored value is 2 again and not the 7 set in between, so assign brings back the value
    // together with its written form.
    EXPECT_EQ(record->command(), QStringLiteral("set_input_delay 2 -clock c -max [get_ports d]"));
    // Another record type is never assigned.
    ClockRecord clock;
    // Assigning from a record of another class leaves the target as it was, here at the defaults
    // of a fresh clock, and reports nothing to the caller.
    clock.assign(*backup);
    EXPECT_EQ(clock.command(), QStringLiteral("create_clock -period 10"));
    // Twins keep their own command word.
    EXPECT_EQ(SdcRecord::create(SdcCommand::SetOutputDelay)->command().left(16), QStringLiteral("set_output_delay"));
    // None stands for no command, so callers of create must be ready for null.
    EXPECT_EQ(SdcRecord::create(SdcCommand::None), nullptr);
}

// Options first, values after them: each field lands where the editor's
// form shows it, and neutral choices stay neutral.
TEST(SdcRecords, fieldsOfTheEditors)
{
    // parseAs throws when the line gives no such record, which ends the test as failed, so the
    // fields below are read without null checks.
    auto g = parseAs<GeneratedClockRecord>(
        "create_generated_clock [get_pins o] -multiply_by 3 -divide_by 2 -source [get_pins i] -name g -add");
    EXPECT_EQ(g->name, QStringLiteral("g"));
    EXPECT_EQ(g->source, QStringLiteral("[get_pins i]"));
    EXPECT_EQ(g->objects, QStringLiteral("[get_pins o]"));
    // Both ratios are kept as separate fields and are not reduced to one factor.
    EXPECT_EQ(g->multiply, 3);
    EXPECT_EQ(g->devide, 2);
    EXPECT_TRUE(g->add);
    EXPECT_FALSE(g->groupBoxCheck);
    g = parseAs<GeneratedClockRecord>("create_generated_clock -name e -source c -edges {1 3 5} p");
    // Reading -edges sets the same switch that selects the edge form when writing.
    EXPECT_TRUE(g->groupBoxCheck);
    EXPECT_EQ(QList<int>({g->shiftEdge1, g->shiftEdge2, g->shiftEdge3}), QList<int>({1, 3, 5}));
    g = parseAs<GeneratedClockRecord>("create_generated_clock -name d -source c -multiply_by 2 -duty_cycle 50.000 p");
    EXPECT_EQ(g->dutyCycle, 50.0);

    auto f = parseAs<FalsePathRecord>("set_false_path -hold -fall -rise_through t -to b -fall_from a -reset_path");
    EXPECT_EQ(QStringList({f->fromPath, f->throughPath, f->toPath}), QStringList({"a", "t", "b"}));
    // The transit fields hold bare words: "fall" for -fall_from, "rise" for -rise_through, and the
    // neutral "rise/fall" for a plain -to. The setuphold and riseFall fields below hold the option
    // with its dash, so the two styles cannot be swapped.
    EXPECT_EQ(QStringList({f->transit1, f->transit2, f->transit3}), QStringList({"fall", "rise", "rise/fall"}));
    EXPECT_EQ(f->setuphold, QStringLiteral("-hold"));
    EXPECT_EQ(f->riseFall, QStringLiteral("-fall"));
    EXPECT_TRUE(f->resetPathCheck);

    auto m = parseAs<MulticyclePathRecord>("set_multicycle_path -setup -end -rise_from a -to b 3");
    // The count stands last on this line: -to takes the one word b, which leaves 3 as the value.
    EXPECT_EQ(m->ncycles, 3);
    // A path option that is not on the line gives an empty string.
    EXPECT_EQ(QStringList({m->from, m->through, m->to}), QStringList({"a", "", "b"}));
    EXPECT_EQ(m->transit1, QStringLiteral("rise"));
    EXPECT_EQ(m->setuphold, QStringLiteral("-setup"));
    EXPECT_EQ(m->startEnd, QStringLiteral("-end"));
    // With neither -rise nor -fall on the line, the field holds the neutral text and not an empty
    // string.
    EXPECT_EQ(m->riseFall, QStringLiteral("rise/fall"));

    auto d = parseAs<PathDelayRecord>("set_min_delay -ignore_clock_latency -from [get_ports a] -fall_to b -0.25");
    // -0.25 begins with a dash like an option but is read as the value, and it moves to the front
    // when written.
    EXPECT_EQ(d->command(), QStringLiteral("set_min_delay -0.25 -ignore_clock_latency -from [get_ports a] -fall_to b "));
    EXPECT_EQ(d->delayValue, -0.25);
    EXPECT_EQ(QStringList({d->from, d->through, d->to}), QStringList({"[get_ports a]", "", "b"}));
    EXPECT_EQ(d->transit3, QStringLiteral("fall"));
    EXPECT_TRUE(d->ignoreLatency);
    EXPECT_FALSE(d->resetPath);

    auto io = parseAs<IoDelayRecord>("set_output_delay -clock vclk -clock_fall -min -rise 2 [get_ports q] -add_delay");
    EXPECT_EQ(io->delayValue, 2.0);
    // Despite its name, this field holds the clock given with -clock. The edge of that clock is in
    // riseFall, set by -clock_fall, while risingFalling holds the separate -rise or -fall option
    // of the delay itself.
    EXPECT_EQ(io->clockEdge, QStringLiteral("vclk"));
    EXPECT_EQ(io->riseFall, QStringLiteral("fall"));
    EXPECT_EQ(io->minMaxDelayPath, QStringLiteral("-min"));
    EXPECT_EQ(io->risingFalling, QStringLiteral("-rise"));
    EXPECT_EQ(io->objects, QStringLiteral("[get_ports q]"));
    EXPECT_TRUE(io->addDelay);
    EXPECT_FALSE(io->networkLatency || io->sourceLatency);

    auto l = parseAs<ClockLatencyRecord>("set_clock_latency -source -late -fall -clock c 0.5 [get_ports p]");
    EXPECT_EQ(l->delayValue, 0.5);
    EXPECT_EQ(l->clockValue, QStringLiteral("c"));
    EXPECT_EQ(l->objects, QStringLiteral("[get_ports p]"));
    // Three independent choices: -late fills earlyOrLate and leaves minOrMax at its neutral text.
    EXPECT_EQ(QStringList({l->riseOrFall, l->minOrMax, l->earlyOrLate}), QStringList({"-fall", "min/max", "-late"}));
    EXPECT_TRUE(l->sourceCheck);
    // Without "-clock" the line keeps no clock and writes none.
    l = parseAs<ClockLatencyRecord>("set_clock_latency -source 1.0 [get_clocks clk]");
    EXPECT_TRUE(l->clockValue.isEmpty());
    EXPECT_EQ(l->objects, QStringLiteral("[get_clocks clk]"));

    // Both transition commands share one record class, so the same options must fill the same
    // fields. The line is streamed into each check to tell which of the two failed.
    for (const char* line : {"set_input_transition -max -rise 0.3 [all_inputs]", "set_clock_transition -max -rise 0.3 [all_inputs]"}) {
        auto t = parseAs<TransitionRecord>(line);
        EXPECT_EQ(t->transitionValue, 0.3) << line;
        EXPECT_EQ(t->riseFall, QStringLiteral("-rise")) << line;
        EXPECT_EQ(t->minMax, QStringLiteral("-max")) << line;
        EXPECT_EQ(t->objects, QStringLiteral("[all_inputs]")) << line;
    }

    auto u = parseAs<ClockUncertaintyRecord>("set_clock_uncertainty -hold -fall_from a -to_clock b 0.35");
    EXPECT_EQ(u->uncertaintyValue, 0.35);
    // False means the from/to form, true the form with an object, as in the second line below. It
    // decides whether from and to or `objects` carry the content.
    EXPECT_FALSE(u->uncertaintyTypeCheck);
    // Unlike in the path records, the transit fields here hold the whole option with its dash,
    // which keeps -to_clock apart from -to.
    EXPECT_EQ(QStringList({u->transit1, u->from, u->transit2, u->to}), QStringList({"-fall_from", "a", "-to_clock", "b"}));
    EXPECT_EQ(u->setuphold, QStringLiteral("-hold"));
    u = parseAs<ClockUncertaintyRecord>("set_clock_uncertainty -setup -rise 150 [get_clocks clk]");
    // -rise takes no argument, so the 150 after it is the uncertainty value.
    EXPECT_EQ(u->uncertaintyValue, 150.0);
    EXPECT_TRUE(u->uncertaintyTypeCheck);
    EXPECT_EQ(u->objects, QStringLiteral("[get_clocks clk]"));
    EXPECT_EQ(u->riseFall, QStringLiteral("-rise"));
}
