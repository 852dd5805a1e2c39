// GHDL's Verilog output as the flow gathers it (VhdlTranslation): the
// outputs of several GHDL runs, separated by lines "----", each cleaned of
// the modules an earlier run wrote. What comes out of a run is its text
// with pieces cut out; the names written are names of the run's modules,
// each once; a cleaned text cleans to itself, and cleaning it again with
// the names written leaves no module.
#include "FuzzSupport.h"
#include "flow/VhdlTranslation.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdlib>

namespace {

// The names at "module" line starts, in order.
QStringList moduleNames(const QString& text)
{
    static const QRegularExpression start(QStringLiteral("^module\\s+(\\S+)"), QRegularExpression::MultilineOption);
    QStringList names;
    for (QRegularExpressionMatchIterator it = start.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// Whether `part` is `whole` with pieces cut out.
bool cutFrom(const QString& part, const QString& whole)
{
    int at = 0;
    for (const QChar c : part) {
        at = whole.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::enterScratch(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts =
        fuzz::splitParts(std::string(reinterpret_cast<const char*>(data), size), "----");
    QStringList written;
    for (const std::string& part : parts) {
        const QString text = QString::fromStdString(part);
        const int before = written.size();
        const QString cleaned = VhdlTranslation::withoutRepeatedModules(text, &written);
        if (!cutFrom(cleaned, text))
            std::abort();
        const QStringList names = moduleNames(text);
        for (int i = before; i < written.size(); ++i)
            if (!names.contains(written.at(i)) || written.indexOf(written.at(i)) != i)
                std::abort();
        QStringList fresh;
        if (VhdlTranslation::withoutRepeatedModules(cleaned, &fresh) != cleaned)
            std::abort();
        QStringList all = written;
        if (!moduleNames(VhdlTranslation::withoutRepeatedModules(cleaned, &all)).isEmpty() || all != written)
            std::abort();
    }
    return 0;
}
