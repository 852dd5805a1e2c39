// A syntax checker's output as the checker runner takes it apart: the first
// byte sets whether a message without a kind word is an error; the rest is
// one delivery of output, cut at every CR and LF. Every record names an
// existing file of the project folder or of the program folder (which hold
// the files the seeds' messages name), under its own name; every message
// line's text is a piece of the line.
#include "CoreFuzzSupport.h"
#include "flow/Linter.h"
#include "project/ProjectData.h"

#include <QDir>
#include <QRegularExpression>

namespace {

std::unique_ptr<ProgramData> model;
Linter* linter = nullptr;

void located(const LinterMessage& msg)
{
    if (msg.path.isEmpty() != msg.file.isEmpty())
        std::abort();
    if (!msg.path.isEmpty() && (!QFileInfo(msg.path).isFile() || QFileInfo(msg.path).fileName() != msg.file))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv, [] {
        model = fuzz::demoModel();
        ProjectData::install(model.get());
        const QString folder = QString::fromStdString(fuzz::scratchPath("project"));
        ProjectData::of(model.get())->workingDirectory = folder;
        for (const QString& file : {folder + "/top.v", folder + "/bad.v", folder + "/bad.vhd", folder + "/a.sv",
                                    folder + "/src/cnt.v", folder + "/my file.v", model->getAppDir() + "/lib.v"}) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            fuzz::writeFile(file.toStdString(), "module m; endmodule\n");
        }
        // Never started: the harness reads no checker's output but its input.
        linter = new Linter(model.get(), QStringLiteral("iVerilog"), {Verilog}, QStringLiteral("/nonexistent"),
                            QStringLiteral("%FILES%"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::TclRun run(fuzz::coreInterp());
    if (size < 1)
        return 0;
    linter->defaultToErrorMessage(data[0] & 1);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    static const QRegularExpression lineEnds(QStringLiteral("[\\n\\r]"));
    const QStringList lines = text.split(lineEnds, Qt::SkipEmptyParts);
    const QList<LinterMessage> records = linter->parseLines(lines);
    if (records.size() > lines.size())
        std::abort();
    for (const LinterMessage& record : records) {
        located(record);
        if (record.file.isEmpty())
            std::abort();
    }
    for (const QString& line : lines) {
        const LinterMessage msg = linter->parseMessage(line);
        located(msg);
        if (!line.contains(msg.message))
            std::abort();
    }
    return 0;
}
