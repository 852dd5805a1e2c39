// Time to parse the large cell libraries that come with yosys (each should
// take well under a second) and a generated file with many defines.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "hdl/HDLFileData.h"
#include "hdl/HdlParser.h"
#include "hdl/HdlParserFactory.h"

namespace {

// Despite the name, the file is parsed once per iteration, each time with a new index, parser and
// record, so no iteration profits from the one before. A missing source skips the benchmark before
// the loop starts.
void parseOnce(benchmark::State& state, const QString& path)
{
    if (!QFile::exists(path)) {
        state.SkipWithError("source not installed");
        return;
    }
    for (auto _ : state) {
        HdlParser::ModulesHash index;
        std::unique_ptr<HdlParser> parser = HdlParserFactory::getFactory(path);
        // The caller owns the returned record, and the unique_ptr deletes it at the end of the
        // iteration.
        std::unique_ptr<HDLFileData> record(parser->parseFile(index, nullptr));
        benchmark::DoNotOptimize(record->modules.size());
        // This needs both the index and the record, so it runs before either goes out of scope. It
        // is inside the loop, so its cost is part of the measured time.
        HdlParser::releaseUnits(index, record.get());
    }
}

void BM_ParseSimlib(benchmark::State& state)
{
    parseOnce(state, QStringLiteral("/usr/share/yosys/simlib.v"));
}
BENCHMARK(BM_ParseSimlib)->Unit(benchmark::kMillisecond);

void BM_ParseIce40CellsSim(benchmark::State& state)
{
    parseOnce(state, QStringLiteral("/usr/share/yosys/ice40/cells_sim.v"));
}
BENCHMARK(BM_ParseIce40CellsSim)->Unit(benchmark::kMillisecond);

void BM_ParseXilinxCellsSim(benchmark::State& state)
{
    parseOnce(state, QStringLiteral("/usr/share/yosys/xilinx/cells_sim.v"));
}
BENCHMARK(BM_ParseXilinxCellsSim)->Unit(benchmark::kMillisecond);

void BM_ParseManyDefines(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/defines.v");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // One arg() call fills both %1 marks, so i = 7 writes "`define D7 7".
    for (int i = 0; i < state.range(0); ++i)
        file.write(QStringLiteral("`define D%1 %1\n").arg(i).toUtf8());
    // A tenth as many modules as defines, so each D they name exists: 2000 defines give m0 to
    // m199, and m7 takes P from D7 and has the port [D7:0].
    for (int i = 0; i < state.range(0) / 10; ++i)
        file.write(QStringLiteral("module m%1 #(parameter P = D%1) (input [D%1:0] a); endmodule\n").arg(i).toUtf8());
    file.close();
    parseOnce(state, path);
}
BENCHMARK(BM_ParseManyDefines)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
