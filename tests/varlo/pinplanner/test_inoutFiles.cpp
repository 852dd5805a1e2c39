// Inout and macro files: their texts, what tclsh reads from them, and
// applying them back onto the circuit.

#include "PlannerFixture.h"

#include "pinplanner/InoutFiles.h"
#include "tclfiles/FileHeader.h"
#include "placement/UnitedInstanceData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <tcl.h>

namespace {

// Places ports and macros on cells, has the planner write them as Tcl files, and applies such
// files back onto the circuit. A file passes through two readers: a separate tclsh process shows
// which words plain Tcl sees, and the fixture's own interpreter sources it so that the apply
// functions can take the lists from the global array zk. A successful apply uses that array up, so
// each further apply needs a new source or eval first. Results are judged by the cells and library
// cells the instances end up with and by the lines on the host's console.
class InoutFilesTest : public PlannerTest
{
protected:
    // The buffers ibuf, obuf and iobuf are registered before a test body runs, so bindPorts can
    // give each port a library cell of its direction. Library cells a test adds itself come after
    // them in registration order.
    InoutFilesTest() : interp(Tcl_CreateInterp())
    {
        ioLibraries();
    }
    // googletest builds a new fixture for each test, so deleting the interpreter here also keeps a
    // zk array left by one test from reaching the next.
    ~InoutFilesTest() override { Tcl_DeleteInterp(interp); }

    // Returns void because the ASSERT macros return from the function they stand in. A failure
    // therefore ends only this helper; the calling test is marked failed but runs on. The file is
    // closed by its destructor, so the text is on disk when the caller sources it.
    static void write(const QString& path, const char* text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), qint64(qstrlen(text)));
    }
    // A file that cannot be opened reads as an empty string, so it shows up as a text mismatch in
    // the caller's comparison.
    QString read(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The file without its eleven header lines.
    QString body(const QString& path) const { return read(path).section(QLatin1Char('\n'), 11); }
    // Runs the file in the fixture's interpreter, which leaves its zk array there for the next
    // apply call. An error in the script makes this false.
    bool source(const QString& path)
    {
        return Tcl_EvalFile(interp, QFile::encodeName(path).constData()) == TCL_OK;
    }
    // The script's result stays in the interpreter, where a test can fetch it with
    // Tcl_GetStringResult as long as nothing else is evaluated in between.
    bool eval(const char* script) { return Tcl_Eval(interp, script) == TCL_OK; }
    // What a plain tclsh reads from the file: each entry's words joined by "|".
    QStringList tclsh(const QString& path, const char* element)
    {
        const QString tcl = QStandardPaths::findExecutable(QStringLiteral("tclsh"));
        EXPECT_FALSE(tcl.isEmpty());
        const QString script = dir.filePath("read.tcl");
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The stub lets a file that calls zk_map_inst still be sourced, but each call prints a
        // line that ends up in the returned list, so it would not pass unnoticed. The argument
        // element replaces %1: "inout" gives the loop over zk(inout). The final "done" proves that
        // the script got through the whole list.
        file.write(QStringLiteral("proc zk_map_inst args { puts stub }\n"
                                  "source [lindex $argv 0]\n"
                                  "foreach e $zk(%1) { puts [join $e |] }\nputs done\n")
                       .arg(QLatin1String(element))
                       .toUtf8());
        // Closing flushes the buffered script; without it tclsh could start on an empty or partial
        // file.
        file.close();
        QProcess run;
        run.start(tcl, {script, path});
        EXPECT_TRUE(run.waitForFinished(30000));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().constData();
        QStringList out = QString::fromUtf8(run.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Checks the end marker and removes it, so callers compare only the entries.
        EXPECT_EQ(out.takeLast(), QStringLiteral("done"));
        return out;
    }
    // Picks out the errors alone, so tests can demand an exact list of them while warnings stand
    // on the same console.
    QStringList errors() const
    {
        QStringList out;
        for (const QString& line : host.console) {
            if (line.startsWith(QLatin1String("Error: ")))
                out << line;
        }
        return out;
    }

    QTemporaryDir dir;
    // Owned by the fixture: created in the constructor and deleted in the destructor.
    Tcl_Interp* interp;
};

// Each cell stands for one case of picking pin names: one match, no match, two matches, no names
// at all, and an output port.
TEST_F(InoutFilesTest, InoutEntriesByPatternListQuotedAndReadByTclsh)
{
    // For input ports the names matching a pattern of this list win over their order on the cell:
    // of X1 and PAD3 the file gets PAD3, the second.
    config.chip_io_input_names = QStringList{"PAD%d"};
    CellObject* two = cell("c1", "IO", 0, 0, {"X1", "PAD3"});
    CellObject* none = cell("c2", "IO", 0, 1, {"Y1", "Y2"});
    CellObject* both = cell("c3", "IO", 0, 2, {"PAD7", "PAD8"});
    // With no pin names on its cell, port d has nothing to be written under. It is missing from
    // both lists below, although it is placed and bound.
    CellObject* bare = cell("c4", "IO", 0, 3);
    // PAD9 would match the pattern, yet the file gets Q1: for an output port the cell's first name
    // is taken and the input patterns are not consulted.
    CellObject* out = cell("c5", "IO", 0, 4, {"Q1", "PAD9"});
    InstanceData* a = port("d[3]", INPUT_PORT);
    InstanceData* b = port("my net", INPUT_PORT);
    InstanceData* c = port("c", INPUT_PORT);
    InstanceData* d = port("d", INPUT_PORT);
    InstanceData* e = port("e", OUTPUT_PORT);
    bindPorts();
    planner.mapInstToCell(a, two);
    planner.mapInstToCell(b, none);
    planner.mapInstToCell(c, both);
    planner.mapInstToCell(d, bare);
    planner.mapInstToCell(e, out);

    const QString path = dir.filePath("top.inout.tcl");
    // An empty string means that the file was written; otherwise the return value is the message
    // for the user.
    EXPECT_EQ(inoutfiles::writeInoutFile(planner, path, "top"), QString());
    EXPECT_EQ(body(path), QStringLiteral("\nset zk(inout) {\n"
                                         "\t{ {d[3]} PAD3 }\n"
                                         "\t{ {my net} Y1 }\n"
                                         "\t{ c PAD7 }\n"
                                         "\t{ c PAD8 }\n"
                                         "\t{ e Q1 }\n"
                                         "}\nset zk(inout_type) {\n"
                                         "\t{ {d[3]} IBUF I }\n"
                                         "\t{ {my net} IBUF I }\n"
                                         "\t{ c IBUF I }\n"
                                         "\t{ e OBUF O }\n"
                                         "}\n###END\n"));
    // The comparison covers the whole console: only the fallback to Y1 is worth a warning. Two
    // matches, a cell without names and the output's Q1 pass silently.
    EXPECT_EQ(host.console,
              QStringList{"Warning: Couldn't find one of cell names '{Y1,Y2}' in 'chip_io_input_names' list from "
                          "config file. The 'Y1' name will be used. The list content is: {PAD%d}\n"});
    EXPECT_EQ(tclsh(path, "inout"), (QStringList{"d[3]|PAD3", "my net|Y1", "c|PAD7", "c|PAD8", "e|Q1"}));
    EXPECT_EQ(tclsh(path, "inout_type"), (QStringList{"d[3]|IBUF|I", "my net|IBUF|I", "c|IBUF|I", "e|OBUF|O"}));
}

TEST_F(InoutFilesTest, RoundTripRestoresEveryPortAndType)
{
    // Six cells for four ports leave autoPlace a choice, so the test compares with what it picked
    // and assumes no particular cells.
    for (int i = 0; i < 6; ++i)
        cell(QStringLiteral("c%1").arg(i), "IO", i % 4, i, {QStringLiteral("P%1").arg(i)});
    port("a", INPUT_PORT);
    port("b", OUTPUT_PORT);
    port("z", INOUT_PORT);
    port("w[0]", INPUT_PORT);
    bindPorts();
    planner.autoPlace();
    // z goes to an input buffer of its own choosing; the file keeps that.
    planner.setLibrary(registry.instanceByName("z"), ibuf);
    // Keyed by port name, so the comparison with the second map does not depend on the registry's
    // order.
    QMap<QString, QString> placed;
    for (const InstanceData* instance : registry.instances())
        placed.insert(instance->name, cellOf(instance) + QLatin1Char('/') + instance->type);
    const QString path = dir.filePath("top.inout.tcl");
    ASSERT_EQ(inoutfiles::writeInoutFile(planner, path, "top"), QString());

    // Both halves are undone before reading: the cells are emptied and z goes back to IOBUF. Its
    // IBUF can then only come from the type list and its cell only from the inout list.
    scene.resetCells(true);
    registry.instanceByName("z")->setLibData(iobuf, false);
    // An element the reader has no use for, set to show below that apply removes the entire array
    // and not just the lists it read.
    ASSERT_TRUE(eval("set zk(other) 1"));
    ASSERT_TRUE(source(path));
    ASSERT_TRUE(inoutfiles::applyInoutFile(planner, interp));
    QMap<QString, QString> again;
    for (const InstanceData* instance : registry.instances())
        again.insert(instance->name, cellOf(instance) + QLatin1Char('/') + instance->type);
    EXPECT_EQ(again, placed);
    EXPECT_TRUE(errors().isEmpty()) << qPrintable(errors().join('\n'));
    EXPECT_FALSE(Tcl_GetVar2Ex(interp, "zk", "other", TCL_GLOBAL_ONLY)) << "the array goes as a whole";
    EXPECT_TRUE(eval("array exists zk") && QString::fromUtf8(Tcl_GetStringResult(interp)) == "0");
}

// Escaped net names keep their backslash and an escaped name's closing
// blank, in the file as Varlo writes it and in hand-written forms; tclsh
// reads from either file the names the circuit has, and the reader places
// each port on the cell its entry names.
TEST_F(InoutFilesTest, EscapedNamesKeepTheirBackslashAndClosingBlank)
{
    // Between them the names hold a leading backslash, a closing blank, brackets and an inner
    // backslash, each of which Tcl list syntax would change if it were left unquoted.
    const QStringList names{"\\esc", "\\u.esc ", "\\bus[1] ", "\\a\\b"};
    QList<InstanceData*> ports;
    for (int i = 0; i < names.size(); ++i) {
        cell(QStringLiteral("c%1").arg(i), "IO", 0, i, {QStringLiteral("P%1").arg(i)});
        // The bus bit is the one output, so the names are tried in both directions.
        ports << port(names[i], i == 2 ? OUTPUT_PORT : INPUT_PORT);
    }
    bindPorts();
    // Written as Varlo writes them: each on the cell of its index.
    for (int i = 0; i < ports.size(); ++i)
        planner.mapInstToCell(ports[i], chip.cellByName(QStringLiteral("c%1").arg(i)));
    const QString written = dir.filePath("top.inout.tcl");
    ASSERT_EQ(inoutfiles::writeInoutFile(planner, written, "top"), QString());
    EXPECT_EQ(tclsh(written, "inout"), (QStringList{"\\esc|P0", "\\u.esc |P1", "\\bus[1] |P2", "\\a\\b|P3"}));
    // Hand-written: braced, backslash-quoted and in quotes, each on another cell.
    const QString hand = dir.filePath("hand.inout.tcl");
    write(hand, "set zk(inout) {\n"
                "\t{ {\\esc} P3 }\n"
                "\t{ \\\\u.esc\\  P2 }\n"
                "\t{ \"\\\\bus\\[1\\] \" P1 }\n"
                "\t{ {\\a\\b} P0 }\n"
                "}\n");
    EXPECT_EQ(tclsh(hand, "inout"), (QStringList{"\\esc|P3", "\\u.esc |P2", "\\bus[1] |P1", "\\a\\b|P0"}));

    // The number tells the order of the cells: 0 means port i is on cell i, 3 means the reverse,
    // cell 3 - i. Port 1 is thus expected on c1 from the written file and on c2 from the
    // hand-written one.
    for (const auto& [path, first] : {std::pair{written, 0}, std::pair{hand, 3}}) {
        // Empties the cells so that the placement left by the previous file cannot satisfy the
        // checks.
        scene.resetCells(true);
        ASSERT_TRUE(source(path));
        ASSERT_TRUE(inoutfiles::applyInoutFile(planner, interp));
        for (int i = 0; i < ports.size(); ++i)
            EXPECT_EQ(cellOf(ports[i]), QStringLiteral("c%1").arg(first ? first - i : i))
                << qPrintable(path) << ": " << qPrintable(names[i]);
        EXPECT_TRUE(errors().isEmpty()) << qPrintable(errors().join('\n'));
    }
}

TEST_F(InoutFilesTest, UnknownPortsAndCellsAreOneErrorEachTheRestApplies)
{
    cell("c1", "IO", 0, 0, {"P1"});
    cell("c2", "IO", 0, 1, {"P2"});
    cell("r1", "RAM", 0, 0, {"M1"});
    InstanceData* a = port("a", INPUT_PORT);
    InstanceData* b = port("b", INPUT_PORT);
    InstanceData* c = port("c", INPUT_PORT);
    bindPorts();
    // Good and bad entries are mixed on purpose. The failed ghost entry must not use up P2, which
    // c asks for later, and M1 exists but on a RAM cell, so for the IO port b it counts as no
    // cell.
    ASSERT_TRUE(eval("set zk(inout) {{a P1} {ghost P2} {b NOCELL} {c P2} {b M1}}\n"
                     "set zk(inout_type) {{a NOLIB} {nobody IBUF} {b IBUF I}}"));
    // Bad entries do not make the call fail; they are reported on the console and the result stays
    // true.
    ASSERT_TRUE(inoutfiles::applyInoutFile(planner, interp));
    // Port a is placed even though its type entry names an unknown library cell: the two lists are
    // applied independently.
    EXPECT_EQ(cellOf(a), QStringLiteral("c1"));
    EXPECT_EQ(cellOf(c), QStringLiteral("c2"));
    EXPECT_EQ(cellOf(b), QString());
    // The type list is worked through first, so its errors precede those of the inout list; within
    // each list the order is that of the entries.
    EXPECT_EQ(errors(), (QStringList{
                            "Error: inout file - no library cell NOLIB (entry {a NOLIB}).",
                            "Error: inout file - no port nobody in the circuit (entry {nobody IBUF}).",
                            "Error: inout file - no port ghost in the circuit (entry {ghost P2}).",
                            "Error: inout file - no cell NOCELL for port b (entry {b NOCELL}).",
                            "Error: inout file - no cell M1 for port b (entry {b M1}).",
                        }));
}

// Type entries whose library cell has no pad pin for the port's direction
// (files from before the buffers followed the pad pin): one warning each
// with the file line it stands on; an output takes the buffer of its
// direction, or keeps its own when its cell type has none; an inout keeps
// the one-way buffer it was given.
TEST_F(InoutFilesTest, TypeEntriesWithoutAPadPinOfThePortsDirectionWarnWithTheirLine)
{
    // The only library cell of type IO2, and it has just an input pad. An output port sent here
    // finds no replacement buffer within that cell type.
    library("INONLY", "IO2", INPUT_PORT, {{"I", PIN_EXTERNAL, INPUT_PORT}});
    cell("c1", "IO", 0, 0, {"P1"});
    cell("c2", "IO", 0, 1, {"P2"});
    InstanceData* in = port("in", INPUT_PORT);
    InstanceData* out = port("out", OUTPUT_PORT);
    InstanceData* io = port("io", INOUT_PORT);
    InstanceData* kept = port("kept", OUTPUT_PORT);
    bindPorts();
    const QString path = dir.filePath("old.inout.tcl");
    write(path, "# written before the buffers followed the pad pin\n"
                "set zk(inout) {\n"
                "\t{ in P1 }\n"
                "\t{ out P2 }\n"
                "}\n"
                "set zk(inout_type) {\n"
                "\t{ in IBUF I }\n"
                "\t{ out IBUF PAD }\n"
                "\n"
                "\t{ io IBUF I }  { kept INONLY I }\n"
                "}\n");
    ASSERT_TRUE(source(path));
    ASSERT_TRUE(inoutfiles::applyInoutFile(planner, interp, path));
    // Builds the ending of a warning in the form Tcl uses for file positions in its own error
    // traces.
    auto at = [&path](int line) { return QStringLiteral("\n    (file \"%1\" line %2)").arg(path).arg(line); };
    EXPECT_EQ(host.console,
              (QStringList{"Warning: Port out is an output port, but IBUF has no pad pin for an output, which would "
                           "leave the port without its net: OBUF is used instead." + at(8),
                           "Warning: Port io is an inout port, but the pad pin I of IBUF is an input pin: the port "
                           "can only read its pad." + at(10),
                           "Warning: Port kept is an output port, but INONLY has no pad pin for an output, which "
                           "would leave the port without its net: no library cell of cell type IO2 has one; the "
                           "port keeps OBUF." + at(10)}));
    // Lists only the pins that carry a net, so a check also shows that no second pin was left
    // wired after the buffer changed.
    auto wired = [](const InstanceData* instance) {
        QStringList out;
        for (const InoutData* pin : instance->inouts)
            if (!pin->wire.isEmpty())
                out << pin->name + QLatin1Char('=') + pin->wire;
        return out;
    };
    EXPECT_EQ(in->libData, ibuf);
    EXPECT_EQ(out->libData, obuf);
    EXPECT_EQ(wired(out), QStringList("O=out"));
    // Swapping the buffer does not cost the port its place: its entry in the inout list still
    // applies.
    EXPECT_EQ(cellOf(out), QStringLiteral("c2"));
    EXPECT_EQ(io->libData, ibuf);
    EXPECT_EQ(wired(io), QStringList("I=io"));
    EXPECT_EQ(kept->libData, obuf);
    EXPECT_EQ(wired(kept), QStringList("O=kept"));
    EXPECT_TRUE(errors().isEmpty()) << qPrintable(errors().join('\n'));

    // A list the file does not give in one piece: the file without a line.
    host.console.clear();
    ASSERT_TRUE(source(path));
    // The appended entry makes the list differ from the one in the file's text, so its entries can
    // no longer be matched to lines.
    ASSERT_TRUE(eval("lappend zk(inout_type) {in IBUF I}"));
    ASSERT_TRUE(inoutfiles::applyInoutFile(planner, interp, path));
    // The value call yields an empty string if the console is empty, so a missing warning fails
    // the comparison instead of reading past the list.
    EXPECT_EQ(host.console.value(0),
              "Warning: Port out is an output port, but IBUF has no pad pin for an output, which would leave the "
              "port without its net: OBUF is used instead.\n    (file \"" + path + "\")");
}

TEST_F(InoutFilesTest, TwoNetsOnOneCellAreUnitedTypesAloneOnlyRetype)
{
    // One library cell with an input and an output pad, so a net of each direction can share a
    // single cell.
    InstanceLibData* pair = library("DIFF", "IO", INOUT_PORT,
                                    {{"P", PIN_EXTERNAL, INPUT_PORT}, {"N", PIN_EXTERNAL, OUTPUT_PORT}});
    CellObject* c1 = cell("c1", "IO", 0, 0, {"A1"});
    InstanceData* a = port("a", INPUT_PORT);
    InstanceData* b = port("b", OUTPUT_PORT);
    bindPorts();
    // Without zk(inout) the call still succeeds: the type list alone changes library cells and
    // places nothing.
    ASSERT_TRUE(eval("set zk(inout_type) {{a DIFF P} {b DIFF N}}"));
    ASSERT_TRUE(inoutfiles::applyInoutFile(planner, interp));
    EXPECT_EQ(a->libData, pair);
    EXPECT_EQ(b->libData, pair);
    EXPECT_FALSE(a->currentCell);
    EXPECT_FALSE(b->currentCell);

    ASSERT_TRUE(eval("set zk(inout) {{a A1} {b A1}}"));
    ASSERT_TRUE(inoutfiles::applyInoutFile(planner, interp));
    // Once united, both net names lead to the unit, while a and b remain its parts. Lookups by
    // name therefore no longer return the pointers held above.
    InstanceData* u = registry.instanceByName("a");
    ASSERT_EQ(u->instType, INSTANCE_UNITED);
    EXPECT_EQ(registry.instanceByName("b"), u);
    EXPECT_EQ(c1->instance, u);

    // Written back: both nets on the cell; read again the unit is rebuilt.
    const QString path = dir.filePath("pair.inout.tcl");
    ASSERT_EQ(inoutfiles::writeInoutFile(planner, path, "top"), QString());
    EXPECT_EQ(tclsh(path, "inout"), (QStringList{"a|A1", "b|A1"}));
    // Each net is written with its own pad pin, P or N, which tells the reader how to wire the two
    // parts.
    EXPECT_EQ(tclsh(path, "inout_type"), (QStringList{"a|DIFF|P", "b|DIFF|N"}));
    // The cells are not reset here, so the file is applied over a unit that already sits on c1.
    ASSERT_TRUE(source(path));
    ASSERT_TRUE(inoutfiles::applyInoutFile(planner, interp));
    InstanceData* again = registry.instanceByName("a");
    ASSERT_EQ(again->instType, INSTANCE_UNITED);
    // The cast relies on the instType check just above. Comparing the parts shows that the same
    // two port instances are reused, in the file's order.
    EXPECT_EQ(static_cast<UnitedInstanceData*>(again)->instances, (QList<InstanceData*>{a, b}));
    EXPECT_EQ(c1->instance, again);
}

TEST_F(InoutFilesTest, MissingOrBrokenVariablesFail)
{
    // No zk array exists yet. Either list on its own is enough for the inout reader, but having
    // neither is a failure.
    EXPECT_FALSE(inoutfiles::applyInoutFile(planner, interp));
    // Tcl accepts the assignment because the value is an ordinary string; it fails only when read
    // as a list, since its brace is never closed.
    ASSERT_TRUE(eval("set zk(inout) \"{a b\""));
    EXPECT_FALSE(inoutfiles::applyInoutFile(planner, interp));
    // The array exists by now, but it has no macro element.
    EXPECT_FALSE(inoutfiles::applyMacroFile(planner, interp));
}

TEST_F(InoutFilesTest, MacroFileByAliasOrNameAndBack)
{
    InstanceLibData* ram = library("RAM8", "RAM", NONE_PORT, {}, CELL_MACRO);
    // A cell with pin names is written under its first one, M1. The next cell has none and is
    // written under its own name, r2.
    CellObject* named = cell("r1", "RAM", 0, 0, {"M1", "M2"});
    CellObject* plain = cell("r2", "RAM", 1, 0);
    // Carries the name M3 on a cell that is no macro cell, for the entry appended further down
    // that must not match it.
    cell("io", "IO", 0, 0, {"M3"});
    // Builds a macro instance by hand, since port() makes ports only. The library cell is set
    // before the registry receives the instance.
    auto macro = [&](const char* name) {
        auto* m = new InstanceData();
        m->name = m->shownName = QString::fromLatin1(name);
        m->cellType = CELL_MACRO;
        m->setLibData(ram, false);
        registry.addInstance(m);
        return m;
    };
    InstanceData* m1 = macro("mem");
    InstanceData* m2 = macro("u/ram {x}");
    // A VHDL extended identifier, as the HDL reader names the instance.
    InstanceData* m3 = macro("\\m 1\\");
    planner.mapInstToCell(m1, named);
    planner.mapInstToCell(m2, plain);
    planner.mapInstToCell(m3, cell("r3", "RAM", 2, 0));
    const QString path = dir.filePath("top.macro.tcl");
    ASSERT_EQ(inoutfiles::writeMacroFile(planner, path, "top"), QString());
    // Balanced braces allow the second name to be quoted with braces. The third ends in a
    // backslash, which would escape a closing brace, so each of its special characters gets a
    // backslash instead.
    EXPECT_EQ(body(path), QStringLiteral("\nset zk(macro) {\n\t{ mem M1 }\n\t{ {u/ram {x}} r2 }\n\t{ \\\\m\\ 1\\\\ r3 }\n}\n###END\n"));
    EXPECT_EQ(tclsh(path, "macro"), (QStringList{"mem|M1", "u/ram {x}|r2", "\\m 1\\|r3"}));

    scene.resetCells(true);
    ASSERT_TRUE(source(path));
    // The appended entries run after the file's own, so mem already sits on M1 when the entry for
    // M3 fails. The failure must leave it there, as checked below.
    ASSERT_TRUE(eval("lappend zk(macro) {mem M3} {nobody r1}"));
    ASSERT_TRUE(inoutfiles::applyMacroFile(planner, interp));
    EXPECT_EQ(m1->currentCell, named);
    EXPECT_EQ(m2->currentCell, plain);
    EXPECT_EQ(errors(), (QStringList{"Error: macro file - no cell M3 for instance mem (entry {mem M3}).",
                                     "Error: macro file - no instance nobody in the circuit (entry {nobody r1})."}));
}

TEST_F(InoutFilesTest, FailedWritesKeepWhatWasThere)
{
    // A folder where the file belongs: refused, the folder stays.
    EXPECT_TRUE(inoutfiles::writeInoutFile(planner, dir.path(), "top").startsWith(host.english.messages.CannotOpenFile1.arg(dir.path()) + "<br>"));
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
    // From here on there is no chip. The inout writer refuses with a message and creates no file,
    // whereas the macro writer succeeds.
    planner.setChip(nullptr);
    const QString path = dir.filePath("x.inout.tcl");
    EXPECT_EQ(inoutfiles::writeInoutFile(planner, path, "top"), host.english.messages.Error_NotEnoughInformationAboutChip);
    EXPECT_FALSE(QFile::exists(path));
    // Without a chip no group is a macro group: an empty list.
    ASSERT_EQ(inoutfiles::writeMacroFile(planner, path, "top"), QString());
    EXPECT_EQ(body(path), QStringLiteral("\nset zk(macro) {\n}\n###END\n"));
}

} // namespace
