// The installation configuration reader on a small installation tree. The
// input holds files separated by lines "----"; a part whose first line is
// "== NAME" is written under configs/NAME (letters, digits, "_", "-", "."
// and "/" only, no ".."), other parts as configs/config.ini (the first) or
// configs/partN.ini. The reader starts at configs/config.ini; then a few
// expressions are evaluated against what it read.
#include <QDir>
#include <QRegularExpression>

#include "CoreFuzzSupport.h"
#include "programdata/ConfigExpressions.h"

namespace {

QString root;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv);
    root = QString::fromStdString(fuzz::scratchPath("config"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> parts = fuzz::splitParts(input, "----");
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/bin"));
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_./-]{1,64}$"));
    for (std::size_t i = 0; i < parts.size() && i < 16; ++i) {
        std::string text = parts[i];
        QString name = i == 0 ? QStringLiteral("config.ini") : QStringLiteral("part%1.ini").arg(i);
        if (text.rfind("== ", 0) == 0) {
            const std::size_t end = text.find('\n');
            const QString wanted = QString::fromStdString(text.substr(3, end == std::string::npos ? end : end - 3));
            text = end == std::string::npos ? std::string() : text.substr(end + 1);
            if (safeName.match(wanted).hasMatch() && !wanted.contains(QStringLiteral("..")) && !wanted.startsWith('/'))
                name = wanted;
        }
        const QString path = root + QStringLiteral("/configs/") + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        fuzz::writeFile(path.toStdString(), text);
    }
    const fuzz::TclRun run(fuzz::coreInterp());
    try {
        ProgramData model(root + QStringLiteral("/bin"));
        // The model registers the cell-library commands (for this input).
        fuzz::boundProductCommands(fuzz::coreInterp(), fuzz::registeredCommands());
        model.readConfiguration(root + QStringLiteral("/configs/config.ini"));
        for (const char* expression : {"$bin + '/x'", "$root", "$tool(gtkwave).root_dir", "$TOP_LIB"})
            model.expressions().evaluateConfigString(QString::fromLatin1(expression));
    } catch (const fuzz::FatalStop&) {
    }
    return 0;
}
