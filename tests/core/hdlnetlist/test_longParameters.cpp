// Long parameter chains and an expression too deep to put in.
#include "QtPrinters.h"
#include "SmallStack.h"

#include "NetlistFixture.h"

#include <algorithm>
#include <ctime>

// 20,000 chained parameters (each named by the next), as a Verilog parameter
// list, localparams and VHDL package constants: the last one sizes a port.
// Putting every parameter into every text took 3 s at this length (86 s at
// 100,000; bench/hdlnetlist has the figures).
TEST_F(NetlistTest, ParameterChainsSizeTheirPorts)
{
    const int length = 20000;
    QByteArray list = "module top #(parameter P0 = 3";
    QByteArray locals = "module top (a, y);\n localparam L0 = 3;\n";
    QByteArray package = "package p is\n constant C0 : integer := 3;\n";
    for (int i = 1; i < length; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray before = QByteArray::number(i - 1);
        list += ", P" + n + " = P" + before;
        locals += " localparam L" + n + " = L" + before + ";\n";
        package += " constant C" + n + " : integer := C" + before + ";\n";
    }
    const QByteArray last = QByteArray::number(length - 1);
    list += ") (input [P" + last + ":0] a, output y);\n assign y = a[0];\nendmodule\n";
    locals += " input [L" + last + ":0] a;\n output y;\n assign y = a[0];\nendmodule\n";
    package += "end package;\nlibrary ieee; use ieee.std_logic_1164.all; use work.p.all;\n"
               "entity top is port (a : in std_logic_vector(C" + last + " downto 0); y : out std_logic); end entity;\n"
               "architecture rtl of top is begin y <= a(0); end architecture;\n";
    const QPair<const char*, QByteArray> cases[] = {{"list.v", list}, {"locals.v", locals}, {"package.vhd", package}};
    for (const auto& [name, text] : cases) {
        auto reader = read({write(QString::fromLatin1(name), text)}, QStringLiteral("top"));
        ASSERT_TRUE(reader->top) << name;
        EXPECT_EQ(reader->top->inputs.size(), 4) << name << ": " << messages(*reader).join('\n').toStdString();
    }
}

namespace {

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// "localparam P1 = P0 + 1;" and so on, `length` of them; the last one less
// the count sizes the port (4 bits when every sum came out right).
QByteArray sumChain(int length)
{
    QByteArray text = "module top (a, y);\n localparam P0 = 3;\n";
    for (int i = 1; i < length; ++i)
        text += " localparam P" + QByteArray::number(i) + " = P" + QByteArray::number(i - 1) + " + 1;\n";
    const QByteArray last = QByteArray::number(length - 1);
    return text + " input [P" + last + " - " + last + ":0] a;\n output y;\n assign y = a[0];\nendmodule\n";
}

} // namespace

// A chain of sums: each value is kept as its number, where its text grew by
// the expression at every step (10,000 took 4.6 s, 100,000 170 s, and then
// no longer sized the port). Sixteen times the chain takes about sixteen
// times the work, far below the 256 times of a text that grows.
TEST_F(NetlistTest, ChainOfSumsIsReadInLinearTime)
{
    auto readTime = [this](int length) {
        const QString path = write(QStringLiteral("sums%1.v").arg(length), sumChain(length));
        double best = 0;
        for (int run = 0; run < 2; ++run) {
            const double start = threadCpuSeconds();
            auto reader = read({path}, QStringLiteral("top"));
            const double seconds = threadCpuSeconds() - start;
            best = run == 0 ? seconds : std::min(best, seconds);
            EXPECT_TRUE(reader->top && reader->top->inputs.size() == 4)
                << length << ": " << messages(*reader).join('\n').toStdString();
        }
        return best;
    };
    const double small = readTime(500);
    const double large = readTime(8000);
    EXPECT_LT(large, 60 * small) << "500 sums: " << small << " s, 8,000: " << large << " s of CPU";
}

// A parameter 100,000 levels deep is too long to put into the bound that
// names it: the warning says so instead of only that it cannot be evaluated.
// The same expression written in the bound itself is evaluated. (A sized
// literal keeps the expression as written; one of plain numbers alone is
// kept as its number and sizes the port.)
TEST_F(NetlistTest, TooDeepParameterIsNamedAsSuch)
{
    const int depth = 100000;
    const QByteArray deep = QByteArray(depth, '(') + "4'd8" + QByteArray(depth, ')');
    const QByteArray numbers = QByteArray(depth, '(') + '8' + QByteArray(depth, ')');
    const QString named = write(QStringLiteral("named.v"), "module top #(parameter W = " + deep
                                                               + ") (input [W-1:0] a, output y);\n assign y = a[0];\nendmodule\n");
    const QString folded = write(QStringLiteral("folded.v"), "module top #(parameter W = " + numbers
                                                                 + ") (input [W-1:0] a, output y);\n assign y = a[0];\nendmodule\n");
    const QString direct = write(QStringLiteral("direct.v"), "module top (input [" + deep
                                                                 + "-1:0] a, output y);\n assign y = a[0];\nendmodule\n");
    std::unique_ptr<HdlCircuitReader> reader;
    onSmallStack([&] { reader = read({named}, QStringLiteral("top")); });
    ASSERT_TRUE(reader && reader->top);
    EXPECT_EQ(messages(*reader),
              QStringList{QStringLiteral("1 named.v: Module 'top': Port 'a': The bound 'W-1' cannot be evaluated: its "
                                         "parameters make an expression nested too deep or too long (more than 65536 "
                                         "characters); the port has no bits.")});
    onSmallStack([&] { reader = read({direct}, QStringLiteral("top")); });
    ASSERT_TRUE(reader && reader->top);
    EXPECT_EQ(reader->top->inputs.size(), 8);
    onSmallStack([&] { reader = read({folded}, QStringLiteral("top")); });
    ASSERT_TRUE(reader && reader->top);
    EXPECT_EQ(reader->top->inputs.size(), 8) << messages(*reader).join('\n').toStdString();
}

// Only the module whose parameters made the bound too long says so: another
// module's bound of the same text, which names no parameter of its own, only
// cannot be evaluated.
TEST_F(NetlistTest, TooDeepParameterIsNamedInItsModuleOnly)
{
    const int depth = 100000;
    const QByteArray deep = QByteArray(depth, '(') + "4'd8" + QByteArray(depth, ')');
    const QString file = write(QStringLiteral("ov.v"),
                               "module top (input [7:0] a, input [1:0] b, output y, output z);\n"
                               " sub1 u1 (.a(a), .y(y));\n sub2 u2 (.a(b), .y(z));\nendmodule\n"
                               "module sub1 #(parameter W = " + deep + ") (input [W-1:0] a, output y);\n"
                               " assign y = a[0];\nendmodule\n"
                               "module sub2 #(parameter V = 2) (input [W-1:0] a, output y);\n assign y = a[0];\nendmodule\n");
    std::unique_ptr<HdlCircuitReader> reader;
    onSmallStack([&] { reader = read({file}, QStringLiteral("top")); });
    ASSERT_TRUE(reader && reader->top);
    const QStringList all = messages(*reader);
    const QStringList sub1 = all.filter(QStringLiteral("Module 'sub1': Port 'a'"));
    const QStringList sub2 = all.filter(QStringLiteral("Module 'sub2': Port 'a'"));
    ASSERT_FALSE(sub1.isEmpty()) << all.join('\n').toStdString();
    ASSERT_FALSE(sub2.isEmpty()) << all.join('\n').toStdString();
    for (const QString& message : sub1)
        EXPECT_TRUE(message.contains(QStringLiteral("nested too deep or too long"))) << message.toStdString();
    for (const QString& message : sub2)
        EXPECT_TRUE(message.endsWith(QStringLiteral("Port 'a': The bound 'W-1' cannot be evaluated; the port has no bits.")))
            << message.toStdString();
}
