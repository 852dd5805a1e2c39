// Per-user files: the first byte picks the user settings, the history in
// JSON or the older line-based history; the rest is the file.
#include <QDir>

#include "CoreFuzzSupport.h"
#include "programdata/HistoryData.h"
#include "programdata/UserData.h"

namespace {

std::unique_ptr<ProgramData> model;
QString folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv);
    model = fuzz::demoModel();
    model->initResources();
    folder = QString::fromStdString(fuzz::scratchPath("user"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Unreadable histories are moved aside: start from an empty folder.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    static const char* const names[] = {"user_settings.cfg", "history.json", "history.hst"};
    const unsigned kind = data[0] % 3;
    const QString path = folder + QLatin1Char('/') + QLatin1String(names[kind]);
    fuzz::writeFile(path.toStdString(), std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    try {
        if (kind == 0) {
            UserData settings(path, model.get());
        } else {
            HistoryData history(model.get(), path);
            history.save();
        }
    } catch (const fuzz::FatalStop&) {
    }
    return 0;
}
