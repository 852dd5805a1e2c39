#pragma once

#include <QByteArray>
#include <QFlags>
#include <QString>

#include <functional>

#include <sys/types.h>

// Replaces a file whole: the one way user files are saved. The content goes
// to a temporary file in the target's folder (an unnamed one where the
// system allows); every write is checked, the file is flushed and synced,
// then renamed over the target. Temporary names are fixed per target and
// locked by their writer, so a save removes what a killed one left; where
// the file system refuses locks a save works the same, unlocked, and
// removes no leftover. On any failure the target stays as it was, the
// temporary is removed and errorString() gives the system's reason. A symbolic link is kept: the file
// it leads to is replaced. An existing target that is no regular file or
// that the user may not write is refused; a replaced file keeps its mode.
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
    // Makes the written content the file's; false leaves the old file.
    bool commit();
    // Drops the temporary file; the target is untouched.
    void cancel();

    QString errorString() const { return error; }
    // The file that is replaced: the path with its links followed.
    QString targetPath() const { return target; }

    // `bytes` as the whole new content of `path`; on failure `*reason` (may
    // be null) holds the system's text.
    static bool save(const QString& path, const QByteArray& bytes, QString* reason = nullptr);
    // Copies the regular file `source` over `target` with the source's mode
    // (`options` as for the writer); false with `*reason` on failure.
    static bool copy(const QString& source, const QString& target, Options options, QString* reason = nullptr);

private:
    bool fail(int errnum);
    bool fail(const QString& reason);
    bool flushBuffer();
    bool linkUnnamed(QByteArray* linked);
    // Links the unnamed file in under the target's own name; false when
    // that name is taken or the link fails.
    bool linkAsTarget();
    QByteArray temporaryName(int slot) const;
    bool claimTemporary(const std::function<bool(const QByteArray&)>& make, QByteArray* claimed);
    bool holdOwnFile();
    bool createNamed(const QByteArray& name);
    void removeOwnName(const QByteArray& name) const;
    void sweepLeftovers() const;

    QString path;
    QString target;
    QString error;
    Options options;
    mode_t newMode = 0;
    bool modeGiven = false;
    QByteArray folder;       // the target's folder, encoded
    QByteArray baseName;     // the target's name, encoded
    QByteArray namedTemporary;
    QByteArray buffer;
    int fd = -1;
    int holdFd = -1;         // keeps the temporary (and its lock) past fd's close
    bool locked = false;     // false where the file system refuses locks
    bool unnamed = false;
    bool failed = false;
    bool replacing = false;  // the target exists
    bool targetMissing = false; // nothing was at the target's path on open
    mode_t targetMode = 0;
    uid_t targetOwner = 0;
    gid_t targetGroup = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AtomicFileWriter::Options)
