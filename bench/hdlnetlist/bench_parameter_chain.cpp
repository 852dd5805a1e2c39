// The HDL netlist reader (the pin planner's) on N chained parameters, each
// named by the next (1,000, 10,000, 100,000): a Verilog parameter list
// "parameter P0 = 3, P1 = P0, ...", localparams "localparam L1 = L0;" in a
// module body, VHDL package constants "constant C1 : integer := C0;", and
// localparams that each add to the one before, "localparam P1 = P0 + 1;"
// (10,000 and 100,000; its last one less the count sizes the port, so the
// port's width tells whether the sum came out right: the counter
// port_bits, 4 when right). The last one sizes a port. Each iteration reads the file with a reader of
// its own. Counters: the parameters and the time per parameter, which must
// stay flat.
//   bench_parameter_chain [benchmark options]

#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "hdlnetlist/HdlCircuit.h"
#include "hdlnetlist/HdlCircuitReader.h"
#include "hdlnetlist/NetlistModule.h"
#include "programdata/ProgramData.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

enum Kind { List, Locals, Package, Sums };

QString writeChain(const QString& folder, Kind kind, int length)
{
    const QString path = QStringLiteral("%1/chain%2_%3.%4").arg(folder).arg(int(kind)).arg(length).arg(kind == Package ? "vhd" : "v");
    if (QFile::exists(path))
        return path;
    QByteArray text;
    const QByteArray last = QByteArray::number(length - 1);
    if (kind == List) {
        text = "module top #(parameter P0 = 3";
        for (int i = 1; i < length; ++i)
            text += ", P" + QByteArray::number(i) + " = P" + QByteArray::number(i - 1);
        text += ") (input [P" + last + ":0] a, output y);\n assign y = a[0];\nendmodule\n";
    } else if (kind == Locals) {
        text = "module top (a, y);\n localparam L0 = 3;\n";
        for (int i = 1; i < length; ++i)
            text += " localparam L" + QByteArray::number(i) + " = L" + QByteArray::number(i - 1) + ";\n";
        text += " input [L" + last + ":0] a;\n output y;\n assign y = a[0];\nendmodule\n";
    } else if (kind == Sums) {
        text = "module top (a, y);\n localparam P0 = 3;\n";
        for (int i = 1; i < length; ++i)
            text += " localparam P" + QByteArray::number(i) + " = P" + QByteArray::number(i - 1) + " + 1;\n";
        text += " input [P" + last + " - " + last + ":0] a;\n output y;\n assign y = a[0];\nendmodule\n";
    } else {
        text = "package p is\n constant C0 : integer := 3;\n";
        for (int i = 1; i < length; ++i)
            text += " constant C" + QByteArray::number(i) + " : integer := C" + QByteArray::number(i - 1) + ";\n";
        text += "end package;\nlibrary ieee; use ieee.std_logic_1164.all; use work.p.all;\n"
                "entity top is port (a : in std_logic_vector(C" + last + " downto 0); y : out std_logic); end entity;\n"
                "architecture rtl of top is begin y <= a(0); end architecture;\n";
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(text);
    return path;
}

void readChain(benchmark::State& state, Kind kind)
{
    static QTemporaryDir dir;
    static ProgramData data(QStringLiteral("/nowhere/bin"));
    const int length = int(state.range(0));
    const QString path = writeChain(dir.path(), kind, length);
    qint64 elapsed = 0;
    int bits = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        HdlCircuitReader reader(nullptr, {}, &data);
        reader.read({path}, QStringLiteral("top"));
        elapsed += timer.nsecsElapsed();
        bits = reader.top ? reader.top->inputs.size() : -1;
        if (bits != 4 && kind != Sums)
            state.SkipWithError("the chain does not size the port");
    }
    if (kind == Sums)
        state.counters["port_bits"] = bits;
    state.counters["parameters"] = length;
    state.counters["us_per_parameter"] = double(elapsed) / 1000.0 / double(state.iterations()) / double(length);
}

void BM_ParameterList(benchmark::State& state) { readChain(state, List); }
void BM_Localparams(benchmark::State& state) { readChain(state, Locals); }
void BM_PackageConstants(benchmark::State& state) { readChain(state, Package); }
void BM_LocalparamSums(benchmark::State& state) { readChain(state, Sums); }

BENCHMARK(BM_ParameterList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Localparams)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PackageConstants)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LocalparamSums)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchMain(argc, argv);
}
