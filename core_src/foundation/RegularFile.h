#pragma once
// Opening files that a user or another file named. Such a path may name a
// FIFO (opening it would wait for a writer), a device or a folder: these are
// refused with a reason before anything reads them. Paths beginning with ":"
// are Qt resources and opened as they are.

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;
struct FileProblem;
struct Tcl_Interp;

// The system's text for an errno value ("No space left on device").
QString systemErrorText(int errnum);

// Empty when `path` names a regular file (links followed), else why not:
// "No such file or directory", "Is a directory", "Is a FIFO, not a regular
// file", ... A file that exists but cannot be read is not checked here.
QString regularFileProblem(const QString& path);

// Empty when `path` may be read as whole: a file that a save which stopped
// while it wrote in place left cut is put back first (filesafety's
// InterruptedWrite.h); else why it is not read. The open routines below
// ask it; readers of their own (Tcl's channels) ask before they open.
QString cutFileProblem(const QString& path);

// Opens `path` for reading into `file` when it names a regular file; the
// check and the open see the same file (a FIFO swapped in between is still
// refused, without waiting for a writer). `mode` may add Text. The file is
// opened from its descriptor, so file.fileName() is empty. On failure
// `*reason` says why (system text) and `file` stays closed.
bool openRegularFile(QFile& file, const QString& path, QString* reason,
                     QIODevice::OpenMode mode = QIODevice::ReadOnly);

// The largest Tcl file read (a Tcl value holds at most 2 GiB, and decoded a
// byte may take more than one).
constexpr qint64 maxTclFileBytes = qint64(1) << 30;

// Evaluates the Tcl file `path` as Tcl's `source` does (in `encoding`, the
// system's when null), once regularFileProblem and cutFileProblem find
// nothing: Tcl would wait on a FIFO and read a cut file as it stands. A
// refusal gives TCL_ERROR with the result "couldn't read file "<path>":
// <reason>". A text nested too deep for Tcl's parser (TclDepth.h) is not
// evaluated either: TCL_ERROR as a Tcl error of its line. `*refusal`, when
// given, receives why the file was not evaluated: the system's reason
// (Unreadable, line 0) or the nesting (TclError, its line); its detail is
// empty when the file was evaluated.
int evalTclFile(Tcl_Interp* interp, const QString& path, const char* encoding = nullptr,
                FileProblem* refusal = nullptr);

// Size and modification time (ns since the epoch) of a file when it was
// opened; size -1 when unknown. `direct`: the name opened was the file
// itself, no symbolic link (readRegularFile tells; false when unknown).
struct FileStamp {
    qint64 size = -1;
    qint64 modified = 0;
    bool direct = false;
    bool known() const { return size >= 0; }
};

// The stamp of what `path` leads to now (links followed); unknown when
// nothing is there.
FileStamp currentFileStamp(const QString& path);

// The whole content of the regular file `path`, refused when it holds more
// than `maxBytes` bytes ("File too large"). Checked as openRegularFile.
// `*stamp`, when given, receives the file's stamp as it was opened (a Qt
// resource has none).
bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* reason,
                     FileStamp* stamp = nullptr);

// A file as a program last read or wrote it: its stamp and, up to a size, a
// digest of its bytes; whether the file on disk is still that. A change of
// permissions or of the time alone is no change.
class DiskCopy
{
public:
    enum class State { Same, Changed, Removed };

    // Contents over `maxDigestBytes` are compared by size and time only.
    explicit DiskCopy(qint64 maxDigestBytes) : maxDigestBytes(maxDigestBytes) {}

    void note(const QByteArray& bytes, const FileStamp& stamp);
    // The file at `path` as it is now; its stamp alone when it cannot be read.
    void noteCurrent(const QString& path);
    void clear() { *this = DiskCopy(maxDigestBytes); }
    // Same while nothing is noted; Removed when nothing is at `path` now;
    // else by size, then by content, and by time (both the file system's,
    // no clock of this machine) when the content cannot be compared.
    State compare(const QString& path) const;
    // The SHA-1 digest of the bytes noted; empty while none is kept (none
    // noted, or more than maxDigestBytes).
    QByteArray contentDigest() const { return digest; }

private:
    qint64 maxDigestBytes;
    FileStamp stamp;
    QByteArray digest;
};
