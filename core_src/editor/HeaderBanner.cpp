/*
 * Produces the text that opens a new source file: a comment banner and, for the hardware
 * languages, an empty module or entity. Both functions fill fixed layouts from their arguments and
 * return an empty result for a file type they do not handle.
 */
#include "HeaderBanner.h"

#include "version.h"

namespace {
const int kBannerWidth = 59;

QString padded(const char* line)
{
    return QString::fromLatin1(line).leftJustified(kBannerWidth, QLatin1Char(' '));
}
}

QStringList headerBannerLines(FileType syntax, const QDateTime& now)
{
    QString prefix;
    QString language;
    switch (syntax) {
    case Verilog: prefix = "//"; language = "Verilog"; break;
    case SystemVerilog: prefix = "//"; language = "System Verilog"; break;
    case VHDL: prefix = "--"; language = "VHDL"; break;
    case TCL: prefix = "#"; language = "TCL"; break;
    default: return {};
    }
    const QString rule(kBannerWidth, QLatin1Char('#'));
    const QString empty = padded("##");
    const QStringList lines = {
        rule,
        empty,
        padded("##   Created       Terrant v%1").arg(QLatin1String(TERRANT_VERSION)),
        padded("##   Date/Time     %1 / %2")
            .arg(now.date().toString(QStringLiteral("dd.MM.yyyy")), now.time().toString(Qt::TextDate)),
        padded("##   Language      %1").arg(language),
        empty,
        rule,
    };
    QStringList out;
    // The comment prefix comes on top of the 59 columns, so a rule line is 61 characters before
    // its line feed with "//" and 60 with "#".
    for (const QString& line : lines)
        out << prefix + line + QLatin1Char('\n');
    return out;
}

QString codeTemplateText(FileType syntax, const QString& entityName)
{
    const QString name = entityName.isEmpty() ? QStringLiteral("Top") : entityName;
    switch (syntax) {
    case Verilog:
    case SystemVerilog:
        return QStringLiteral("\nmodule %1();\n\n\nendmodule\n").arg(name);
    case VHDL:
        return QStringLiteral("\nentity %1 is\nport ();\n\n\nend %1;\n").arg(name);
    default:
        return QString();
    }
}
