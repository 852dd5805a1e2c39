/*
 * Buffers content and hands it to a FileReplacer, which puts it in the target's place as a whole.
 * Control runs from open() through any number of write() calls to commit(), and the first failure
 * drops the pending content and makes later writes and commits return false until open() is called
 * again. save() and copy() run that whole sequence on a writer of their own.
 */
#include "foundation/AtomicFileWriter.h"

#include "foundation/RegularFile.h"

#include "filesafety/OwnFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kBufferSize = 64 * 1024;

} // namespace

AtomicFileWriter::AtomicFileWriter(const QString& path, Options options)
    : path(path)
    , options(options)
{
}

AtomicFileWriter::~AtomicFileWriter()
{
    cancel();
}

// The replacer's own problem text wins over the errno text. Both it and the kept copy's name are
// read here, before the other overload cancels the replacer.
bool AtomicFileWriter::fail(int errnum)
{
    QString reason = replacer.problem().empty() ? systemErrorText(errnum) : QFile::decodeName(replacer.problem().c_str());
    if (!replacer.keptCopy().empty())
        reason += QStringLiteral(" (the earlier content is kept in %1)").arg(QFile::decodeName(replacer.keptCopy().c_str()));
    return fail(reason);
}

bool AtomicFileWriter::fail(const QString& reason)
{
    cancel();
    error = reason;
    failed = true;
    return false;
}

// Leaves error, failed and inPlace alone, so errorString() and written() still answer after a
// failure has cancelled.
void AtomicFileWriter::cancel()
{
    replacer.cancel();
    opened = false;
    buffer.clear();
}

bool AtomicFileWriter::open()
{
    cancel();
    failed = false;
    inPlace = false;
    error.clear();
    if (path.isEmpty())
        return fail(ENOENT);
    const bool replaceEntry = options.testFlag(ReplaceEntry);
    const QByteArray encoded = QFile::encodeName(path);
    const std::string resolved = replaceEntry ? std::string(encoded.constData()) : filesafety::followLinks(encoded.constData());
    target = QFile::decodeName(resolved.c_str());
    struct stat info;
    // A path where stat finds nothing skips these checks, so a new file can be made. The write
    // check uses the effective user, and is needed because a rename asks for permission on the
    // folder, not on the file.
    if (!replaceEntry && ::stat(resolved.c_str(), &info) == 0) {
        const QString problem = regularFileProblem(target);
        if (!problem.isEmpty())
            return fail(problem);
        // A file the user made read-only stays as it is.
        if (::faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) != 0)
            return fail(errno);
    }
    filesafety::FileReplacer::Options given;
    given.sync = !options.testFlag(Unsynced);
    given.replaceEntry = replaceEntry;
    given.modeGiven = modeGiven;
    given.mode = newMode;
    if (!replacer.open(resolved, given)) {
        const int errnum = replacer.error();
        // A file the user may write in a folder the user may not: the
        // folder is why.
        const QString folder = QFileInfo(target).absolutePath();
        // The longer text is given only if the replacer named no problem and the folder really
        // lacks write or search permission; otherwise the plain reason stands.
        if ((errnum == EACCES || errnum == EPERM) && replacer.problem().empty()
            && ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
            return fail(QStringLiteral("%1: this user may not write the folder %2, where a save first makes its "
                                       "temporary copy of the file; get write permission on the folder, or save "
                                       "the file in another folder")
                            .arg(systemErrorText(errnum), folder));
        return fail(errnum);
    }
    opened = true;
    buffer.reserve(kBufferSize);
    return true;
}

bool AtomicFileWriter::flushBuffer()
{
    if (!buffer.isEmpty() && !replacer.write(buffer.constData(), std::size_t(buffer.size())))
        return fail(replacer.error());
    buffer.clear();
    return true;
}

bool AtomicFileWriter::write(const char* data, qint64 size)
{
    if (failed)
        return false;
    if (!opened)
        return fail(EBADF);
    // With 60000 bytes buffered and 10000 coming, 5536 fill the buffer, it is flushed, and the
    // other 4464 start the next one. A full buffer is flushed at once, so room is above zero on
    // each pass.
    while (size > 0) {
        const qint64 room = kBufferSize - buffer.size();
        const qint64 piece = qMin(room, size);
        buffer.append(data, int(piece));
        data += piece;
        size -= piece;
        if (buffer.size() >= kBufferSize && !flushBuffer())
            return false;
    }
    return true;
}

bool AtomicFileWriter::commit()
{
    if (failed)
        return false;
    if (!opened)
        return fail(EBADF);
    if (!flushBuffer())
        return false;
    const bool committed = replacer.commit();
    // Must be read before fail(), which cancels the replacer.
    inPlace = replacer.targetReplaced();
    if (!committed && inPlace)
        return fail(QStringLiteral("its folder could not be synced (%1): the file was written, but may not survive "
                                   "a power cut")
                        .arg(systemErrorText(replacer.error())));
    if (!committed)
        return fail(replacer.error());
    // A write or commit after this fails with EBADF until the next open().
    opened = false;
    return true;
}

bool AtomicFileWriter::save(const QString& path, const QByteArray& bytes, QString* reason, bool* written)
{
    AtomicFileWriter writer(path);
    const bool saved = writer.open() && writer.write(bytes) && writer.commit();
    if (!saved && reason)
        *reason = writer.errorString();
    if (written)
        *written = writer.written();
    return saved;
}

bool AtomicFileWriter::copy(const QString& source, const QString& target, Options options, QString* reason)
{
    QString problem;
    QFile in;
    if (!openRegularFile(in, source, &problem)) {
        if (reason)
            *reason = problem;
        return false;
    }
    AtomicFileWriter writer(target, options);
    struct stat info;
    // Has to come before open(), which passes the mode on. The mask keeps the permission, set-id
    // and sticky bits and drops the file type.
    if (::fstat(in.handle(), &info) == 0)
        writer.setMode(info.st_mode & 07777);
    bool copied = writer.open();
    char chunk[kBufferSize];
    while (copied) {
        const qint64 got = in.read(chunk, sizeof chunk);
        if (got == 0)
            break;
        // A read error is recorded in the writer, so that the partial copy is dropped, the commit
        // below is skipped and errorString() holds the source's reason.
        if (got < 0) {
            writer.fail(in.errorString());
            copied = false;
        } else {
            copied = writer.write(chunk, got);
        }
    }
    copied = copied && writer.commit();
    if (!copied && reason)
        *reason = writer.errorString();
    return copied;
}
