// A program that appends lines to a shared file under its lock, as the
// settings and history saves do (read the file, change it, save it whole):
//   lock_appender FILE COUNT TAG HOLD_MS LOG
// appends "TAG <i>" for i below COUNT, each under the lock, holding the lock
// HOLD_MS longer; LOG ("-" for none) gets "enter TAG i" and "leave TAG i"
// around each hold (O_APPEND). Exits 2 when the lock was not had, 3 when a
// read or save failed, 4 when a lock was taken over (none is abandoned), 5
// when LD_PRELOAD is set but the preload library is not loaded.
#include "foundation/AtomicFileWriter.h"
#include "foundation/RegularFile.h"
#include "locale/Locale.h"
#include "programdata/SharedFileLock.h"

#include "NoLocksSupport.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

void logLine(const char* log, const QByteArray& line)
{
    if (std::strcmp(log, "-") == 0)
        return;
    const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, line.constData(), size_t(line.size())) != line.size())
        std::_Exit(3);
    ::close(fd);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s FILE COUNT TAG HOLD_MS LOG\n", argv[0]);
        return 1;
    }
    if (std::getenv("LD_PRELOAD") && !noLocksPreloadLoaded()) {
        std::fprintf(stderr, "the preload library is not loaded (LD_PRELOAD=%s)\n", std::getenv("LD_PRELOAD"));
        return 5;
    }
    const QString file = QFile::decodeName(argv[1]);
    const int count = std::atoi(argv[2]);
    const QByteArray tag = argv[3];
    const int holdMs = std::atoi(argv[4]);
    const Locale english;
    for (int i = 0; i < count; ++i) {
        SharedFileLock lock(file, 120000);
        if (!lock.isLocked()) {
            std::fprintf(stderr, "%s\n", qPrintable(lock.errorText(english)));
            return 2;
        }
        if (!lock.takeOverText(english).isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(lock.takeOverText(english)));
            return 4;
        }
        const QByteArray line = tag + ' ' + QByteArray::number(i);
        logLine(argv[5], "enter " + line + '\n');
        QByteArray bytes;
        QString reason;
        if (QFile::exists(file) && !readRegularFile(file, 64 << 20, &bytes, &reason)) {
            std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(reason));
            return 3;
        }
        if (holdMs > 0)
            ::usleep(useconds_t(holdMs) * 1000);
        if (!AtomicFileWriter::save(file, bytes + line + '\n', &reason)) {
            std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(reason));
            return 3;
        }
        logLine(argv[5], "leave " + line + '\n');
    }
    return 0;
}
