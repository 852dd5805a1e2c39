// Configuration expressions and references against the demo installation
// with the demo project open: the first byte picks evaluateConfigString,
// calculateValue or getValue, the rest is the text.
#include "CoreFuzzSupport.h"
#include "programdata/ConfigExpressions.h"
#include "project/ProjectData.h"

namespace {

std::unique_ptr<ProgramData> model;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv, [] {
        model = fuzz::demoModel();
        ProjectData::install(model.get());
        // Project, chip and option references need an open project.
        if (ProjectData::of(model.get())->load(fuzz::demoProjectCopy(QStringLiteral("project"))) != 0)
            std::abort();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::TclRun run(fuzz::coreInterp());
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, static_cast<int>(size - 1));
    try {
        switch (data[0] % 3) {
        case 0:
            model->expressions().evaluateConfigString(text);
            break;
        case 1: {
            bool error = false;
            model->expressions().calculateValue(text, &error);
            break;
        }
        default:
            model->expressions().getValue(text);
            break;
        }
    } catch (const fuzz::FatalStop&) {
    }
    return 0;
}
