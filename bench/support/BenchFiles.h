#pragma once
// Folders of files for the benchmarks of reads and saves.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if __has_include("filesafety/InterruptedWrite.h")
#include "filesafety/InterruptedWrite.h"
#endif

namespace bench {

// `files` small Verilog files f<i>.v in `folder`.
inline void fill(const QString& folder, int files)
{
    QDir().mkpath(folder);
    for (int i = 0; i < files; ++i) {
        QFile file(folder + QStringLiteral("/f%1.v").arg(i));
        if (file.open(QIODevice::WriteOnly))
            file.write("module m; endmodule\n");
    }
}

// Changes each file in place as a touch that keeps the times would: its
// change time moves, its content and modification time stay (a backup
// copy is not made again). False when one could not be changed.
inline bool changeInPlace(const QStringList& paths)
{
    for (const QString& path : paths) {
        struct stat info;
        const QByteArray name = QFile::encodeName(path);
        if (::stat(name.constData(), &info) != 0)
            return false;
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        if (::utimensat(AT_FDCWD, name.constData(), times, 0) != 0)
            return false;
    }
    return true;
}

// A save of another program: `from` written, then renamed over `to`.
inline bool renameInto(const QByteArray& from, const QByteArray& to)
{
    const int fd = ::open(from.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write(fd, "module saved; endmodule\n", 24) == 24;
    if (fd >= 0)
        ::close(fd);
    return written && ::rename(from.constData(), to.constData()) == 0;
}

// How often this process listed a folder for the copies of a stopped save
// (0 in a build without that repair).
inline double folderListings()
{
#if __has_include("filesafety/InterruptedWrite.h")
    return double(filesafety::markListings());
#else
    return 0;
#endif
}

} // namespace bench
