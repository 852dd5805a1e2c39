#include "foundation/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <limits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isResource(const QString& path)
{
    return path.startsWith(QLatin1Char(':'));
}

// Why a file of this type cannot be read as a file; empty for a regular one.
QString typeProblem(mode_t mode)
{
    if (S_ISREG(mode))
        return QString();
    if (S_ISDIR(mode))
        return systemErrorText(EISDIR);
    if (S_ISFIFO(mode))
        return QStringLiteral("Is a FIFO, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("Is a socket, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("Is a device, not a regular file");
    return QStringLiteral("Is not a regular file");
}

} // namespace

QString systemErrorText(int errnum)
{
    char buffer[256];
    // The GNU form returns the text, which need not be in the buffer.
    const char* text = strerror_r(errnum, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

QString regularFileProblem(const QString& path)
{
    if (path.isEmpty())
        return systemErrorText(ENOENT);
    if (isResource(path))
        return QFile::exists(path) ? QString() : systemErrorText(ENOENT);
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return systemErrorText(errno);
    return typeProblem(info.st_mode);
}

bool openRegularFile(QFile& file, const QString& path, QString* reason, QIODevice::OpenMode mode)
{
    mode |= QIODevice::ReadOnly;
    if (isResource(path)) {
        file.setFileName(path);
        if (file.open(mode))
            return true;
        *reason = file.errorString();
        return false;
    }
    // Checked before the open: opening some devices has effects of its own.
    QString problem = regularFileProblem(path);
    if (!problem.isEmpty()) {
        *reason = problem;
        return false;
    }
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *reason = systemErrorText(errno);
        return false;
    }
    // What was opened is what counts: the path may have changed since.
    struct stat info;
    if (::fstat(fd, &info) != 0)
        problem = systemErrorText(errno);
    else
        problem = typeProblem(info.st_mode);
    const int flags = ::fcntl(fd, F_GETFL);
    if (problem.isEmpty() && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0))
        problem = systemErrorText(errno);
    if (problem.isEmpty() && !file.open(fd, mode, QFileDevice::AutoCloseHandle))
        problem = file.errorString();
    if (!problem.isEmpty()) {
        if (!file.isOpen())
            ::close(fd);
        *reason = problem;
        return false;
    }
    return true;
}

bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* reason)
{
    bytes->clear();
    // A QByteArray holds less than 2 GiB.
    maxBytes = qMin<qint64>(maxBytes, std::numeric_limits<int>::max() - 1);
    QFile file;
    if (!openRegularFile(file, path, reason))
        return false;
    const qint64 size = file.size();
    if (size > maxBytes) {
        *reason = systemErrorText(EFBIG);
        return false;
    }
    bytes->reserve(int(size));
    char chunk[64 * 1024];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got == 0)
            break;
        if (got < 0) {
            *reason = file.errorString();
            bytes->clear();
            return false;
        }
        // The file may grow while it is read.
        if (bytes->size() + got > maxBytes) {
            *reason = systemErrorText(EFBIG);
            bytes->clear();
            return false;
        }
        bytes->append(chunk, int(got));
    }
    return true;
}
