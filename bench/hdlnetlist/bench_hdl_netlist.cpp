// Time to read a flattened netlist as yosys writes it (attributes, escaped
// cell names) with 25,000 to 100,000 cell instances, half of them library
// macro cells, and the time yosys takes to read the 100,000-cell file
// ("read_verilog" only). Linear growth: the 100k read takes about four times
// the 25k read.
//   bench_hdl_netlist [--write FILE CELLS] [benchmark options]

#include <benchmark/benchmark.h>

#include "config/KelProjectChip.h"
#include "hdlnetlist/HdlCircuit.h"
#include "hdlnetlist/HdlCircuitReader.h"
#include "hdlnetlist/NetlistModule.h"
#include "placement/InstanceLibData.h"
#include "programdata/ProgramData.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstring>
#include <memory>

namespace {

// Writes one long chain in which each cell takes the output of the cell before it. The count must
// be at least 64, because the output port is driven by the last 64 bits of n.
void writeNetlist(const QString& path, int cells)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&file);
    out << "(* top =  1  *)\n(* src = \"gen.v:1.1-9.10\" *)\nmodule top(clk, in, out);\n";
    out << "  (* src = \"gen.v:2.9-2.12\" *)\n  input clk;\n  wire clk;\n";
    out << "  (* src = \"gen.v:3.16-3.18\" *)\n  input [63:0] in;\n  wire [63:0] in;\n";
    out << "  (* src = \"gen.v:4.17-4.20\" *)\n  output [63:0] out;\n  wire [63:0] out;\n";
    out << "  wire [" << cells - 1 << ":0] n;\n";
    for (int i = 0; i < cells; ++i) {
        // Cell 0 has no predecessor and starts the chain from in[0]; cell 5 reads n[4].
        const QString prev = i == 0 ? QStringLiteral("in[0]") : QStringLiteral("n[%1]").arg(i - 1);
        out << "  (* src = \"gen.v:" << (i + 5) << ".3-" << (i + 5) << ".40\" *)\n";
        // Even cells are gates and odd ones flip-flops, so an even count splits exactly in half.
        // An escaped Verilog name runs up to the next white space, so the blanks after the cell
        // type are needed.
        if (i % 2 == 0)
            out << "  \\$_AND_  _" << i << "_ (\n    .A(" << prev << "),\n    .B(in[" << (i % 64) << "]),\n    .Y(n["
                << i << "])\n  );\n";
        else
            out << "  \\$_DFF_P_  _" << i << "_ (\n    .C(clk),\n    .D(" << prev << "),\n    .Q(n[" << i
                << "])\n  );\n";
    }
    // For 25000 cells this is n[24999:24936], as wide as the 64-bit port.
    out << "  assign out = n[" << cells - 1 << ":" << cells - 64 << "];\nendmodule\n";
}

// Holds what the benchmarks share: the generated files, and the chip, library and program data
// that each reader is given by pointer or reference. It owns the library entries and deletes them.
struct Fixture {
    QTemporaryDir dir;
    ProgramData data{QStringLiteral("/nowhere/bin")};
    KelProjectChip chip;
    QList<InstanceLibData*> library;

    Fixture()
    {
        // The chip lists the same type name, GATE, that the library entry below has as its
        // destCellType.
        chip.chip_another_types = QStringList{QStringLiteral("GATE")};
        auto* dff = new InstanceLibData();
        // The name has no backslash, although the netlist writes the cell as \$_DFF_P_: in Verilog
        // the backslash only introduces an escaped name. $_AND_ gets no entry, so just the
        // flip-flops are library macros.
        dff->name = QStringLiteral("$_DFF_P_");
        dff->destCellType = QStringLiteral("GATE");
        dff->dataType = CELL_MACRO;
        library << dff;
    }
    ~Fixture() { qDeleteAll(library); }

    QString file(int cells)
    {
        // The cell count is part of the file name, so each size is written once and both
        // benchmarks read the same 100,000-cell file.
        const QString path = dir.filePath(QStringLiteral("netlist%1.v").arg(cells));
        if (!QFile::exists(path))
            writeNetlist(path, cells);
        return path;
    }
};

Fixture& fixture()
{
    // Built on first use, after main has made the QCoreApplication, and held by pointer so that no
    // destructor runs at exit when the application is already gone.
    static Fixture* f = new Fixture();
    return *f;
}

void BM_ReadNetlist(benchmark::State& state)
{
    const QString path = fixture().file(int(state.range(0)));
    for (auto _ : state) {
        HdlCircuitReader reader(&fixture().chip, fixture().library, &fixture().data);
        reader.read({path}, QString());
        std::unique_ptr<HdlCircuit> circuit = reader.takeCircuit();
        // Guards against timing a read that went wrong: 25000 cells must give 12500 macro blocks,
        // the odd half of the chain.
        if (!circuit->top || circuit->top->macroBlocks.size() != state.range(0) / 2)
            state.SkipWithError("netlist not read");
    }
    // Gives Complexity() the cell count of each run, from which it fits the growth over the three
    // sizes.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadNetlist)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_YosysReadVerilog(benchmark::State& state)
{
    const QString yosys = QStandardPaths::findExecutable(QStringLiteral("yosys"));
    if (yosys.isEmpty()) {
        state.SkipWithError("yosys not installed");
        return;
    }
    const QString path = fixture().file(int(state.range(0)));
    for (auto _ : state) {
        QProcess process;
        // A new process runs each time, so the figure includes starting and ending yosys as well
        // as the read.
        process.start(yosys, {QStringLiteral("-q"), QStringLiteral("-p"), QStringLiteral("read_verilog %1").arg(path)});
        // -1 waits without a limit; the default would give up after 30 seconds.
        process.waitForFinished(-1);
    }
}
BENCHMARK(BM_YosysReadVerilog)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Handled before benchmark::Initialize, since --write is not one of the library's options. The
    // four arguments are the program, --write, the file and the cell count.
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
        writeNetlist(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
