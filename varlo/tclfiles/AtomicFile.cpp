/*
 * Saves bytes through AtomicFileWriter, either with a plain result or with a message for the user.
 * The second form drives the writer step by step, because the step that failed chooses the
 * message.
 */
#include "AtomicFile.h"

#include "foundation/AtomicFileWriter.h"
#include "locale/Locale.h"

bool writeFileAtomically(const QString& path, const QByteArray& content, QString* error, bool* written)
{
    return AtomicFileWriter::save(path, content, error, written);
}

QString saveForBox(const LocaleMessages& texts, const QString& path, const QByteArray& content, bool* written)
{
    AtomicFileWriter writer(path);
    const bool opened = writer.open();
    const bool saved = opened && writer.write(content) && writer.commit();
    if (written)
        *written = writer.written();
    if (saved)
        return QString();
    const QString file = path.toHtmlEscaped();
    const QString reason = writer.errorString().toHtmlEscaped();
    // Tested before `opened`, which is true here as well and would wrongly report the new content
    // as not saved.
    if (writer.written())
        return texts.FileSavedWithWarning12.arg(file, reason);
    // The file could be opened, but not written (a full disk, say).
    if (opened)
        return texts.FileCannotBeSaved12.arg(file, reason);
    return texts.CannotOpenFile1.arg(file) + QStringLiteral("<br>") + reason;
}
