// Module ports split into single bits.
#include "QtPrinters.h"

#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "hdl/HdlParserFactory.h"
#include "hdl/ModulePort.h"
#include "programdata/ProgramData.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

using Spans = QVector<QPair<int, int>>;

// Bounds: vector start/end, first array start/end, second array start/end.
ModulePort port(const QString& name, const QStringList& bounds = {}, PortType type = INPUT_PORT,
                PortRole role = DATA_ROLE)
{
    ModulePort p;
    p.name = name;
    p.type = type;
    p.role = role;
    // The order of this table ties the list to the fields. A list of two fills only the vector
    // pair, and fields beyond the end of the list keep the value the constructor gave them.
    QString* fields[6] = {&p.startIndexVector, &p.endIndexVector, &p.startIndexArr1,
                          &p.endIndexArr1,     &p.startIndexArr2, &p.endIndexArr2};
    for (int i = 0; i < bounds.size() && i < 6; ++i)
        *fields[i] = bounds.at(i);
    // One non-empty bound in any place makes the port a bus, so {"", "", "0", "2"} is one although
    // its vector is undeclared.
    for (const QString& bound : bounds)
        p.isBus = p.isBus || !bound.isEmpty();
    return p;
}

class ModulePorts : public ::testing::Test
{
protected:
    ProgramData data{QStringLiteral("/nowhere/bin")};

    // The caller owns the split bits, so they are deleted here once their names are copied out. A
    // null error is passed on as it is; a refused bus then shows only as an empty list.
    QStringList names(const ModulePort& p, const Spans& ids = {}, QString* error = nullptr)
    {
        const QList<ModulePort*> bits = data.convertBusToIndividualPins(p, ids, error);
        QStringList list;
        for (const ModulePort* bit : bits)
            list << bit->name;
        qDeleteAll(bits);
        return list;
    }
};

// Each row fixes one rule of the expansion. The first array index varies slowest, then the second
// array, and the vector fastest; each dimension runs from its start bound to its end bound, up or
// down.
TEST_F(ModulePorts, BitNamesInOrder)
{
    // The spans in ids belong to the dimensions from the outermost inwards, so on an array of
    // vectors the first span narrows the array and the second the vector.
    struct Case {
        const char* what;
        ModulePort port;
        Spans ids;
        QStringList expected;
    };
    const QStringList d7to0 = {"d[7]", "d[6]", "d[5]", "d[4]", "d[3]", "d[2]", "d[1]", "d[0]"};
    const QStringList m = {"m[0][3]", "m[0][2]", "m[0][1]", "m[0][0]", "m[1][3]", "m[1][2]", "m[1][1]", "m[1][0]"};
    // With {{0, 1}, {2, 2}} on m, the array keeps 0 and 1 and the vector only bit 2, giving
    // m[0][2] and m[1][2]; a missing second span leaves the vector whole. A span selects but
    // doesn't set the direction: {2, 5} on [7:0] still counts 5 down to 2. Constant expressions
    // are computed, "8-1" being 7, while a bound with a parameter name yields no bits. An empty
    // bound beside a declared one counts as -1, hence u[-1] to u[2].
    const Case cases[] = {
        {"descending vector", port("d", {"7", "0"}), {}, d7to0},
        {"ascending vector", port("d", {"0", "7"}), {},
         {"d[0]", "d[1]", "d[2]", "d[3]", "d[4]", "d[5]", "d[6]", "d[7]"}},
        {"array of vectors", port("m", {"3", "0", "0", "1"}), {}, m},
        {"span on the vector", port("d", {"7", "0"}), {{5, 2}}, {"d[5]", "d[4]", "d[3]", "d[2]"}},
        {"span either way round", port("d", {"7", "0"}), {{2, 5}}, {"d[5]", "d[4]", "d[3]", "d[2]"}},
        {"span on the array", port("m", {"3", "0", "0", "1"}), {{1, 1}},
         {"m[1][3]", "m[1][2]", "m[1][1]", "m[1][0]"}},
        {"spans on both", port("m", {"3", "0", "0", "1"}), {{0, 1}, {2, 2}}, {"m[0][2]", "m[1][2]"}},
        {"more spans than dimensions", port("d", {"7", "0"}), {{0, 7}, {0, 1}}, {}},
        {"span outside the range", port("d", {"7", "0"}), {{9, 12}}, {}},
        {"expression bound", port("d", {"8-1", "0"}), {}, d7to0},
        {"parameter bound", port("d", {"W-1", "0"}), {}, {}},
        {"three dimensions", port("x", {"1", "0", "0", "1", "2", "1"}), {},
         {"x[0][2][1]", "x[0][2][0]", "x[0][1][1]", "x[0][1][0]", "x[1][2][1]", "x[1][2][0]", "x[1][1][1]",
          "x[1][1][0]"}},
        {"array without vector", port("a", {"", "", "0", "2"}), {}, {"a[0]", "a[1]", "a[2]"}},
        {"two arrays without vector", port("a", {"", "", "1", "0", "0", "1"}), {},
         {"a[1][0]", "a[1][1]", "a[0][0]", "a[0][1]"}},
        {"second array alone is not looked at", port("v", {"1", "0", "", "", "0", "3"}), {}, {"v[1]", "v[0]"}},
        {"negative indices", port("n", {"1", "-2"}), {}, {"n[1]", "n[0]", "n[-1]", "n[-2]"}},
        {"one bound undeclared", port("u", {"", "2"}), {}, {"u[-1]", "u[0]", "u[1]", "u[2]"}},
        {"no usable dimension", port("z", {"-3", "-2"}), {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(c.port, c.ids), c.expected) << c.what;
}

TEST_F(ModulePorts, BitRecordsAndSinglePorts)
{
    const ModulePort bus = port("clk", {"1", "0"}, OUTPUT_PORT, CLOCK_ROLE);
    // The bits inherit type and role from the bus, but their index lives only in the name: bounds
    // are emptied and isBus is false.
    const QList<ModulePort*> bits = data.convertBusToIndividualPins(bus, {});
    ASSERT_EQ(bits.size(), 2);
    for (const ModulePort* bit : bits) {
        EXPECT_EQ(bit->type, OUTPUT_PORT);
        EXPECT_EQ(bit->role, CLOCK_ROLE);
        EXPECT_FALSE(bit->isBus);
        EXPECT_TRUE(bit->startIndexVector.isEmpty() && bit->endIndexVector.isEmpty());
    }
    qDeleteAll(bits);

    ModulePort single = port("q", {}, OUTPUT_PORT, SET_ROLE);
    single.length = 5;
    single.isCompleted = false;
    single.startIndexArr1 = "3"; // kept as it is: a single port is copied whole
    // Spans are ignored for a port that is no bus. The result is one full copy, unlike a bus given
    // more spans than it has dimensions, which yields nothing.
    const QList<ModulePort*> copy = data.convertBusToIndividualPins(single, {{0, 1}, {2, 3}});
    // This has to stop the test on failure, since first() must not be called on an empty list.
    ASSERT_EQ(copy.size(), 1);
    EXPECT_EQ(copy.first()->name, "q");
    EXPECT_EQ(copy.first()->length, 5);
    EXPECT_FALSE(copy.first()->isCompleted);
    EXPECT_EQ(copy.first()->startIndexArr1, "3");
    EXPECT_EQ(copy.first()->role, SET_ROLE);
    qDeleteAll(copy);
}

TEST_F(ModulePorts, HugeBusesAreRefused)
{
    QString error;
    // The bound evaluates to 16777216, so the range holds 16777217 bits. A refusal returns no bits
    // at all, not the first part of them.
    EXPECT_EQ(names(port("big", {"1<<24", "0"}), {}, &error), QStringList());
    EXPECT_EQ(error, "Port 'big' has more than 1048576 bits; it is not split into single bits.");
    // The limit applies to the product of the dimensions: the array alone has 1048576 entries,
    // which is just allowed, but times 32 bits it is far over.
    EXPECT_EQ(names(port("mem", {"31", "0", "0", "1048575"})), QStringList());
    // A span narrows the expansion before it is counted.
    error.clear();
    // Only 4 of the 16777217 bits are left after the span, so the same port now passes.
    EXPECT_EQ(names(port("big", {"1<<24", "0"}), {{5, 2}}, &error),
              QStringList({"big[5]", "big[4]", "big[3]", "big[2]"}));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(names(port("wide", {"1048576", "0"})), QStringList()); // one bit over
}

// NONE_PORT and NONE_ROLE match everything, and a port must pass both filters. Ports keep their
// order in the module.
TEST_F(ModulePorts, ModulePortsByDirectionAndRole)
{
    HdlConstruction module(HdlConstruction::MODULE);
    // The parsers' convention: each range right bound first.
    module.ports << port("clk", {}, INPUT_PORT, CLOCK_ROLE) << port("d", {"0", "1"}, INPUT_PORT, DATA_ROLE)
                 << port("q", {}, OUTPUT_PORT, DATA_ROLE) << port("rst", {}, INOUT_PORT, RESET_ROLE)
                 << port("clk_out", {"1", "0"}, OUTPUT_PORT, CLOCK_ROLE) << port("p", {"0", "W-1"}, INPUT_PORT)
                 << port("big", {"0", "1<<24"}, OUTPUT_PORT);
    QStringList errors;
    // Port d starts at 0 and ends at 1, yet d[1] comes first: getModulePorts runs from the end
    // bound to the start bound, the reverse of convertBusToIndividualPins as tested above. That
    // undoes the right-bound-first storage.
    EXPECT_EQ(data.getModulePorts(&module, NONE_PORT, NONE_ROLE, &errors),
              QStringList({"clk", "d[1]", "d[0]", "q", "rst", "clk_out[0]", "clk_out[1]"}));
    // One refused port adds its message and drops out while the others are still listed. Port p,
    // whose bound W-1 has no value, drops out without a message.
    EXPECT_EQ(errors, QStringList{"Port 'big' has more than 1048576 bits; it is not split into single bits."});
    EXPECT_EQ(data.getModulePorts(&module, INPUT_PORT, NONE_ROLE), QStringList({"clk", "d[1]", "d[0]"}));
    EXPECT_EQ(data.getModulePorts(&module, NONE_PORT, CLOCK_ROLE),
              QStringList({"clk", "clk_out[0]", "clk_out[1]"}));
    EXPECT_EQ(data.getModulePorts(&module, OUTPUT_PORT, CLOCK_ROLE), QStringList({"clk_out[0]", "clk_out[1]"}));
    EXPECT_EQ(data.getModulePorts(&module, INOUT_PORT, NONE_ROLE), QStringList{"rst"});
    EXPECT_EQ(data.getModulePorts(&module, NONE_PORT, SET_ROLE), QStringList());
}

// Bits of parsed ports come in written order: [7:0] from 7 down, [0:3] from
// 0 up, VHDL "3 downto 0" and "0 to 3" alike.
TEST_F(ModulePorts, ParsedPortsInWrittenOrder)
{
    QTemporaryDir dir;
    const QString verilog = dir.filePath(QStringLiteral("m.v"));
    const QString vhdl = dir.filePath(QStringLiteral("e.vhd"));
    // The QFile closes when the lambda ends, which flushes the text before the parser opens the
    // path. An ASSERT needs a function returning void, and it leaves only the lambda.
    auto write = [](const QString& path, const char* text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(verilog, "module m(input [7:0] d, input [0:3] e, output [1:0] q);\nendmodule\n");
    write(vhdl, "entity e is port (d : in std_logic_vector(3 downto 0);\n"
                "  u : in bit_vector (0 to 2); q : out std_logic); end e;\n");
    for (const auto& c : {std::make_pair(verilog, QStringList({"d[7]", "d[6]", "d[5]", "d[4]", "d[3]", "d[2]", "d[1]",
                                                                "d[0]", "e[0]", "e[1]", "e[2]", "e[3]", "q[1]", "q[0]"})),
                          std::make_pair(vhdl, QStringList({"d[3]", "d[2]", "d[1]", "d[0]", "u[0]", "u[1]", "u[2]", "q"}))}) {
        HdlParser::ModulesHash index;
        std::unique_ptr<HDLFileData> record(HdlParserFactory::getFactory(c.first)->parseFile(index, nullptr));
        // Both first() calls below rely on the parser having found a module.
        ASSERT_FALSE(record->modules.isEmpty()) << c.first.toStdString();
        EXPECT_EQ(data.getModulePorts(record->modules.first(), NONE_PORT, NONE_ROLE), c.second);
        // The record must still be alive here. get() leaves it with the unique_ptr, which deletes
        // it at the end of the pass.
        HdlParser::releaseUnits(index, record.get());
    }
}

} // namespace
