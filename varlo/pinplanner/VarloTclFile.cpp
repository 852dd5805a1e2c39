/*
 * Builds the comment block that heads a Tcl file and writes a finished text to disk in one step.
 * The two functions are independent: a caller joins the header and its own commands into one
 * string and passes that on.
 */
#include "VarloTclFile.h"

#include "version.h"

#include <QSaveFile>
#include <QStringList>

namespace varlotclfile {

QString header(int fileType, const QString& circuitName, const QDateTime& when)
{
    static const char* const kinds[] = {"", "Placement file", "IP file", "Inout file", "Macro file"};
    const QString kind = fileType >= 1 && fileType <= 4 ? QString::fromLatin1(kinds[fileType]) : QString();
    const QString rule(60, QLatin1Char('#'));
    // Padding counts the two characters of "%1", so a filled line can pass 60: with "IP file" it
    // has 60 - 2 + 7 = 65.
    auto line = [](const char* text) { return QString::fromLatin1(text).leftJustified(60); };
    const QStringList lines = {
        rule,
        line("###"),
        line("###   Generated     Varlo v%1").arg(QStringLiteral(VARLO_VERSION)),
        line("###   Date/Time     %1 / %2")
            .arg(when.toString(QStringLiteral("dd.MM.yyyy")), when.toString(QStringLiteral("HH:mm:ss"))),
        line("###"),
        rule,
        line("###"),
        line("###   File type     %1").arg(kind),
        line("###   Circuit       %1").arg(circuitName),
        line("###"),
        rule,
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool writeAtomically(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The size check needs the encoded bytes, as UTF-8 can take more bytes than the string has
    // characters.
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size())
        return false;
    // Leaving before this call discards the temporary file and keeps the target.
    return file.commit();
}

} // namespace varlotclfile
