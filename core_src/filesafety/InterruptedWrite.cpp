#include "filesafety/InterruptedWrite.h"

#include "filesafety/LockFile.h"
#include "filesafety/OwnFiles.h"
#include "filesafety/ProcessOwner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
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

// The folders listed, as they were just before, with the stems that own
// copies stood for and the files this process saved there since: a read
// lists a folder again only when its entries may have changed since (a
// writer's copies are new entries), or a file it reads may have been written
// since with copies a tick hid (FolderLook.h); a file of another stem in an
// unchanged folder has none.
struct Saved {
    ino_t inode = 0;
    long long changed = 0;
};
struct Listed {
    std::set<std::string> stems;
    std::map<std::string, Saved> saved; // by file name
};
constexpr std::size_t kMaxSaved = 64;
FolderMemory<Listed>& listed() // its mutex also keeps this process's repairs apart
{
    static auto* memory = new FolderMemory<Listed>;
    return *memory;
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
        removeCopies(o, oldPath, newPath, false);
        return Step::Resolved;
    case Holds::New:
        if (::fsync(o.file.fd) != 0 && errno != EINVAL)
            break;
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
    LockFile lock(repairLockPath(target));
    if (!lockRepairs(lock, target, problem))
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
    // Where no lock file can be made (a folder this user may not write),
    // repairs go on without.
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

bool resolveInterruptedWrites(const std::string& path, std::string* problem)
{
    struct stat info;
    return ::stat(path.c_str(), &info) != 0 || resolveInterruptedWrites(path, info, problem);
}

bool resolveInterruptedWrites(const std::string& path, const struct stat& info, std::string* problem)
{
    if (!S_ISREG(info.st_mode))
        return true;
    const std::string folder = folderOf(path);
    const std::string fileName = baseNameOf(path);
    const std::string stem = ownStem(fileName);
    FolderStamp stamp;
    if (!folderStamp(folder, &stamp))
        return true;
    std::vector<InterruptedWrite> notices;
    bool resolved = true;
    {
        std::lock_guard<std::recursive_mutex> guard(listed().mutex());
        if (const auto* known = listed().find(folder)) {
            const auto saved = known->seen.saved.find(fileName);
            // A file this process saved is its own while its change time
            // stays (FileReplacer).
            const bool own = saved != known->seen.saved.end() && saved->second.inode == info.st_ino
                             && saved->second.changed == changeTime(info) && known->look.stamp == stamp;
            if ((own || known->look.holdsFor(stamp, changeTime(info))) && !known->seen.stems.count(stem))
                return true;
        }
        const FolderLook look = lookAt(folder, stamp, changeTime(info));
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return true;
        ++listings;
        Listed now;
        std::vector<std::string> olds, news, unjudged;
        const std::string prefix = folder == "/" ? std::string("/") : folder + '/';
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            std::string nameStem, tag;
            const bool isOld = parseOwnName(name, kOld, &nameStem, &tag);
            if (!isOld && !parseOwnName(name, kNew, &nameStem, &tag))
                continue;
            now.stems.insert(nameStem);
            if (nameStem != stem)
                continue;
            const OwnerFate fate = tagFate(tag);
            if (fate == OwnerFate::Gone)
                (isOld ? olds : news).push_back(prefix + name);
            else if (fate == OwnerFate::Unknown && isOld)
                unjudged.push_back(prefix + name);
        }
        ::closedir(dir);
        for (const std::string& old : olds) {
            InterruptedWrite notice;
            bool tell = false;
            if (!resolveOne(path, old, &notice, &tell, problem))
                resolved = false;
            else if (tell)
                notices.push_back(notice);
        }
        // A new content whose old copy is gone: its write ended or never began.
        for (const std::string& fresh : news) {
            const std::string old = withSuffix(fresh, kNew, kOld);
            if (std::find(olds.begin(), olds.end(), old) == olds.end() && ::access(old.c_str(), F_OK) != 0)
                ::unlink(fresh.c_str());
        }
        for (const std::string& old : unjudged)
            noteUnjudged(path, old, &notices);
        if (olds.empty() && news.empty())
            listed().keep(folder, {look, std::move(now)});
        else
            listed().forget(folder);
    }
    tellUser(notices);
    return resolved;
}

void noteOwnSave(const std::string& path, int fd)
{
    const std::string name = baseNameOf(path);
    std::lock_guard<std::recursive_mutex> guard(listed().mutex());
    auto* known = listed().find(folderOf(path));
    struct stat saved;
    // A clock that ticks in whole seconds would hide another's write in
    // place within that second: such a save is listed for again.
    if (!known || ::fstat(fd, &saved) != 0 || saved.st_ctim.tv_nsec == 0)
        return;
    auto& files = known->seen.saved;
    if (files.size() >= kMaxSaved && !files.count(name))
        files.clear();
    files[name] = Saved{saved.st_ino, changeTime(saved)};
}

std::size_t markListings()
{
    return listings.load();
}

} // namespace filesafety
