// Free-text tool options cut into arguments (splitCallString): no argument
// is empty, only a quoted one holds a blank or a quote, the arguments joined
// give back the text without its blanks outside quotes, and the display form
// is the program form with the quotes taken off.
#include "FuzzSupport.h"
#include "foundation/utils.h"

#include <QString>

#include <algorithm>

namespace {

QString withoutBlanksOutsideQuotes(const QString& text)
{
    QString kept;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && c.isSpace()) {
            continue;
        }
        kept += c;
    }
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::enterScratch(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QStringList args = splitCallString(text, false);
    QStringList shown;
    for (const QString& arg : args) {
        if (arg.isEmpty())
            std::abort();
        const bool quoted = arg.startsWith(QLatin1Char('"'));
        if (!quoted && (arg.contains(QLatin1Char('"')) || std::any_of(arg.begin(), arg.end(), [](QChar c) { return c.isSpace(); })))
            std::abort();
        const QString bare = quoted ? arg.mid(1, arg.size() > 1 && arg.endsWith(QLatin1Char('"')) ? arg.size() - 2 : -1) : arg;
        if (!bare.isEmpty())
            shown << bare;
    }
    if (withoutBlanksOutsideQuotes(args.join(QString())) != withoutBlanksOutsideQuotes(text))
        std::abort();
    if (splitCallString(text, true) != shown)
        std::abort();
    return 0;
}
