#include "SafeOutputFile.h"

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/QuildaReport.h"

namespace {

// Temporary files alive now, for the signal handler: fixed slots, so that
// the handler only reads memory and calls lstat() and unlink(). A name is
// removed only while it leads to the file made under it.
constexpr int maxLiveFiles = 8;
constexpr std::size_t maxPath = 4096;
char liveFiles[maxLiveFiles][maxPath];
dev_t liveDevices[maxLiveFiles];
ino_t liveInodes[maxLiveFiles];
volatile std::sig_atomic_t liveUsed[maxLiveFiles];

void remember(const std::string& path, int fd)
{
    struct stat own;
    if (path.size() >= maxPath || fstat(fd, &own) != 0)
        return;
    for (int i = 0; i < maxLiveFiles; ++i) {
        if (!liveUsed[i]) {
            std::memcpy(liveFiles[i], path.c_str(), path.size() + 1);
            liveDevices[i] = own.st_dev;
            liveInodes[i] = own.st_ino;
            liveUsed[i] = 1;
            return;
        }
    }
}

void forget(const std::string& path)
{
    for (int i = 0; i < maxLiveFiles; ++i) {
        if (liveUsed[i] && path == liveFiles[i]) {
            liveUsed[i] = 0;
            return;
        }
    }
}

void removeLiveFiles()
{
    for (int i = 0; i < maxLiveFiles; ++i) {
        struct stat named;
        if (liveUsed[i] && lstat(liveFiles[i], &named) == 0 && named.st_dev == liveDevices[i]
            && named.st_ino == liveInodes[i])
            unlink(liveFiles[i]);
        liveUsed[i] = 0;
    }
}

void removeLiveFilesOnSignal(int signalNumber)
{
    removeLiveFiles();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// The file a name leads to: a symbolic link is followed (it is written
// through, not replaced); a missing target keeps the name.
std::string resolvedTarget(const String& target)
{
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return target;
    char* real = realpath(target.c_str(), nullptr);
    if (real) {
        std::string out(real);
        std::free(real);
        return out;
    }
    // A dangling link: its text, relative to the link's folder.
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = readlink(target.c_str(), &link[0], link.size());
    if (n <= 0)
        return target;
    link.resize(static_cast<std::size_t>(n));
    const std::size_t slash = target.rfind('/');
    if (link[0] == '/' || slash == std::string::npos)
        return link;
    return target.substr(0, slash + 1) + link;
}

const char* fileKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a file";
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash + 1);
}

// Temporary names are fixed per target and short enough to sit beside a
// target of the longest name: ".quilda-<hash of the name>.<slot>". A writer
// holds a lock on its file, so one nobody holds was left by a killed run.
// Where the file system refuses locks no owner can be proven gone: writers
// work unlocked and remove no leftover.
constexpr int temporarySlots = 64;
constexpr int sweptSlots = 8;

std::string temporaryName(const std::string& path, int slot)
{
    const std::string folder = folderOf(path);
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = folder.size(); i < path.size(); ++i)
        hash = (hash ^ static_cast<unsigned char>(path[i])) * 1099511628211ull;
    char tail[48];
    std::snprintf(tail, sizeof tail, ".quilda-%016llx.%d", static_cast<unsigned long long>(hash), slot);
    return folder + tail;
}

// Removes `name` when it is a regular file of ours that no writer holds.
bool removeIfLeftover(const std::string& name)
{
    const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat held;
    struct stat named;
    const bool removed = fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid()
                         && flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(name.c_str(), &named) == 0
                         && named.st_dev == held.st_dev && named.st_ino == held.st_ino
                         && unlink(name.c_str()) == 0;
    close(fd);
    return removed;
}

// The errors of a file system that has no locks (NFS without its lock
// service, many FUSE mounts), as against a lock another holds.
bool locksRefused(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

bool isOwnName(const std::string& name, int fd)
{
    struct stat own;
    struct stat named;
    return fd >= 0 && fstat(fd, &own) == 0 && lstat(name.c_str(), &named) == 0 && own.st_dev == named.st_dev
           && own.st_ino == named.st_ino;
}

// Unlinks `name` only while it leads to the file `fd` holds open (so its
// inode is not reused): a file another writer made under the name since is
// never removed. Keeps errno.
void removeOwnName(const std::string& name, int fd)
{
    const int saved = errno;
    if (isOwnName(name, fd))
        unlink(name.c_str());
    errno = saved;
}

// A new temporary file for `path`, locked where the file system allows
// (`*locked`), with its name in `*name`; -1 with errno when none could be
// made, the file removed.
int createTemporary(const std::string& path, std::string* name, bool* locked)
{
    for (int slot = 0; slot < temporarySlots; ++slot) {
        const std::string candidate = temporaryName(path, slot);
        for (int tries = 0; tries < 3; ++tries) {
            const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno != EEXIST)
                    return -1;
                if (!removeIfLeftover(candidate))
                    break;
                continue;
            }
            *locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
            const int error = *locked ? 0 : errno;
            if (error != 0 && !locksRefused(error) && error != EWOULDBLOCK) {
                removeOwnName(candidate, fd);
                close(fd);
                errno = error;
                return -1;
            }
            // A sweeper that met the new file first removes it: another try.
            if (error != EWOULDBLOCK && isOwnName(candidate, fd)) {
                *name = candidate;
                return fd;
            }
            close(fd);
        }
    }
    errno = EEXIST;
    return -1;
}

void sweepLeftovers(const std::string& path)
{
    for (int slot = 0; slot < sweptSlots; ++slot) {
        const std::string name = temporaryName(path, slot);
        struct stat st;
        if (lstat(name.c_str(), &st) == 0)
            removeIfLeftover(name);
    }
}

} // namespace

void installOutputCleanup()
{
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signalNumber, removeLiveFilesOnSignal);
    // A fatal error ends the program through exit() in the middle of a write.
    static const bool registered = std::atexit(removeLiveFiles) == 0;
    (void)registered;
}

SafeOutputFile::SafeOutputFile(const String& target)
    : m_target(target)
{
    if (target.empty())
        return;
    m_path = resolvedTarget(target);
    struct stat st;
    const bool exists = stat(m_path.c_str(), &st) == 0;
    // Only a regular file is replaced: a folder, a device, a FIFO or a
    // socket (also behind a symbolic link) is left alone.
    if (exists && !S_ISREG(st.st_mode)) {
        m_refusal = "Error: " + target + " is not a regular file (" + fileKind(st.st_mode) + "); it is not replaced.";
        return;
    }
    // Write-protected as rm(1) sees it: no write bit, even for root.
    if (exists && (access(m_path.c_str(), W_OK) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)) {
        m_refusal = "Error: " + target + " is write-protected; it is not replaced.";
        return;
    }
    const int fd = createTemporary(m_path, &m_temporary, &m_locked);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    remember(m_temporary, fd);
    // The file and its lock outlive the stream's close until the rename.
    m_hold = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (m_hold < 0) {
        m_error = errno;
        removeOwnName(m_temporary, fd);
        close(fd);
        discard();
        return;
    }
    // The temporary file is made private; the target keeps its mode, a new one
    // gets the usual permissions.
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    // The stream writes through writeStream, which keeps the errno of a
    // failed write: stdio itself keeps only that some write failed.
    m_fd = fd;
    m_stream = fopencookie(this, "w", cookie_io_functions_t{nullptr, writeStream, nullptr, closeStream});
    if (!m_stream) {
        m_error = errno;
        close(fd);
        m_fd = -1;
        discard();
    }
}

ssize_t SafeOutputFile::writeStream(void* cookie, const char* data, std::size_t size)
{
    auto* file = static_cast<SafeOutputFile*>(cookie);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = write(file->m_fd, data + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            file->m_writeError = written < 0 ? errno : EIO;
            return -1;
        }
        done += static_cast<std::size_t>(written);
    }
    return static_cast<ssize_t>(size);
}

int SafeOutputFile::closeStream(void* cookie)
{
    auto* file = static_cast<SafeOutputFile*>(cookie);
    const int result = close(file->m_fd);
    file->m_fd = -1;
    // On Linux the descriptor is gone even when close reports EINTR.
    if (result != 0 && errno != EINTR) {
        file->m_writeError = errno;
        return -1;
    }
    return 0;
}

int SafeOutputFile::writeFile(const String& target, const char* emptyNameMessage,
                              const std::function<void(SafeOutputFile&)>& write)
{
    if (target.empty()) {
        reportError("%s\n", emptyNameMessage);
        return 1;
    }
    SafeOutputFile out(target);
    if (out.stream())
        write(out);
    if (!out.complete() || !out.commit()) {
        out.reportFailure();
        return 1;
    }
    return 0;
}

SafeOutputFile::~SafeOutputFile()
{
    discard();
}

bool SafeOutputFile::complete()
{
    if (!m_stream)
        return m_closed;
    const bool written = std::fflush(m_stream) == 0 && !std::ferror(m_stream);
    if (!written)
        m_error = m_writeError ? m_writeError : EIO;
    const bool closed = std::fclose(m_stream) == 0;
    if (written && !closed)
        m_error = m_writeError ? m_writeError : EIO;
    m_stream = nullptr;
    m_closed = written && closed;
    if (!m_closed)
        discard();
    return m_closed;
}

bool SafeOutputFile::commit()
{
    if (!complete())
        return false;
    if (std::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        m_error = errno;
        discard();
        return false;
    }
    forget(m_temporary);
    m_temporary.clear();
    m_closed = false;
    const bool locked = m_locked;
    release();
    if (locked)
        sweepLeftovers(m_path);
    return true;
}

void SafeOutputFile::release()
{
    if (m_hold >= 0)
        close(m_hold);
    m_hold = -1;
    m_locked = false;
}

void SafeOutputFile::reportFailure() const
{
    if (!m_refusal.empty())
        reportError("%s\n", m_refusal.c_str());
    else if (m_error)
        reportError("Error: Unable to write file: %s (%s)\n", m_target.c_str(), std::strerror(m_error));
    else
        reportError("Error: Unable to write file: %s\n", m_target.c_str());
}

void SafeOutputFile::discard()
{
    if (m_stream) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    m_closed = false;
    if (!m_temporary.empty()) {
        removeOwnName(m_temporary, m_hold);
        forget(m_temporary);
        m_temporary.clear();
    }
    release();
}

bool SafeOutputFile::commitAll(const std::vector<SafeOutputFile*>& files)
{
    for (SafeOutputFile* file : files) {
        if (!file->complete()) {
            file->reportFailure();
            return false;
        }
    }
    std::string replaced;
    for (SafeOutputFile* file : files) {
        if (!file->commit()) {
            file->reportFailure();
            if (!replaced.empty())
                reportError("Error: These files were replaced before it: %s\n", replaced.c_str());
            return false;
        }
        replaced += replaced.empty() ? "" : ", ";
        replaced += file->m_target;
    }
    return true;
}
