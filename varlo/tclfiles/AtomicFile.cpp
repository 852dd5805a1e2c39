#include "AtomicFile.h"

#include "foundation/AtomicFileWriter.h"
#include "locale/Locale.h"

bool writeFileAtomically(const QString& path, const QByteArray& content, QString* error, bool* written)
{
    return AtomicFileWriter::save(path, content, error, written);
}

QString saveForBox(const LocaleMessages& texts, const QString& path, const QByteArray& content, bool* written)
{
    QString reason;
    bool inPlace = false;
    const bool saved = writeFileAtomically(path, content, &reason, &inPlace);
    if (written)
        *written = inPlace;
    if (saved)
        return QString();
    if (inPlace)
        return texts.FileSavedWithWarning12.arg(path.toHtmlEscaped(), reason.toHtmlEscaped());
    return texts.CannotOpenFile1.arg(path.toHtmlEscaped()) + QStringLiteral("<br>") + reason.toHtmlEscaped();
}
