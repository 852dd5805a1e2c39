#pragma once
// Simulates a synthesized netlist of the demo design (demo/project) with
// iverilog: after a reset, 20 counting cycles, "odd" against the parity of
// "count" (data/demo_top_tb.v). The models are the netlist's cell models.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace demo_netlist {

// "checked 20 cycles, 0 wrong" when the netlist behaves; otherwise what
// went wrong.
inline QString simulate(const QString& netlist, const QStringList& models)
{
    QTemporaryDir dir;
    const QString sim = dir.filePath("sim");
    QProcess compile;
    compile.setProcessChannelMode(QProcess::MergedChannels);
    compile.start("iverilog", QStringList{"-g2012", "-o", sim, sourcePath("/tests/support/data/demo_top_tb.v"),
                                          netlist} + models);
    if (!compile.waitForFinished(60000) || compile.exitCode() != 0)
        return "iverilog: " + QString::fromUtf8(compile.readAll());
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start("vvp", {"-n", sim});
    if (!run.waitForFinished(60000))
        return "vvp did not finish";
    const QStringList lines = QString::fromUtf8(run.readAll()).split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines)
        if (line.startsWith("checked "))
            return line;
    return "vvp: " + lines.join('\n');
}

// yosys's own models of its internal cells ($lut, flip-flops).
inline QStringList yosysModels()
{
    return {"/usr/share/yosys/simcells.v", "/usr/share/yosys/simlib.v"};
}

inline QStringList k1Models()
{
    return {sourcePath("/tests/support/data/k1_le_models.v")};
}

} // namespace demo_netlist
