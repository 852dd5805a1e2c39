/*
 * Checks how CellLibraryLoader::setValueForPin stores a value on a pin and spreads a literal over
 * the bits of a bus. One table holds range, value and expected state; it drives the parameterized
 * test, and its full-width binary rows are used again for a comparison with a real Verilog
 * simulator. BusCell supplies a fresh bus for each case, so no value carries over. The other tests
 * cover very long literals, plain pins, a null pin and bits with bracket names.
 */
#include "celllib/CellBus.h"
#include "celllib/CellLibraryLoader.h"
#include "celllib/LibCell.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A cell with the bus D of bits D_0 .. D_(width-1).
struct BusCell {
    LibCell cell{QStringLiteral("X")};
    CellBus* bus = nullptr;
    // The pattern's %1 becomes the bit number. The width has to be at least two, since a single
    // indexed name stays a plain pin and there would be no bus.
    explicit BusCell(int width = 4, const char* pattern = "D_%1")
    {
        for (int i = 0; i < width; ++i)
            cell.addPin(QString::fromLatin1(pattern).arg(i), DIRECTION_INPUT);
        bus = cell.inputPins.first()->asBus();
    }
    // A bit that was never written shows as "D_0=" with nothing after it, which differs from a
    // written "D_0=0".
    QString state() const
    {
        QStringList out{QStringLiteral("bus=") + bus->value};
        for (const CellPin* bit : bus->usedPins)
            out << bit->name + QLatin1Char('=') + bit->value;
        return out.join(QLatin1Char(' '));
    }
};

struct ValueCase {
    const char* range;
    const char* value;
    const char* state;   // bus and bits afterwards (bits D_0 .. D_3)
};

class SetValueForPin : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SetValueForPin, SpreadsTheValueOverTheBits)
{
    const ValueCase& c = GetParam();
    BusCell b;
    // With 3:0 and 4'b1100 the first digit goes to D_3, giving D_3=1 D_2=1 D_1=0 D_0=0; with 0:3
    // the same digits start at D_0. Without a range 8'hA5 is 10100101, and its first four digits
    // fill D_0 to D_3 as 1, 0, 1, 0.
    CellLibraryLoader::setValueForPin(b.bus, QString::fromUtf8(c.range), QString::fromUtf8(c.value));
    EXPECT_EQ(b.state().toStdString(), c.state);
}

// The first digit written goes to bit 0 without a range, and to the bit of
// the first bound written with one; hexadecimal and decimal digits are
// converted without leading zeros (4'h3 is "11").
const ValueCase kValueCases[] = {
    {"", "4'b1010", "bus=4'b1010 D_0=1 D_1=0 D_2=1 D_3=0"},
    {"", "4'b0011", "bus=4'b0011 D_0=0 D_1=0 D_2=1 D_3=1"},
    {"", "4'h3", "bus=4'h3 D_0=1 D_1=1 D_2=0 D_3=0"},
    {"", "2'b1011", "bus=2'b1011 D_0=1 D_1=0 D_2=0 D_3=0"},
    {"", "8'hA5", "bus=8'hA5 D_0=1 D_1=0 D_2=1 D_3=0"},
    {"", "4'd9", "bus=4'd9 D_0=1 D_1=0 D_2=0 D_3=1"},
    {"3:0", "4'b1100", "bus=4'b1100 D_0=0 D_1=0 D_2=1 D_3=1"},
    {"0:3", "4'b1100", "bus=4'b1100 D_0=1 D_1=1 D_2=0 D_3=0"},
    {"0:3", "4'b1010", "bus=4'b1010 D_0=1 D_1=0 D_2=1 D_3=0"},
    {"3:0", "4'h3", "bus=4'h3 D_0=0 D_1=0 D_2=1 D_3=1"},
    {"3:2", "2'b10", "bus= D_0= D_1= D_2=0 D_3=1"},
    {"2:3", "2'b01", "bus= D_0= D_1= D_2=0 D_3=1"},
    {"1:1", "1'b1", "bus= D_0= D_1=1 D_2= D_3="},
    {"7:0", "8'hF6", "bus= D_0= D_1= D_2= D_3="},
    {"2", "0", "bus= D_0= D_1= D_2=0 D_3="},
    {"2", "5", "bus= D_0= D_1= D_2=1 D_3="},
    {"2", "1'b0", "bus= D_0= D_1= D_2=0 D_3="},
    {"9", "1", "bus= D_0= D_1= D_2= D_3="},
    {"", "1", "bus=1 D_0=0 D_1=0 D_2=0 D_3=0"},
    {"0:2147483647", "4'b0110", "bus= D_0=0 D_1=1 D_2=1 D_3=0"},
    {"-5:-1", "4'b1111", "bus= D_0= D_1= D_2= D_3="},
    {" 3 : 0 ", "4'b0001", "bus=4'b0001 D_0=1 D_1=0 D_2=0 D_3=0"},
    {"", "99999999999'b1", "bus=99999999999'b1 D_0=0 D_1=0 D_2=0 D_3=0"},
};

// The bus keeps the literal itself only when the range is absent or exactly covers it: 3:2 sets
// two bits and leaves the bus value empty. Bits beyond the digits get 0, as in 4'h3, while bits
// outside the range stay unwritten.
INSTANTIATE_TEST_SUITE_P(Table, SetValueForPin, ::testing::ValuesIn(kValueCases));

// A decimal literal of any length is read from the digits the bus's bits
// depend on (a long one used to take minutes).
TEST(SetValueForPin, LongDecimalLiterals)
{
    // The first literal has 300000 digits and the second 31, both too long for a 64-bit integer.
    for (const QString& value : {QStringLiteral("300001'd") + QString(300000, QLatin1Char('7')),
                                 QStringLiteral("8'd1267650600228229401496703205377")}) {
        BusCell b;
        CellLibraryLoader::setValueForPin(b.bus, QString(), value);
        EXPECT_EQ(b.bus->value, value);
        // Only checks that each bit was written with a binary digit, not which one.
        for (const CellPin* bit : b.bus->usedPins)
            EXPECT_TRUE(bit->value == QLatin1String("0") || bit->value == QLatin1String("1"));
    }
}

TEST(SetValueForPin, PlainPinsAndBitsNamedWithBrackets)
{
    CellPin pin(QStringLiteral("A"), DIRECTION_INPUT);
    CellLibraryLoader::setValueForPin(&pin, QString(), QStringLiteral("1"));
    EXPECT_EQ(pin.value, QStringLiteral("1"));
    // A plain pin takes a value only without a range, so the 1 from before must remain.
    CellLibraryLoader::setValueForPin(&pin, QStringLiteral("0"), QStringLiteral("0"));
    EXPECT_EQ(pin.value, QStringLiteral("1"));
    // There is nothing to compare here; the call just has to return.
    CellLibraryLoader::setValueForPin(nullptr, QString(), QStringLiteral("1"));

    BusCell brackets(4, "D[%1]");
    CellLibraryLoader::setValueForPin(brackets.bus, QString(), QStringLiteral("4'b1010"));
    // The bus takes the literal, but bits named with brackets are not filled in.
    EXPECT_EQ(brackets.state(), QStringLiteral("bus=4'b1010 D[0]= D[1]= D[2]= D[3]="));
}

// With a binary literal of the bus's width, the rule is Verilog's for a
// wire declared with the range as written ([0:3] without a range): those
// cases are checked against Icarus Verilog.
TEST(SetValueForPin, AgreesWithIcarusVerilog)
{
    const QString iverilog = QStandardPaths::findExecutable(QStringLiteral("iverilog"));
    const QString vvp = QStandardPaths::findExecutable(QStringLiteral("vvp"));
    // A missing simulator fails the test instead of skipping it.
    ASSERT_FALSE(iverilog.isEmpty() || vvp.isEmpty()) << "iverilog and vvp are needed";

    QString body;
    QStringList expected;
    int n = 0;
    for (const ValueCase& c : kValueCases) {
        const QString value = QString::fromUtf8(c.value);
        // Spaces are removed so that the row " 3 : 0 " counts as 3:0 and is compared as well.
        const QString range = QString::fromUtf8(c.range).simplified().remove(QLatin1Char(' '));
        static const QRegularExpression fullBinary(QStringLiteral("^4'b[01]{4}$"));
        if (!fullBinary.match(value).hasMatch()
            || !(range.isEmpty() || range == QLatin1String("3:0") || range == QLatin1String("0:3")))
            continue;
        const QString declared = range.isEmpty() ? QStringLiteral("0:3") : range;
        // The first arg call replaces %1 everywhere, which leaves %2 and %3 for the range and the
        // value.
        body += QStringLiteral("  wire [%2] w%1;\n  assign w%1 = %3;\n").arg(n).arg(declared, value);
        // The bits are printed by index from 0 to 3, the order of usedPins. The delay of one time
        // unit lets the assignments settle first.
        body += QStringLiteral("  initial #1 $display(\"%b %b %b %b\", w%1[0], w%1[1], w%1[2], w%1[3]);\n").arg(n);

        BusCell b;
        CellLibraryLoader::setValueForPin(b.bus, QString::fromUtf8(c.range), value);
        QStringList bits;
        for (const CellPin* bit : b.bus->usedPins)
            bits << (bit->value.isEmpty() ? QStringLiteral("z") : bit->value);
        expected << bits.join(QLatin1Char(' '));
        ++n;
    }
    // Six rows pass the filter at present; this keeps the test from succeeding with little or
    // nothing to compare.
    ASSERT_GE(n, 5);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile source(dir.filePath(QStringLiteral("bits.v")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(QStringLiteral("module bits;\n%1endmodule\n").arg(body).toUtf8());
    // Closing writes out the buffered text before the compiler opens the file.
    source.close();

    QProcess compile;
    compile.start(iverilog, {QStringLiteral("-o"), dir.filePath(QStringLiteral("bits.vvp")), source.fileName()});
    ASSERT_TRUE(compile.waitForFinished(60000));
    ASSERT_EQ(compile.exitCode(), 0) << compile.readAllStandardError().toStdString();
    QProcess run;
    run.start(vvp, {dir.filePath(QStringLiteral("bits.vvp"))});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Results are matched by position, so the counts must agree before the loop indexes both
    // lists.
    ASSERT_EQ(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines.at(i).trimmed().toStdString(), expected.at(i).toStdString()) << "case " << i;
}

} // namespace
