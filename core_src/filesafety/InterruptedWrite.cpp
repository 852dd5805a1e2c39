#include "filesafety/InterruptedWrite.h"

#include "filesafety/FileReplacer.h"
#include "filesafety/LockFile.h"
#include "filesafety/OwnFiles.h"
#include "filesafety/ProcessOwner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace filesafety {
namespace {

const std::string kOld = ".old";
const std::string kNew = ".new";
// The copies a repair keeps for the user beside the file.
const std::string kBefore = ".before-stopped-save";
const std::string kAfter = ".after-stopped-save";
// How long a repair waits for another program's repair of the same file.
constexpr int kRepairWaitMs = 5000;
// How often a file that keeps changing under a repair is judged.
constexpr int kJudgements = 4;
constexpr std::size_t kChunk = 64 * 1024;

// Process-wide state is made at its first use and never destroyed: a save
// or a program data destroyed by the exit handlers still finds it whole.
struct Handlers {
    InterruptedWriteHandler set;
    std::vector<std::pair<int, InterruptedWriteHandler>> added; // the latest last
    int lastKey = 0;
    RepairObserver observer;
};
std::mutex& handlerMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
Handlers& handlers()
{
    static auto* given = new Handlers;
    return *given;
}

void observe(RepairStep step, const std::string& target)
{
    RepairObserver observer;
    {
        std::lock_guard<std::mutex> guard(handlerMutex());
        observer = handlers().observer;
    }
    if (observer)
        observer(step, target);
}

// The folders read from, as their first listing found them, with the stems
// that own copies stood for. `recent` is a file-system time taken before
// the latest look: a file changed before it that a look finds without
// marks is known so.
struct Listed {
    std::set<std::string> stems;
    long long recent = 0;
};
FolderMemory<Listed>& listed() // its mutex also keeps this process's repairs apart
{
    static auto* memory = new FolderMemory<Listed>;
    return *memory;
}

// The files seen without marks, by the name they were read by: a file is
// looked at again only once its inode or change time moved (a writer's
// mark, on the file or beside it, is followed by its write).
struct Known {
    dev_t device = 0;
    ino_t inode = 0;
    long long changed = 0;
    bool operator==(const Known& other) const
    {
        return device == other.device && inode == other.inode && changed == other.changed;
    }
};
Known knownOf(const struct stat& info)
{
    return Known{info.st_dev, info.st_ino, changeTime(info)};
}
// By a hash of the name: two names of one hash meet only where they name
// one file (its device and inode), unchanged.
constexpr std::size_t kMaxClean = std::size_t(1) << 17;
std::uint64_t nameKey(const std::string& path)
{
    return std::uint64_t(std::hash<std::string>{}(path));
}
std::mutex& cleanMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::unordered_map<std::uint64_t, Known>& cleanFiles()
{
    static auto* files = new std::unordered_map<std::uint64_t, Known>;
    return *files;
}
bool isClean(const std::string& path, const Known& file)
{
    const std::uint64_t key = nameKey(path);
    std::lock_guard<std::mutex> guard(cleanMutex());
    const auto found = cleanFiles().find(key);
    return found != cleanFiles().end() && found->second == file;
}
void noteClean(const std::string& path, const Known& file)
{
    const std::uint64_t key = nameKey(path);
    std::lock_guard<std::mutex> guard(cleanMutex());
    auto& files = cleanFiles();
    if (files.size() >= kMaxClean && !files.count(key))
        files.clear();
    files[key] = file;
}
std::atomic<std::size_t> listings{0};

// The marks told of that stay (a copy beside a changed file that could not
// be moved aside, a writer's this process cannot judge): the file as it was
// then, told once. Each process remembers what it judged; a notice given
// is also remembered on the copy itself (an extended attribute of the .new,
// else the .old, where the file system and the copy's permissions allow),
// so that later runs of any of the programs do not give it again. The two
// kinds are remembered apart: a program that can judge the writer repairs
// what one that could not only told.
enum class Mark { Kept, Unjudged };
struct Told {
    Mark kind = Mark::Kept;
    long long changed = 0;
    off_t size = 0;
    bool operator==(const Told& other) const
    {
        return kind == other.kind && changed == other.changed && size == other.size;
    }
};
std::map<std::string, Told>& told()
{
    static auto* marks = new std::map<std::string, Told>;
    return *marks;
}
constexpr std::size_t kMaxTold = 256;
const char* const kToldAttribute = "user.terrant.told";

std::string toldValue(Mark kind, const struct stat& file)
{
    return std::string(kind == Mark::Unjudged ? "unjudged:" : "")
           + std::to_string((unsigned long long)file.st_dev) + ':' + std::to_string((unsigned long long)file.st_ino)
           + ':' + std::to_string(changeTime(file)) + ':' + std::to_string((long long)file.st_size);
}

// `copy` the descriptor of the copy that remembers the notice (-1: none).
bool toldBefore(Mark kind, const std::string& mark, const struct stat& file, int copy)
{
    const auto known = told().find(mark);
    if (known != told().end() && known->second == Told{kind, changeTime(file), file.st_size})
        return true;
    if (copy < 0)
        return false;
    char value[128];
    const ssize_t got = ::fgetxattr(copy, kToldAttribute, value, sizeof value);
    return got > 0 && std::string(value, std::size_t(got)) == toldValue(kind, file);
}

// `copy` as for toldBefore: where a notice was given, else -1.
void noteTold(Mark kind, const std::string& mark, const struct stat& file, int copy)
{
    if (told().size() >= kMaxTold && !told().count(mark))
        told().clear();
    told()[mark] = Told{kind, changeTime(file), file.st_size};
    if (copy >= 0) {
        const std::string value = toldValue(kind, file);
        ::fsetxattr(copy, kToldAttribute, value.data(), value.size(), 0);
    }
}

// The mark of a write in place on the file itself: the name written
// through, a NUL, the old content's copy (both absolute).
const char* const kWritingAttribute = "user.terrant.writing";
// The byte of a file that the lock of its repairs holds: far past any
// content, so that no lock another program takes on the content meets it.
constexpr off_t kRepairLockByte = off_t(1) << 62;

std::string absolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char here[PATH_MAX];
    return ::getcwd(here, sizeof here) ? std::string(here) + '/' + path : path;
}

bool parseWritingMark(const std::string& value, std::string* target, std::string* old)
{
    const std::size_t nul = value.find('\0');
    if (nul == std::string::npos)
        return false;
    *target = value.substr(0, nul);
    *old = value.substr(nul + 1);
    return !target->empty() && (*target)[0] == '/' && !old->empty() && (*old)[0] == '/'
           && old->find('\0') == std::string::npos;
}

// File systems seen to keep no extended attributes: their files are not
// asked for the mark again.
std::mutex& plainDevicesMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::set<dev_t>& plainDevices()
{
    static auto* devices = new std::set<dev_t>;
    return *devices;
}

// The mark on the file `path` (of the file system `device`).
bool readWritingMark(const std::string& path, dev_t device, std::string* target, std::string* old)
{
    {
        std::lock_guard<std::mutex> guard(plainDevicesMutex());
        if (plainDevices().count(device))
            return false;
    }
    char value[512];
    ssize_t got = ::getxattr(path.c_str(), kWritingAttribute, value, sizeof value);
    if (got < 0 && errno == ENOTSUP) {
        std::lock_guard<std::mutex> guard(plainDevicesMutex());
        if (plainDevices().size() < 64)
            plainDevices().insert(device);
    }
    if (got < 0 && errno == ERANGE) {
        std::vector<char> longer(2 * PATH_MAX + 2);
        got = ::getxattr(path.c_str(), kWritingAttribute, longer.data(), longer.size());
        return got > 0 && parseWritingMark(std::string(longer.data(), std::size_t(got)), target, old);
    }
    return got > 0 && parseWritingMark(std::string(value, std::size_t(got)), target, old);
}

bool sameFile(const std::string& one, const std::string& other)
{
    struct stat a, b;
    return ::lstat(one.c_str(), &a) == 0 && ::lstat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev
           && a.st_ino == b.st_ino;
}

int openFile(const std::string& path, int flags)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads `length` bytes at `at` (fewer at the end of the file); -1 on error.
ssize_t readAt(int fd, char* buffer, std::size_t length, off_t at)
{
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, buffer + got, length - got, at + off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    return ssize_t(got);
}

// An open file and its status as judged.
struct Content {
    int fd = -1;
    struct stat info {};
};

// The file and the two copies of one mark, closed when done.
struct Opened {
    Content old, fresh, file;
    bool writable = true;
    Opened() = default;
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened()
    {
        for (int fd : {old.fd, fresh.fd, file.fd})
            if (fd >= 0)
                ::close(fd);
    }
};

enum class Holds {
    Old,        // the old content whole
    New,        // the new content whole
    Cut,        // a state the write in place leaves and no write of a content whole does
    CutOrOther, // a state it may leave, and so may another's write
    Other,      // a state it does not leave: another wrote the file since
    Unreadable,
};

// What `file` holds against the old content and the new one (`fresh.fd` -1
// when there is none); `powerCut` when blocks of each may stand. The write
// in place goes from the start of the file: a head of the new content, then
// the old one's rest, or zeros past the old size where a longer content set
// the size first, in the old size or that longer one's. Killed, the writer
// of earlier versions left a head of a longer new content alone too, which
// is also what a write of that head whole leaves.
Holds judge(const Content& file, const Content& old, const Content& fresh, bool powerCut)
{
    const off_t size = file.info.st_size;
    const off_t oldSize = old.info.st_size;
    const bool hasNew = fresh.fd >= 0;
    const off_t newSize = hasNew ? fresh.info.st_size : 0;
    bool sameOld = size == oldSize;
    bool sameNew = hasNew && size == newSize;
    bool inHead = hasNew; // each byte so far the new content's
    bool ordered = hasNew && (size == oldSize || (size == newSize && newSize > oldSize));
    // A power cut leaves any block of either, zeros past the old size, and
    // a size between theirs.
    bool blocks = hasNew && powerCut && size >= std::min(oldSize, newSize) && size <= std::max(oldSize, newSize);
    std::vector<char> buffers(3 * kChunk);
    char* mine = buffers.data();
    char* before = mine + kChunk;
    char* after = before + kChunk;
    for (off_t at = 0; at < size && (sameOld || sameNew || inHead || ordered || blocks); at += off_t(kChunk)) {
        const std::size_t want = std::size_t(std::min<off_t>(off_t(kChunk), size - at));
        const ssize_t got = readAt(file.fd, mine, want, at);
        const ssize_t gotOld = at < oldSize ? readAt(old.fd, before, want, at) : 0;
        const ssize_t gotNew = hasNew && at < newSize ? readAt(fresh.fd, after, want, at) : 0;
        if (got != ssize_t(want) || gotOld < 0 || gotNew < 0)
            return Holds::Unreadable;
        for (std::size_t i = 0; i < want; ++i) {
            const bool isOld = ssize_t(i) < gotOld && mine[i] == before[i];
            const bool isNew = ssize_t(i) < gotNew && mine[i] == after[i];
            const bool zeroPastOld = at + off_t(i) >= oldSize && mine[i] == 0;
            sameOld = sameOld && isOld;
            sameNew = sameNew && isNew;
            inHead = inHead && isNew;
            ordered = ordered && (inHead || isOld || zeroPastOld);
            blocks = blocks && (isOld || isNew || zeroPastOld);
        }
    }
    if (sameOld)
        return Holds::Old;
    if (sameNew)
        return Holds::New;
    if (ordered && !inHead)
        return Holds::Cut;
    if ((inHead && size >= oldSize) || blocks)
        return Holds::CutOrOther;
    return Holds::Other;
}

std::string withSuffix(const std::string& path, const std::string& from, const std::string& to)
{
    return path.substr(0, path.size() - from.size()) + to;
}

// Whether the file open as `file` changed since it was judged, or `target`
// leads to another file now.
bool moved(const std::string& target, const Content& file)
{
    struct stat now, named;
    return ::fstat(file.fd, &now) != 0 || ::stat(target.c_str(), &named) != 0 || now.st_size != file.info.st_size
           || changeTime(now) != changeTime(file.info) || named.st_dev != now.st_dev || named.st_ino != now.st_ino;
}

// What the file holds, whole and synced in a visible copy beside it: its
// descriptor (the name in `*name`), or -1 with errno.
int keepWhatItHolds(const std::string& target, const Content& file, std::string* name)
{
    int made = -1;
    const auto create = [&made](const std::string& candidate) {
        do {
            made = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (made < 0 && errno == EINTR);
        return made >= 0;
    };
    if (!claimVisibleName(target, kAfter, create, name))
        return -1;
    shareReadingLike(made, file.info);
    int error = copyContent(file.fd, made, file.info.st_size);
    if (error == 0 && ::fsync(made) != 0 && errno != EINVAL)
        error = errno;
    if (error == 0)
        error = syncFolder(folderOf(target));
    if (error != 0) {
        unlinkOpenFile(*name, made);
        ::close(made);
        name->clear();
        errno = error;
        return -1;
    }
    return made;
}

// The old content's copy moved to a visible name beside `target` (a link
// never replaces a name); true with the name in `*name`.
bool moveAside(const std::string& oldPath, int old, const std::string& target, std::string* name)
{
    bool renamed = false;
    const auto move = [&](const std::string& candidate) {
        if (::link(oldPath.c_str(), candidate.c_str()) == 0)
            return true;
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
            return false;
        // A file system without links: a rename that replaces nothing.
        renamed = ::renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0;
        return renamed;
    };
    if (!claimVisibleName(target, kBefore, move, name))
        return false;
    if (!renamed)
        unlinkOpenFile(oldPath, old);
    return true;
}

// Removes the copies of one mark. The .old goes last where the file holds
// the old content: while it stands a later look still finds the file
// proven whole. False when one stays.
bool removeCopies(const Opened& o, const std::string& oldPath, const std::string& newPath, bool markerFirst)
{
    bool removed = true;
    if (markerFirst)
        removed = unlinkOpenFile(oldPath, o.old.fd);
    if (o.fresh.fd >= 0)
        removed = unlinkOpenFile(newPath, o.fresh.fd) && removed;
    if (!markerFirst)
        removed = unlinkOpenFile(oldPath, o.old.fd) && removed;
    return removed;
}

enum class Step { Resolved, Refused, Moved };

// The old content back in the file judged cut (`mayBeAnother's`: the
// state may be another's write too, which only the notice tells). What the
// file holds is kept, synced, beside it first, whatever the judgement: a
// later write may look like a cut.
Step putBack(const std::string& target, const std::string& oldPath, const std::string& newPath, const Opened& o,
             bool mayBeAnothers, InterruptedWrite* notice, bool* tell, std::string* problem)
{
    const std::string why = mayBeAnothers ? "it may be cut by a save that stopped before it was done, or written "
                                            "since by another program, "
                                          : "it is cut by a save that stopped before it was done, ";
    if (!o.writable) {
        *problem = why + "and its content before that save could not be put back (" + std::strerror(EACCES)
                   + "); that content is kept in " + oldPath;
        return Step::Refused;
    }
    std::string found;
    const int kept = keepWhatItHolds(target, o.file, &found);
    if (kept < 0 && moved(target, o.file))
        return Step::Moved; // cut short while it was copied
    if (kept < 0) {
        *problem = why + "and what it holds could not be kept beside it (" + std::string(std::strerror(errno))
                   + "); its content before that save is kept in " + oldPath;
        return Step::Refused;
    }
    // Right before it is written: a file that moved since is judged afresh.
    if (moved(target, o.file)) {
        unlinkOpenFile(found, kept);
        ::close(kept);
        return Step::Moved;
    }
    ::close(kept);
    observe(RepairStep::Writing, target);
    int error = copyContent(o.old.fd, o.file.fd, o.old.info.st_size);
    if (error == 0 && ::ftruncate(o.file.fd, o.old.info.st_size) != 0)
        error = errno;
    if (error == 0 && ::fsync(o.file.fd) != 0 && errno != EINVAL)
        error = errno;
    if (error != 0) {
        *problem = why + "and its content before that save could not be put back (" + std::strerror(error)
                   + "); that content is kept in " + oldPath + ", what it held in " + found;
        return Step::Refused;
    }
    unmarkWriteInPlace(o.file.fd, oldPath);
    notice->copiesLeft = !removeCopies(o, oldPath, newPath, false);
    notice->outcome = mayBeAnothers ? InterruptedWrite::Outcome::PutBackKept : InterruptedWrite::Outcome::PutBack;
    notice->found = found;
    *tell = true;
    return Step::Resolved;
}

// Judges the file against one mark of a gone writer and puts it right.
Step repairOnce(const std::string& target, const std::string& oldPath, InterruptedWrite* notice, bool* tell,
                std::string* problem)
{
    const std::string newPath = withSuffix(oldPath, kOld, kNew);
    Opened o;
    o.old.fd = openFile(oldPath, O_RDONLY);
    if (o.old.fd < 0) {
        if (errno == ENOENT)
            return Step::Resolved; // resolved meanwhile
        *problem = "it may be cut by a save that stopped before it was done; its content before that save is kept "
                   "in " + oldPath + ", which cannot be read (" + std::strerror(errno) + ")";
        return Step::Refused;
    }
    o.fresh.fd = openFile(newPath, O_RDONLY);
    o.file.fd = openFile(target, O_RDWR);
    if (o.file.fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
        o.writable = false;
        o.file.fd = openFile(target, O_RDONLY);
    }
    if (o.file.fd < 0 || ::fstat(o.file.fd, &o.file.info) != 0 || ::fstat(o.old.fd, &o.old.info) != 0
        || !S_ISREG(o.file.info.st_mode) || !S_ISREG(o.old.info.st_mode)
        || (o.fresh.fd >= 0 && (::fstat(o.fresh.fd, &o.fresh.info) != 0 || !S_ISREG(o.fresh.info.st_mode)))) {
        // Nothing left to put back into, or nothing to put back.
        return Step::Resolved;
    }
    if (toldBefore(Mark::Kept, oldPath, o.file.info, o.fresh.fd >= 0 ? o.fresh.fd : o.old.fd))
        return Step::Resolved;
    notice->target = target;
    std::string stem, tag;
    parseOwnName(baseNameOf(oldPath), kOld, &stem, &tag);
    Holds holds = judge(o.file, o.old, o.fresh, tagBootedSince(tag));
    // The writer writes the file after it named the mark.
    if (holds == Holds::Cut && changeTime(o.file.info) < changeTime(o.old.info))
        holds = Holds::CutOrOther;
    observe(RepairStep::Judged, target);
    switch (holds) {
    case Holds::Old:
        unmarkWriteInPlace(o.file.fd, oldPath);
        removeCopies(o, oldPath, newPath, false);
        return Step::Resolved;
    case Holds::New:
        if (::fsync(o.file.fd) != 0 && errno != EINVAL)
            break;
        unmarkWriteInPlace(o.file.fd, oldPath);
        notice->copiesLeft = !removeCopies(o, oldPath, newPath, true);
        notice->outcome = InterruptedWrite::Outcome::KeptNew;
        *tell = true;
        return Step::Resolved;
    case Holds::Cut:
    case Holds::CutOrOther:
        return putBack(target, oldPath, newPath, o, holds == Holds::CutOrOther, notice, tell, problem);
    case Holds::Other: {
        if (o.fresh.fd < 0) {
            *problem = "it may be cut by a save that stopped before it was done; its content before that save is "
                       "kept in " + oldPath + ": check the file, then remove that copy or put it in the file's place";
            return Step::Refused;
        }
        // The file stays as another wrote it; the old content is kept where
        // the user sees it, told once: no mark stays. Where it cannot be
        // moved, the mark stays and is told once in this process.
        std::string kept;
        unmarkWriteInPlace(o.file.fd, oldPath);
        if (moveAside(oldPath, o.old.fd, target, &kept)) {
            notice->copy = kept;
            notice->copiesLeft = !unlinkOpenFile(newPath, o.fresh.fd);
        } else {
            notice->copy = oldPath;
            noteTold(Mark::Kept, oldPath, o.file.info, o.fresh.fd);
        }
        notice->outcome = InterruptedWrite::Outcome::ChangedSince;
        *tell = true;
        return Step::Resolved;
    }
    case Holds::Unreadable:
        break;
    }
    *problem = "it is cut by a save that stopped before it was done, and its content before that save could not "
               "be put back (" + std::string(std::strerror(errno ? errno : EIO)) + "); that content is kept in "
               + oldPath;
    return Step::Refused;
}

// Resolves one copy of a gone writer, under the lock of the file's repairs:
// true with what the user is told in `*notice` (outcome set, `*tell`),
// false with `*problem`.
bool resolveOne(const std::string& target, const std::string& oldPath, InterruptedWrite* notice, bool* tell,
                std::string* problem)
{
    *tell = false;
    int fd = openFile(target, O_RDWR);
    if (fd < 0)
        fd = openFile(target, O_RDONLY);
    RepairLock lock(target);
    const bool locked = lock.take(fd, problem);
    if (fd >= 0)
        ::close(fd); // the lock holds its own descriptor
    if (!locked)
        return false;
    for (int judged = 0; judged < kJudgements; ++judged) {
        const Step step = repairOnce(target, oldPath, notice, tell, problem);
        if (step != Step::Moved)
            return step == Step::Resolved;
    }
    *problem = "it may be cut by a save that stopped before it was done, and it kept changing while that was put "
               "right; its content before that save is kept in " + oldPath;
    return false;
}

// A mark of a writer this process cannot judge (another machine's or PID
// namespace's, or one that saw no /proc): it may live, so nothing is
// touched; beside a file in a state such a write may leave, that is told,
// once for each state of the file.
void noteUnjudged(const std::string& target, const std::string& oldPath, std::vector<InterruptedWrite>* notices)
{
    const std::string newPath = withSuffix(oldPath, kOld, kNew);
    Opened o;
    o.old.fd = openFile(oldPath, O_RDONLY);
    o.fresh.fd = openFile(newPath, O_RDONLY);
    o.file.fd = openFile(target, O_RDONLY);
    if (o.old.fd < 0 || o.file.fd < 0 || ::fstat(o.file.fd, &o.file.info) != 0
        || ::fstat(o.old.fd, &o.old.info) != 0 || !S_ISREG(o.file.info.st_mode) || !S_ISREG(o.old.info.st_mode)
        || (o.fresh.fd >= 0 && (::fstat(o.fresh.fd, &o.fresh.info) != 0 || !S_ISREG(o.fresh.info.st_mode))))
        return;
    const int remembers = o.fresh.fd >= 0 ? o.fresh.fd : o.old.fd;
    if (toldBefore(Mark::Unjudged, oldPath, o.file.info, remembers))
        return;
    // Its machine may have lost power since.
    const Holds holds = judge(o.file, o.old, o.fresh, true);
    const bool quiet = holds == Holds::Old || holds == Holds::New || holds == Holds::Unreadable
                       || (holds == Holds::Other && o.fresh.fd >= 0);
    noteTold(Mark::Unjudged, oldPath, o.file.info, quiet ? -1 : remembers);
    if (quiet)
        return;
    InterruptedWrite notice;
    notice.outcome = InterruptedWrite::Outcome::Unjudged;
    notice.target = target;
    notice.copy = oldPath;
    if (o.fresh.fd >= 0)
        notice.newCopy = newPath;
    notices->push_back(notice);
}

void tellUser(const std::vector<InterruptedWrite>& notices)
{
    InterruptedWriteHandler handler;
    {
        std::lock_guard<std::mutex> guard(handlerMutex());
        const Handlers& given = handlers();
        handler = given.added.empty() ? given.set : given.added.back().second;
    }
    for (const InterruptedWrite& notice : notices) {
        if (handler)
            handler(notice);
        else
            std::fprintf(stderr, "%s\n", interruptedWriteText(notice).c_str());
    }
}

} // namespace

std::string repairLockPath(const std::string& target)
{
    const std::string folder = folderOf(target);
    return (folder == "/" ? std::string("/") : folder + '/') + '.' + ownStem(baseNameOf(target)) + ".repair.lock";
}

bool lockRepairs(LockFile& lock, const std::string& target, std::string* problem)
{
    // Where no lock file can be made (a folder this user may not write, an
    // abandoned one this user may not move), repairs go on without.
    const auto taken = [&](int waitMs) { return lock.acquire(waitMs) || lock.error() != 0; };
    bool had = taken(0);
    if (!had && lock.obstacle() == LockFile::Obstacle::None) {
        observe(RepairStep::WaitingForLock, target);
        had = taken(kRepairWaitMs);
    }
    if (lock.obstacle() != LockFile::Obstacle::None) {
        *problem = std::string("in place of the lock of its repairs stands ") + LockFile::obstacleName(lock.obstacle())
                   + ", not a lock file: " + lock.path() + "; remove or rename it";
        return false;
    }
    if (!had) {
        *problem = "another program (" + ownerDescription(lock.holder()) + ") is putting right a save of it that "
                   "stopped before it was done, or writing it in place (it holds " + lock.path() + "); try again "
                   "when it is done";
        return false;
    }
    if (lock.tookOver()) {
        InterruptedWrite notice;
        notice.outcome = InterruptedWrite::Outcome::LockTakenOver;
        notice.target = target;
        notice.copy = lock.path();
        notice.holder = lock.previousOwner();
        notice.standingMs = lock.previousStandingMs();
        tellUser({notice});
    }
    return true;
}

bool RepairLock::take(int fd, std::string* problem)
{
    release();
    if (!lockRepairs(file, target, problem))
        return false;
    held = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (held < 0)
        return true;
    struct flock range {};
    range.l_type = (::fcntl(held, F_GETFL) & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = kRepairLockByte;
    range.l_len = 1;
    const auto start = std::chrono::steady_clock::now();
    bool waiting = false;
    for (;;) {
        if (::fcntl(held, F_OFD_SETLK, &range) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EACCES) {
            // Refused (no lock service, an old kernel): the lock file alone.
            ::close(held);
            held = -1;
            return true;
        }
        if (!waiting)
            observe(RepairStep::WaitingForLock, target);
        waiting = true;
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kRepairWaitMs))
            break;
        ::usleep(10000);
    }
    ::close(held);
    held = -1;
    file.release();
    *problem = "another program is putting right a save of it that stopped before it was done, or writing it in "
               "place, through another of its names (it holds the file's lock); try again when it is done";
    return false;
}

void RepairLock::release()
{
    if (held >= 0) {
        struct flock range {};
        range.l_type = F_UNLCK;
        range.l_whence = SEEK_SET;
        range.l_start = kRepairLockByte;
        range.l_len = 1;
        ::fcntl(held, F_OFD_SETLK, &range);
        ::close(held);
        held = -1;
    }
    file.release();
}

int markWriteInPlace(int fd, const std::string& target, const std::string& oldCopy)
{
    std::string value = absolutePath(target);
    value += '\0';
    value += absolutePath(oldCopy);
    if (::fsetxattr(fd, kWritingAttribute, value.data(), value.size(), 0) != 0)
        return 0;
    // Synced: after a power cut the mark stands wherever a write may.
    if (::fsync(fd) == 0 || errno == EINVAL)
        return 0;
    const int error = errno;
    ::fremovexattr(fd, kWritingAttribute);
    return error;
}

void unmarkWriteInPlace(int fd, const std::string& oldCopy)
{
    const int saved = errno;
    std::vector<char> value(2 * PATH_MAX + 2);
    const ssize_t got = ::fgetxattr(fd, kWritingAttribute, value.data(), value.size());
    std::string target, old;
    if (got > 0 && parseWritingMark(std::string(value.data(), std::size_t(got)), &target, &old)
        && (old == absolutePath(oldCopy) || sameFile(old, oldCopy)))
        ::fremovexattr(fd, kWritingAttribute);
    errno = saved;
}

std::string interruptedWriteText(const InterruptedWrite& write)
{
    std::string text;
    switch (write.outcome) {
    case InterruptedWrite::Outcome::PutBack:
        text = "A save of " + write.target + " stopped before it was done and left the file cut; its content "
               "before that save has been put back, and what the file held is kept in " + write.found + ": check "
               "that copy, then remove it or put it in the file's place.";
        break;
    case InterruptedWrite::Outcome::KeptNew:
        text = "A save of " + write.target + " stopped after it had written the file whole; the file keeps the "
               "new content.";
        break;
    case InterruptedWrite::Outcome::ChangedSince:
        text = "A save of " + write.target + " stopped before it was done, and the file has changed since: it "
               "keeps its content. Its content before that save is kept in " + write.copy + ": check the file, "
               "then remove that copy or put it in the file's place.";
        break;
    case InterruptedWrite::Outcome::PutBackKept:
        text = "A save of " + write.target + " stopped before it was done and may have left the file cut, or "
               "another program wrote the file since; its content before that save has been put back, and what "
               "the file held is kept in " + write.found + ": check that copy, then remove it or put it in the "
               "file's place.";
        break;
    case InterruptedWrite::Outcome::LockTakenOver:
        text = "The lock file " + write.copy + " of " + ownerDescription(write.holder) + " had stood unchanged for "
               + std::to_string(write.standingMs / 1000) + " s, longer than any save takes, and has been taken over. "
               "If that program still runs, close it.";
        break;
    case InterruptedWrite::Outcome::Removed:
        text = "A save of " + write.target + " stopped before it was done, and the file has been "
               + (write.byLink ? "replaced by a symbolic link" : "removed") + " since; its content before that "
               "save is kept in " + write.copy + ": check that copy, then remove it or put it in the file's place.";
        break;
    case InterruptedWrite::Outcome::Unjudged:
        text = write.target + " may be cut by a save that has not ended, or that this program cannot judge (of "
               "another machine, sandbox or container); its content before that save is kept in " + write.copy
               + (write.newCopy.empty() ? std::string() : ", the new content in " + write.newCopy)
               + ". Check the file; once that save has surely ended, "
               + (write.newCopy.empty() ? "put that copy in the file's place if it is cut, then remove that copy."
                                        : "put a copy in the file's place if it is cut, then remove the copies.");
        break;
    }
    if (write.copiesLeft)
        text += " The copies that save left beside it could not be removed.";
    return text;
}

InterruptedWriteHandler setInterruptedWriteHandler(InterruptedWriteHandler given)
{
    std::lock_guard<std::mutex> guard(handlerMutex());
    std::swap(handlers().set, given);
    return given;
}

int addInterruptedWriteHandler(InterruptedWriteHandler given)
{
    std::lock_guard<std::mutex> guard(handlerMutex());
    Handlers& all = handlers();
    all.added.emplace_back(++all.lastKey, std::move(given));
    return all.lastKey;
}

void removeInterruptedWriteHandler(int key)
{
    InterruptedWriteHandler removed; // destroyed outside the lock
    std::lock_guard<std::mutex> guard(handlerMutex());
    auto& added = handlers().added;
    const auto found = std::find_if(added.begin(), added.end(), [key](const auto& entry) { return entry.first == key; });
    if (found != added.end()) {
        removed = std::move(found->second);
        added.erase(found);
    }
}

RepairObserver setRepairObserver(RepairObserver given)
{
    std::lock_guard<std::mutex> guard(handlerMutex());
    std::swap(handlers().observer, given);
    return given;
}

namespace {

// Whether anything stands at the lock file of the repairs of `path`: a
// writer in place or a repair that runs, or one that stopped (it leaves
// the lock behind).
bool repairLockStands(const std::string& path)
{
    struct stat info;
    return ::lstat(repairLockPath(path).c_str(), &info) == 0 || errno != ENOENT;
}

// The copies in a folder, by what they are beside.
struct Copies {
    Listed seen; // the stems that own copies stood for
    std::vector<std::string> olds, news; // of gone writers, beside the stem asked for
    std::vector<std::string> unjudged;   // .olds of writers this program cannot judge
};

// Lists `folder` for the copies beside `stem`; false where it cannot be.
bool listCopies(const std::string& folder, const std::string& stem, Copies* copies)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    ++listings;
    const std::string prefix = folder == "/" ? std::string("/") : folder + '/';
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        std::string nameStem, tag;
        const bool isOld = parseOwnName(name, kOld, &nameStem, &tag);
        if (!isOld && !parseOwnName(name, kNew, &nameStem, &tag))
            continue;
        copies->seen.stems.insert(nameStem);
        if (nameStem != stem)
            continue;
        const OwnerFate fate = tagFate(tag);
        if (fate == OwnerFate::Gone)
            (isOld ? copies->olds : copies->news).push_back(prefix + name);
        else if (fate == OwnerFate::Unknown && isOld)
            copies->unjudged.push_back(prefix + name);
    }
    ::closedir(dir);
    return true;
}

// A new content whose old copy is gone: its write ended or never began.
void dropLoneNews(const Copies& copies)
{
    for (const std::string& fresh : copies.news) {
        const std::string old = withSuffix(fresh, kNew, kOld);
        if (std::find(copies.olds.begin(), copies.olds.end(), old) == copies.olds.end()
            && ::access(old.c_str(), F_OK) != 0)
            ::unlink(fresh.c_str());
    }
}

// The look at `folder` (stamped `stamp`, listed after the file-system time
// `since`) is kept with what it saw, and the files its last look knew
// without marks, unless copies of gone writers stood.
void keepLook(const std::string& folder, const FolderStamp& stamp, long long since, Copies&& copies)
{
    if (!copies.olds.empty() || !copies.news.empty()) {
        listed().forget(folder);
        return;
    }
    FolderMemory<Listed>::Entry entry{lookAt(stamp, since), std::move(copies.seen)};
    entry.seen.recent = since;
    listed().keep(folder, std::move(entry));
}

// The look this process has of the folder stamped `stamp` (another folder
// moved in at its path is not it); null for none. Under listed().mutex().
FolderMemory<Listed>::Entry* lookOf(const std::string& folder, const FolderStamp& stamp)
{
    auto* known = listed().find(folder);
    if (known && (known->look.stamp.device != stamp.device || known->look.stamp.inode != stamp.inode)) {
        listed().forget(folder);
        return nullptr;
    }
    return known;
}

// A name that stopped saves wrote in place, where no file stands now
// (removed since), or a link (`byLink`, its status `link`): what their gone
// writers' copies beside it hold of the old content is kept visibly and
// told. The link is known without marks once looked at.
void resolveRemoved(const std::string& path, bool byLink, const struct stat* link,
                    std::vector<InterruptedWrite>* notices)
{
    const std::string folder = folderOf(path);
    const std::string fileName = baseNameOf(path);
    const std::string stem = ownStem(fileName);
    std::lock_guard<std::recursive_mutex> guard(listed().mutex());
    FolderStamp stamp;
    if (!folderStamp(folder, &stamp))
        return;
    auto* known = lookOf(folder, stamp);
    const Known self = link ? knownOf(*link) : Known{};
    if (link && isClean(path, self))
        return;
    const long long before = std::max(known ? known->seen.recent : 0, stamp.changed);
    Copies copies;
    if (!known || known->seen.stems.count(stem) || repairLockStands(path)) {
        if (!listCopies(folder, stem, &copies))
            return;
        for (const std::string& old : copies.olds) {
            RepairLock lock(path);
            std::string refused;
            struct stat entry;
            // A file that came meanwhile is judged by its next read.
            if (!lock.take(-1, &refused) || (::lstat(path.c_str(), &entry) == 0 && !S_ISLNK(entry.st_mode)))
                continue;
            const int fd = openFile(old, O_RDONLY);
            if (fd < 0)
                continue;
            InterruptedWrite notice;
            notice.outcome = InterruptedWrite::Outcome::Removed;
            notice.target = path;
            notice.byLink = byLink;
            std::string kept;
            if (moveAside(old, fd, path, &kept)) {
                notice.copy = kept;
                const std::string fresh = withSuffix(old, kOld, kNew);
                notice.copiesLeft = ::access(fresh.c_str(), F_OK) == 0 && ::unlink(fresh.c_str()) != 0;
                notices->push_back(notice);
            } else {
                // It stays hidden: told once.
                struct stat none {};
                if (!toldBefore(Mark::Kept, old, none, fd)) {
                    noteTold(Mark::Kept, old, none, fd);
                    notice.copy = old;
                    notices->push_back(notice);
                }
            }
            ::close(fd);
        }
        dropLoneNews(copies);
        keepLook(folder, stamp, before, std::move(copies));
        known = listed().find(folder);
    }
    if (known && link && copies.olds.empty() && self.changed < before)
        noteClean(path, self);
}

bool resolveMarks(const std::string& path, const struct stat& info, bool again, std::string* problem);

// The mark on the file `path` names a write through another name of it
// (`writtenAs`), its old content in `old`: the copies are judged from here
// where that name leads to another file now or to none, else as a read of
// that name judges them. A mark whose copy is gone is dropped.
bool resolveMarkedElsewhere(const std::string& path, const struct stat& info, const std::string& writtenAs,
                            const std::string& old, std::vector<InterruptedWrite>* notices, std::string* problem)
{
    struct stat copy;
    if (::lstat(old.c_str(), &copy) != 0) {
        if (errno == ENOENT) {
            const int fd = openFile(path, O_RDWR);
            if (fd >= 0) {
                unmarkWriteInPlace(fd, old);
                ::close(fd);
            }
        }
        return true;
    }
    std::string stem, tag;
    // Only a mark of this routine: an own .old beside the name it names.
    if (!S_ISREG(copy.st_mode) || folderOf(old) != folderOf(writtenAs) || !parseOwnName(baseNameOf(old), kOld, &stem, &tag)
        || stem != ownStem(baseNameOf(writtenAs)))
        return true;
    struct stat named;
    if (::lstat(writtenAs.c_str(), &named) == 0 && S_ISREG(named.st_mode) && named.st_dev == info.st_dev
        && named.st_ino == info.st_ino)
        return resolveMarks(writtenAs, named, true, problem);
    std::lock_guard<std::recursive_mutex> guard(listed().mutex());
    switch (tagFate(tag)) {
    case OwnerFate::Gone: {
        // The lock the writer left beside the name it wrote through goes too.
        LockFile besideWritten(repairLockPath(writtenAs));
        if (repairLockStands(writtenAs) && !lockRepairs(besideWritten, writtenAs, problem))
            return false;
        InterruptedWrite notice;
        bool tell = false;
        if (!resolveOne(path, old, &notice, &tell, problem))
            return false;
        if (tell)
            notices->push_back(notice);
        return true;
    }
    case OwnerFate::Unknown:
        noteUnjudged(path, old, notices);
        return true;
    case OwnerFate::Alive:
        break;
    }
    return true;
}

} // namespace

bool resolveInterruptedWrites(const std::string& path, std::string* problem)
{
    struct stat info;
    if (::stat(path.c_str(), &info) == 0)
        return resolveMarks(path, info, true, problem);
    if (errno == ENOENT && ::lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
        std::vector<InterruptedWrite> notices;
        resolveRemoved(path, false, nullptr, &notices);
        tellUser(notices);
    }
    return true;
}

bool resolveInterruptedWrites(const std::string& path, const struct stat& info, std::string* problem)
{
    return resolveMarks(path, info, false, problem);
}

namespace {

// As resolveInterruptedWrites; `again`: a file known without marks too.
bool resolveMarks(const std::string& path, const struct stat& info, bool again, std::string* problem)
{
    if (!S_ISREG(info.st_mode))
        return true;
    const std::string folder = folderOf(path);
    const std::string fileName = baseNameOf(path);
    const std::string stem = ownStem(fileName);
    const Known self = knownOf(info);
    if (!again && isClean(path, self))
        return true;
    std::vector<InterruptedWrite> notices;
    bool resolved = true;
    bool elsewhere = false;
    std::string writtenAs, markedOld;
    {
        std::lock_guard<std::recursive_mutex> guard(listed().mutex());
        FolderStamp stamp;
        if (!folderStamp(folder, &stamp))
            return true;
        auto* known = lookOf(folder, stamp);
        // A file-system time before the looks that follow: a file changed
        // before it that they find without marks is known so, and a first
        // look taken after a time past the folder's stamp holds until the
        // stamp moves (one taken within that tick may have missed a change).
        // A file of the latest time known waits for the clock to pass it.
        long long before = std::max(known ? known->seen.recent : 0, stamp.changed);
        if (self.changed >= before || !known)
            before = std::max(before, fileSystemTime(stamp.device));
        // The mark on the file: a write in place through this name or another
        // (also on a file of one name: the name written through may be gone).
        const bool marked = readWritingMark(path, info.st_dev, &writtenAs, &markedOld);
        struct stat markFolder;
        const bool besideThis = marked && baseNameOf(writtenAs) == fileName
                                && ::stat(folderOf(writtenAs).c_str(), &markFolder) == 0
                                && markFolder.st_dev == stamp.device && markFolder.st_ino == stamp.inode;
        elsewhere = marked && !besideThis;
        // Copies beside this name: the folder's first look lists it. A
        // writer's copies come before its write: beside a file not changed
        // since the look began they stood then (the look saw them), and a
        // look that holds saw all; else a stopped writer's lock tells.
        Copies copies;
        const bool list = !known || known->seen.stems.count(stem) || besideThis
                          || (self.changed >= known->look.since && !known->look.holdsFor(stamp, self.changed)
                              && repairLockStands(path));
        if (list && listCopies(folder, stem, &copies)) {
            for (const std::string& old : copies.olds) {
                InterruptedWrite notice;
                bool tell = false;
                if (!resolveOne(path, old, &notice, &tell, problem))
                    resolved = false;
                else if (tell)
                    notices.push_back(notice);
            }
            dropLoneNews(copies);
            for (const std::string& old : copies.unjudged)
                noteUnjudged(path, old, &notices);
            const bool copiesHere = !copies.olds.empty() || copies.seen.stems.count(stem);
            keepLook(folder, stamp, std::max(before, self.changed), std::move(copies));
            known = copiesHere ? nullptr : listed().find(folder);
        }
        if (known) {
            known->seen.recent = std::max(known->seen.recent, before);
            if (!marked && self.changed < before)
                noteClean(path, self);
        }
    }
    if (elsewhere && resolved)
        resolved = resolveMarkedElsewhere(path, info, writtenAs, markedOld, &notices, problem);
    tellUser(notices);
    return resolved;
}

} // namespace

bool resolveInterruptedWritesAt(const std::string& path, std::string* problem)
{
    std::string at = path;
    std::vector<InterruptedWrite> notices;
    for (int hops = 0; hops < kMaxLinkHops; ++hops) {
        struct stat entry;
        std::string next;
        if (::lstat(at.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode) || !followOneLink(at, &next))
            break;
        resolveRemoved(at, true, &entry, &notices);
        at = next;
    }
    tellUser(notices);
    struct stat info;
    return ::stat(at.c_str(), &info) == 0 ? resolveMarks(at, info, false, problem)
                                          : resolveInterruptedWrites(at, problem);
}

bool seenAsFile(const std::string& path, SeenFile* seen)
{
    const std::uint64_t key = nameKey(path);
    std::lock_guard<std::mutex> guard(cleanMutex());
    const auto found = cleanFiles().find(key);
    if (found == cleanFiles().end())
        return false;
    *seen = SeenFile{found->second.device, found->second.inode, found->second.changed};
    return true;
}

bool SeenFile::is(const struct stat& info) const
{
    return S_ISREG(info.st_mode) && info.st_dev == device && info.st_ino == inode && changeTime(info) == changed;
}

void noteOwnSave(const std::string& path, int fd)
{
    std::lock_guard<std::recursive_mutex> guard(listed().mutex());
    auto* known = listed().find(folderOf(path));
    struct stat saved;
    // A clock that ticks in whole seconds would hide another's write in
    // place within that second: such a save is looked at again.
    if (!known || ::fstat(fd, &saved) != 0 || saved.st_ctim.tv_nsec == 0)
        return;
    noteClean(path, knownOf(saved));
}

std::size_t markListings()
{
    return listings.load();
}

} // namespace filesafety
