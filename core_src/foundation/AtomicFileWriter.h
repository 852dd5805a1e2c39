#pragma once

#include "filesafety/FileReplacer.h"

#include <QByteArray>
#include <QFlags>
#include <QString>

#include <sys/types.h>

// Replaces a file whole: the one way user files are saved, over the
// file-safety routine (filesafety/FileReplacer.h) that Quilda's files share.
// The content goes to a temporary file in the target's folder (an unnamed
// one where the system allows); every write is checked, the file is synced,
// renamed over the target and the folder synced. Temporary names carry
// their writer and a random part: a save never runs out of names and
// removes what killed saves of this machine left. On any failure the target
// stays as it was, the temporary is removed and errorString() gives the
// system's reason. A symbolic link is kept: the file it leads to is
// replaced. An existing target that is no regular file or that the user may
// not write is refused (also one in a folder the user may not write, where
// the temporary file cannot be made: the reason names the folder and what
// to do); a replaced file keeps its mode, owner and group
// (written in place where a new file could not have them). When only the
// folder's sync after the rename fails, the commit fails too, but written()
// tells that the file holds the new content, and errorString() says so:
// the file may not survive a power cut.
class AtomicFileWriter
{
public:
    enum Option {
        // No syncs to disk (copies made by the thousand); a failed write is
        // still caught.
        Unsynced = 1,
        // For copies in folders the program keeps: whatever is at the path
        // (a link, a read-only file) is replaced, never followed; the new
        // file takes the mode given to setMode.
        ReplaceEntry = 2
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit AtomicFileWriter(const QString& path, Options options = Options());
    // The mode of a new file (default: 0666 less the umask).
    void setMode(mode_t mode)
    {
        newMode = mode;
        modeGiven = true;
    }
    // Discards what was not committed.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool open();
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Makes the written content the file's; false leaves the old file,
    // unless written().
    bool commit();
    // The file holds the new content: after a commit, also one that failed
    // because the folder could not be synced.
    bool written() const { return inPlace; }
    // Drops the temporary file; the target is untouched.
    void cancel();

    QString errorString() const { return error; }
    // The file that is replaced: the path with its links followed.
    QString targetPath() const { return target; }

    // `bytes` as the whole new content of `path`; on failure `*reason` (may
    // be null) holds the system's text; `*written` (may be null) tells
    // whether the file holds the new content (see written()).
    static bool save(const QString& path, const QByteArray& bytes, QString* reason = nullptr,
                     bool* written = nullptr);
    // Copies the regular file `source` over `target` with the source's mode
    // (`options` as for the writer); false with `*reason` on failure.
    static bool copy(const QString& source, const QString& target, Options options, QString* reason = nullptr);

private:
    bool fail(int errnum);
    bool fail(const QString& reason);
    bool flushBuffer();

    QString path;
    QString target;
    QString error;
    Options options;
    mode_t newMode = 0;
    bool modeGiven = false;
    filesafety::FileReplacer replacer;
    QByteArray buffer;
    bool opened = false;
    bool failed = false;
    bool inPlace = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AtomicFileWriter::Options)
