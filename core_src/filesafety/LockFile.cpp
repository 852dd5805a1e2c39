#include "filesafety/LockFile.h"

#include "filesafety/OwnFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filesafety {
namespace {

constexpr std::size_t kMaxLockSize = 4096;
// A judge holds the lock's flock for a moment only.
constexpr int kNativeLockTries = 100;
constexpr std::size_t kMaxSights = 64;

long long steadyMs()
{
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

long long timeNs(const struct timespec& time)
{
    return (long long)time.tv_sec * 1000000000 + time.tv_nsec;
}

// Microseconds of a waiter's pause, drawn anew each time.
unsigned pauseUs()
{
    thread_local std::minstd_rand draw(unsigned(::getpid()) * 2654435761u ^ unsigned(steadyMs()));
    return unsigned(draw());
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        done += std::size_t(written);
    }
    return true;
}

// What this process saw of the locks it could not prove abandoned: the same
// file, with the same text, since `since` (this process's steady clock).
struct Sight {
    dev_t device = 0;
    ino_t inode = 0;
    long long modified = 0;
    long long changed = 0;
    std::string text;
    long long since = 0;
};
std::mutex sightsMutex;
std::map<std::string, Sight> sights;

long long unchangedForMs(const std::string& path, const struct stat& info, const std::string& text)
{
    std::lock_guard<std::mutex> guard(sightsMutex);
    const long long now = steadyMs();
    if (sights.size() >= kMaxSights && !sights.count(path))
        sights.clear();
    Sight& sight = sights[path];
    if (sight.since == 0 || sight.device != info.st_dev || sight.inode != info.st_ino
        || sight.modified != timeNs(info.st_mtim) || sight.changed != timeNs(info.st_ctim) || sight.text != text) {
        sight = Sight{info.st_dev, info.st_ino, timeNs(info.st_mtim), timeNs(info.st_ctim), text, now};
        return 0;
    }
    return now - sight.since;
}

void forgetSight(const std::string& path)
{
    std::lock_guard<std::mutex> guard(sightsMutex);
    sights.erase(path);
}

// What a name that is no regular file stands for (a link not followed).
LockFile::Obstacle obstacleOf(const std::string& path, const struct stat& info)
{
    struct stat target;
    switch (info.st_mode & S_IFMT) {
    case S_IFDIR:
        return LockFile::Obstacle::Folder;
    case S_IFIFO:
        return LockFile::Obstacle::Fifo;
    case S_IFLNK:
        return ::stat(path.c_str(), &target) == 0 ? LockFile::Obstacle::Link : LockFile::Obstacle::DanglingLink;
    case S_IFCHR:
    case S_IFBLK:
        return LockFile::Obstacle::Device;
    case S_IFSOCK:
        return LockFile::Obstacle::Socket;
    default:
        return LockFile::Obstacle::Other;
    }
}

// When the lock last changed by the file system's stamps: its modification
// time, but never later than its change time, which no one can set (a
// modification time set ahead would keep the lock young for good).
long long placedNs(const struct stat& info)
{
    const long long modified = timeNs(info.st_mtim);
    const long long changed = timeNs(info.st_ctim);
    return changed != 0 && changed < modified ? changed : modified;
}

} // namespace

const char* LockFile::obstacleName(Obstacle obstacle)
{
    switch (obstacle) {
    case Obstacle::Folder:
        return "a folder";
    case Obstacle::Fifo:
        return "a FIFO (named pipe)";
    case Obstacle::Link:
        return "a symbolic link";
    case Obstacle::DanglingLink:
        return "a dangling symbolic link (its target does not exist)";
    case Obstacle::Device:
        return "a device file";
    case Obstacle::Socket:
        return "a socket";
    case Obstacle::None:
    case Obstacle::Other:
        break;
    }
    return "a special file";
}

LockFile::LockFile(std::string path)
    : lockPath(std::move(path))
    , folder(folderOf(lockPath))
    , baseName(baseNameOf(lockPath))
{
}

void LockFile::release()
{
    dropTurn();
    if (fd >= 0) {
        unlinkOpenFile(lockPath, fd);
        ::close(fd);
        fd = -1;
    }
    dropRecord();
}

void LockFile::dropRecord()
{
    if (record >= 0) {
        if (!recordName.empty())
            unlinkOpenFile(recordName, record);
        ::close(record);
    }
    record = -1;
    recordName.clear();
}

// This process's owner text in an own file beside the lock.
bool LockFile::writeRecord()
{
    record = createOwnFile(folder, baseName, ".tmp", 0666, &recordName);
    if (record < 0) {
        errnum = errno;
        return false;
    }
    struct stat info;
    // On NFS a close writes the text back to the server: it is there before
    // its name is.
    const bool written = writeAll(record, ownerText(thisProcess()))
                         && ::close(::fcntl(record, F_DUPFD_CLOEXEC, 0)) == 0 && ::fstat(record, &info) == 0;
    if (!written) {
        errnum = errno;
        dropRecord();
        return false;
    }
    recordTimeNs = timeNs(info.st_mtim);
    recordWrittenMs = steadyMs();
    return true;
}

// Puts the record in place as the lock file: 0 (the record is the lock
// then), EEXIST when a lock is there, else the errno.
int LockFile::placeRecord()
{
    if (::link(recordName.c_str(), lockPath.c_str()) == 0) {
        unlinkOpenFile(recordName, record);
        recordName.clear();
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    // A file system without links: a rename that replaces nothing.
    if (::renameat2(AT_FDCWD, recordName.c_str(), AT_FDCWD, lockPath.c_str(), RENAME_NOREPLACE) == 0) {
        recordName.clear();
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // Neither: the lock file is made and written at once. A judge that
    // meets it before its text is whole cannot tell its owner and waits.
    int made;
    do {
        made = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (made < 0 && errno == EINTR);
    if (made < 0)
        return errno;
    if (!writeAll(made, ownerText(thisProcess()))) {
        const int error = errno;
        unlinkOpenFile(lockPath, made);
        ::close(made);
        return error;
    }
    dropRecord();
    record = made;
    return 0;
}

bool LockFile::acquire(int waitMs, long long unprovenStaleMs)
{
    release();
    errnum = 0;
    blocker = Obstacle::None;
    takenOver = false;
    previous = ProcessOwner();
    standing = 0;
    lastHolder = ProcessOwner();
    lastSeen.clear();
    turnSeen.clear();
    const long long start = steadyMs();
    long long moving = start; // the latest sign that others' locks come and go
    const long long longest = waitMs > 0 ? std::max<long long>(waitMs, kBusyWaitMs) : 0;
    for (;;) {
        // The lock's stamp is its age to judges of other machines: a record
        // that waited long is written anew before it is placed.
        if (record >= 0 && steadyMs() - recordWrittenMs > unprovenStaleMs / 4)
            dropRecord();
        if (record < 0 && !writeRecord())
            return false;
        // A waiter that has waited longer has the next turn: the lock is
        // left to it (a program that saves again and again would else take
        // it back each time before any waiter wakes).
        const bool yielding = !turn && othersTurn();
        const int placed = yielding ? EEXIST : placeRecord();
        if (placed == 0) {
            for (int tries = 0; tries < kNativeLockTries && ::flock(record, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
                 ++tries)
                ::usleep(1000);
            const int mine = record;
            record = -1;
            // Still the lock after it is locked and written: else a program
            // that judged it abandoned moved it, and a new record tries again.
            if (namesOpenFile(lockPath, mine)) {
                fd = mine;
                dropTurn();
                forgetSight(lockPath);
                sweepLeftovers(folder);
                return true;
            }
            ::close(mine);
            continue;
        }
        if (placed != EEXIST) {
            errnum = placed;
            dropRecord();
            dropTurn();
            return false;
        }
        const std::string before = lastSeen;
        const Judgement judgement = yielding ? Judgement::Held : judge(unprovenStaleMs);
        if (judgement == Judgement::Removed)
            continue;
        if (judgement == Judgement::NoLock) {
            dropRecord();
            dropTurn();
            return false;
        }
        // The lock gone, or another's since the last look: saves go through,
        // and this one's turn comes.
        const long long now = steadyMs();
        if (yielding || judgement == Judgement::Vanished || (!before.empty() && lastSeen != before))
            moving = now;
        const long long left = std::min(waitMs - (now - moving), longest - (now - start));
        if (left <= 0) {
            dropRecord();
            dropTurn();
            return false;
        }
        if (judgement == Judgement::Held && !yielding && !turn && now - start >= kTurnAfterMs)
            takeTurn();
        // A few milliseconds, not the same for every waiter: one that wakes
        // in step with another's saves would never find the lock free. The
        // one whose turn is next looks more often: the lock is left to it.
        const long long pause = turn ? 200 + (long long)(pauseUs() % 500) : 1000 + (long long)(pauseUs() % 4000);
        if (judgement == Judgement::Held)
            ::usleep(useconds_t(std::min(left * 1000, pause)));
    }
}

std::string LockFile::turnPath() const
{
    return lockPath + ".next";
}

// The turn is a symbolic link whose text is its claimant's owner tag
// (ProcessOwner.h): made at once and whole (a link never replaces a name),
// and read without opening anything.
void LockFile::takeTurn()
{
    struct stat made;
    if (::symlink(ownerTag(thisProcess()).c_str(), turnPath().c_str()) != 0 || ::lstat(turnPath().c_str(), &made) != 0)
        return; // another's, or none can be made here: the wait goes on without
    turn = true;
    turnInode = made.st_ino;
}

void LockFile::dropTurn()
{
    if (!turn)
        return;
    struct stat entry;
    if (::lstat(turnPath().c_str(), &entry) == 0 && S_ISLNK(entry.st_mode) && entry.st_ino == turnInode)
        ::unlink(turnPath().c_str());
    turn = false;
}

bool LockFile::othersTurn()
{
    struct stat entry;
    if (::lstat(turnPath().c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode))
        return false;
    char tag[256];
    const ssize_t length = ::readlink(turnPath().c_str(), tag, sizeof tag - 1);
    if (length <= 0)
        return false;
    const std::string claimant(tag, std::size_t(length));
    // A gone waiter's turn goes; one that holds it long (stopped, or of
    // another machine) is passed over.
    if (tagFate(claimant) == OwnerFate::Gone) {
        struct stat again;
        if (::lstat(turnPath().c_str(), &again) == 0 && again.st_ino == entry.st_ino)
            ::unlink(turnPath().c_str());
        return false;
    }
    const std::string seen = std::to_string((unsigned long long)entry.st_ino) + ':'
                             + std::to_string(timeNs(entry.st_ctim)) + ':' + claimant;
    const long long now = steadyMs();
    if (seen != turnSeen) {
        turnSeen = seen;
        turnSince = now;
    }
    return now - turnSince < kTurnHeldMs;
}

LockFile::Judgement LockFile::judge(long long unprovenStaleMs)
{
    lastHolder = ProcessOwner();
    lastHolderUid = uid_t(-1);
    lastUnreadable = false;
    // No lock is ever anything but a regular file: what else stands there
    // stays until the user removes it, and is not opened (a device).
    struct stat entry;
    if (::lstat(lockPath.c_str(), &entry) != 0)
        return errno == ENOENT ? Judgement::Vanished : Judgement::Held;
    if (!S_ISREG(entry.st_mode)) {
        blocker = obstacleOf(lockPath, entry);
        return Judgement::NoLock;
    }
    int judged = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A lock this user may not read: its owner cannot be told, but the file
    // can be held for the judgement (O_PATH reads nothing).
    const bool readable = judged >= 0;
    if (!readable && (errno == EACCES || errno == EPERM))
        judged = ::open(lockPath.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (judged < 0)
        return errno == ENOENT ? Judgement::Vanished : Judgement::Held;
    struct stat info;
    if (::fstat(judged, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(judged);
        return Judgement::Held;
    }
    lastHolderUid = info.st_uid;
    lastUnreadable = !readable;
    lastSeen = std::to_string((unsigned long long)info.st_dev) + ':' + std::to_string((unsigned long long)info.st_ino)
               + ':' + std::to_string(timeNs(info.st_ctim)) + ':' + std::to_string(timeNs(info.st_mtim));
    // Where the file system has locks, a live owner holds it, and so does
    // a judge while it judges: two never take the same lock over.
    const bool unheld = readable && ::flock(judged, LOCK_EX | LOCK_NB) == 0;
    const bool heldNatively = readable && !unheld && errno == EWOULDBLOCK;
    std::string text(kMaxLockSize, '\0');
    const ssize_t length = readable ? ::pread(judged, &text[0], text.size(), 0) : 0;
    text.resize(length > 0 ? std::size_t(length) : 0);
    lastSeen += ':' + text;
    ProcessOwner owner;
    const bool named = parseOwnerText(text, &owner);
    if (named)
        lastHolder = owner;
    const OwnerFate fate = named ? ownerFate(owner) : OwnerFate::Unknown;
    // Held natively: its live owner, or a judge that judges it now.
    bool stale = !heldNatively && fate == OwnerFate::Gone;
    long long stood = 0;
    // Nothing tells whether the owner runs (another machine's, no whole
    // text, or a live process id of a lock without a start time that nobody
    // holds): how long the lock has stood unchanged decides.
    if (!stale && !heldNatively && (fate == OwnerFate::Unknown || (unheld && owner.started == 0))) {
        const long long byStamps = (recordTimeNs - placedNs(info)) / 1000000;
        stood = std::max(byStamps, unchangedForMs(lockPath, info, text));
        stale = stood > unprovenStaleMs;
    }
    if (!stale || !namesOpenFile(lockPath, judged)) {
        ::close(judged);
        return stale ? Judgement::Vanished : Judgement::Held;
    }
    // Moved to an own name first (atomic): only then is it sure which file
    // went. Another program's new lock, moved by a race, goes back, unless
    // the name was taken again meanwhile.
    std::string moved;
    const auto move = [this](const std::string& name) { return ::rename(lockPath.c_str(), name.c_str()) == 0; };
    if (!claimOwnName(folder, baseName, ".tmp", move, &moved)) {
        const int error = errno;
        ::close(judged);
        // Abandoned, but this user may not move it (another user's, in a
        // folder whose sticky bit keeps it): no lock file can be had here.
        if (error == EPERM || error == EACCES) {
            errnum = error;
            return Judgement::NoLock;
        }
        return error == ENOENT ? Judgement::Vanished : Judgement::Held;
    }
    const bool judgedOne = namesOpenFile(moved, judged);
    const bool givenBack = !judgedOne && ::link(moved.c_str(), lockPath.c_str()) == 0;
    (void)givenBack;
    ::unlink(moved.c_str());
    ::close(judged);
    if (!judgedOne)
        return Judgement::Vanished;
    forgetSight(lockPath);
    if (fate != OwnerFate::Gone) {
        takenOver = true;
        previous = owner;
        standing = stood;
    }
    return Judgement::Removed;
}

} // namespace filesafety
