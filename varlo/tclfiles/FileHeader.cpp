#include "FileHeader.h"

#include "version.h"

#include <QStringList>

FileClock systemFileClock()
{
    return [] { return QDateTime::currentDateTime(); };
}

namespace {

QString headerTypeText(int type)
{
    switch (type) {
    case HEADER_PLACEMENT: return QStringLiteral("Placement file");
    case HEADER_IP: return QStringLiteral("IP file");
    case HEADER_INOUT: return QStringLiteral("Inout file");
    case HEADER_MACRO: return QStringLiteral("Macro file");
    default: return QString();
    }
}

// A template padded to 60 characters, then filled: a long value makes the
// line longer rather than being cut.
QString padded(const char* text)
{
    return QString::fromLatin1(text).leftJustified(60, QLatin1Char(' '));
}

// A line break in a value would end the comment and make the rest code.
QString oneLine(QString value)
{
    value.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return value;
}

} // namespace

QString fileHeader(int type, const QString& circuitName, const QDateTime& when)
{
    const QString rule = QString(60, QLatin1Char('#'));
    const QString blank = padded("###");
    const QStringList lines = {
        rule,
        blank,
        padded("###   Generated     Varlo v%1").arg(QStringLiteral(VARLO_VERSION)),
        padded("###   Date/Time     %1 / %2")
            .arg(when.toString(QStringLiteral("dd.MM.yyyy")), when.toString(QStringLiteral("HH:mm:ss"))),
        blank,
        rule,
        blank,
        padded("###   File type     %1").arg(headerTypeText(type)),
        padded("###   Circuit       %1").arg(oneLine(circuitName)),
        blank,
        rule,
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
