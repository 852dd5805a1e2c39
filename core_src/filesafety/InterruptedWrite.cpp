#include "filesafety/InterruptedWrite.h"

#include "filesafety/LockBytes.h"
#include "filesafety/LockFile.h"
#include "filesafety/OwnFiles.h"
#include "filesafety/ProcessOwner.h"
#include "filesafety/WriteMark.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace filesafety {
namespace {

const std::string kOld = ".old";
const std::string kNew = ".new";
// A repair's copy of what the file held while it puts the old content back:
// the mark of that write in place, beside the pair it resolves.
const std::string kHeld = ".held";
// The copies a repair keeps for the user beside the file.
const std::string kBefore = ".before-stopped-save";
const std::string kAfter = ".after-stopped-save";
const std::string kSaved = ".stopped-save";
// How long a repair waits for another program's repair of the same file,
// and a reader for a writer in place.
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

// The errno of the latest refusal on this thread: EBUSY where another
// program holds the file, EIO else.
thread_local int refusalError = 0;
void refusedBusy()
{
    refusalError = EBUSY;
}

// The folders read from, as their first listing found them, with the stems
// that own copies stood for. `recent` is a file-system time taken before
// the latest look: a file changed before it that a look finds without
// marks is known so.
struct Listed {
    std::set<std::string, std::less<>> stems;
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
// Open addressing (a first read in a big folder notes one file each: no
// allocation per file), grown by doubling, all dropped when kMaxClean
// files are known. A key of 0 marks a free slot (a hash of 0 is kept as 1).
class CleanFiles
{
public:
    const Known* find(std::uint64_t key) const
    {
        const std::size_t at = slotOf(key ? key : 1);
        return at < slots.size() && slots[at].key != 0 ? &slots[at].file : nullptr;
    }
    void put(std::uint64_t key, const Known& file)
    {
        key = key ? key : 1;
        std::size_t at = slotOf(key);
        if (at >= slots.size() || slots[at].key == 0) {
            if (used >= kMaxClean)
                std::fill(slots.begin(), slots.end(), Slot());
            used = used >= kMaxClean ? 0 : used;
            if (4 * (used + 1) > 3 * slots.size())
                grow();
            at = slotOf(key);
            ++used;
        }
        slots[at] = Slot{key, file};
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        Known file;
    };
    // The slot that holds `key`, else the free one where it goes (none
    // while there are no slots).
    std::size_t slotOf(std::uint64_t key) const
    {
        if (slots.empty())
            return 0;
        std::size_t at = key & (slots.size() - 1);
        while (slots[at].key != 0 && slots[at].key != key)
            at = (at + 1) & (slots.size() - 1);
        return at;
    }
    void grow()
    {
        std::vector<Slot> old(slots.empty() ? 4096 : 2 * slots.size());
        old.swap(slots);
        for (const Slot& slot : old)
            if (slot.key != 0)
                slots[slotOf(slot.key)] = slot;
    }

    std::vector<Slot> slots;
    std::size_t used = 0;
};
CleanFiles& cleanFiles()
{
    static auto* files = new CleanFiles;
    return *files;
}
bool isClean(std::uint64_t key, const Known& file)
{
    std::lock_guard<std::mutex> guard(cleanMutex());
    const Known* found = cleanFiles().find(key);
    return found && *found == file;
}
bool isClean(const std::string& path, const Known& file)
{
    return isClean(nameKey(path), file);
}
void noteClean(std::uint64_t key, const Known& file)
{
    std::lock_guard<std::mutex> guard(cleanMutex());
    cleanFiles().put(key, file);
}
void noteClean(const std::string& path, const Known& file)
{
    noteClean(nameKey(path), file);
}
std::atomic<std::size_t> listings{0};
std::atomic<std::size_t> changes{0};

// The marks told of that stay (a copy beside a changed file that could not
// be moved aside, a writer's this process cannot judge): the file as it was
// then, told once. Each process remembers what it judged; a notice given
// is also remembered on the copy itself (an extended attribute of the .new,
// else the .old, where the file system and the copy's permissions allow),
// so that later runs of any of the programs do not give it again. The two
// kinds are remembered apart: a program that can judge the writer repairs
// what one that could not only told.
enum class Mark { Kept, Unjudged, Unproven };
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
    return std::string(kind == Mark::Unjudged ? "unjudged:" : kind == Mark::Unproven ? "unproven:" : "")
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

bool sameInode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the folders `one` and `other` are one folder, however spelt.
bool sameFolder(const std::string& one, const std::string& other)
{
    struct stat a, b;
    return one == other || (::stat(one.c_str(), &a) == 0 && ::stat(other.c_str(), &b) == 0 && sameInode(a, b));
}

int openFile(const std::string& path, int flags)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The descriptor of the file `path` leads to when that is the file
// `expected`, for writing where this user may (`*writable`); else -1.
int openExpected(const std::string& path, const struct stat& expected, bool* writable)
{
    int fd = openFile(path, O_RDWR | O_NONBLOCK);
    *writable = fd >= 0;
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY))
        fd = openFile(path, O_RDONLY | O_NONBLOCK);
    struct stat info;
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !sameInode(info, expected))) {
        ::close(fd);
        fd = -1;
    }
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

// Whether the file open as `file` changed since it was judged. The repair
// writes that file (its inode), whatever a name leads to since.
bool moved(const Content& file)
{
    struct stat now;
    return ::fstat(file.fd, &now) != 0 || now.st_size != file.info.st_size || changeTime(now) != changeTime(file.info);
}

// Puts `name` (whole and synced) under a visible name beside `path` ending
// in `suffix` (a link, which never replaces a name; a rename that replaces
// nothing where the file system has no links, `*renamed`); true with that
// name in `*visible`.
bool nameVisibly(const std::string& name, const std::string& path, const std::string& suffix, std::string* visible,
                 bool* renamed)
{
    *renamed = false;
    const auto give = [&](const std::string& candidate) {
        if (::link(name.c_str(), candidate.c_str()) == 0)
            return true;
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
            return false;
        *renamed = ::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0;
        return *renamed;
    };
    return claimVisibleName(path, suffix, give, visible);
}

// What the file holds, whole and synced in a visible copy beside `path`:
// written under an own temporary name first, so that a copy cut by a stop
// is never seen under its final name. Its descriptor (the name in
// `*name`), or -1 with errno.
int keepWhatItHolds(const std::string& path, const Content& file, std::string* name)
{
    std::string temporary;
    const int made = createOwnFile(folderOf(path), baseNameOf(path), ".tmp", 0600, &temporary);
    if (made < 0)
        return -1;
    shareReadingLike(made, file.info);
    int error = copyContent(file.fd, made, file.info.st_size);
    if (error == 0 && ::fsync(made) != 0 && errno != EINVAL)
        error = errno;
    bool renamed = false;
    if (error == 0 && !nameVisibly(temporary, path, kAfter, name, &renamed))
        error = errno;
    if (error == 0 && !renamed)
        unlinkOpenFile(temporary, made);
    if (error == 0)
        error = syncFolder(folderOf(path));
    if (error != 0) {
        unlinkOpenFile(name->empty() ? temporary : *name, made);
        if (!name->empty())
            unlinkOpenFile(temporary, made);
        ::close(made);
        name->clear();
        errno = error;
        return -1;
    }
    return made;
}

// The copy `hidden` (open as `fd`) moved to a visible name beside `path`
// ending in `suffix`; true with the name in `*name`.
bool moveAside(const std::string& hidden, int fd, const std::string& path, const std::string& suffix,
               std::string* name)
{
    bool renamed = false;
    if (!nameVisibly(hidden, path, suffix, name, &renamed))
        return false;
    if (!renamed)
        unlinkOpenFile(hidden, fd);
    return true;
}

// The visible copies the repairs of the file named `path` keep beside it
// ("<name>.before-stopped-save", "-2", ...), by their full names.
std::vector<std::string> visibleCopies(const std::string& path)
{
    std::vector<std::string> found;
    const std::string folder = folderOf(path);
    const std::string stem = ownStem(baseNameOf(path));
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return found;
    const std::string prefix = folder == "/" ? std::string("/") : folder + '/';
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, stem.size(), stem) != 0)
            continue;
        for (const std::string& suffix : {kBefore, kAfter, kSaved}) {
            if (name.compare(stem.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string rest = name.substr(stem.size() + suffix.size());
            if (rest.empty()
                || (rest.size() > 1 && rest[0] == '-' && rest.find_first_not_of("0123456789", 1) == std::string::npos))
                found.push_back(prefix + name);
        }
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

// The visible copy beside `path` that is the file `fd` (a link of it); empty
// for none.
std::string visibleTwin(const std::string& path, int fd)
{
    struct stat own;
    if (::fstat(fd, &own) != 0)
        return std::string();
    for (const std::string& copy : visibleCopies(path)) {
        struct stat info;
        if (::lstat(copy.c_str(), &info) == 0 && sameInode(info, own))
            return copy;
    }
    return std::string();
}

// The copies of one write in place: its old content's copy (`hidden`, as
// the writer named it), and where they are now: hidden beside the name
// written through, or, moved there by a read through a name that holds
// another file since, under visible names (`visible`; they stay). `held`:
// the mark of a repair's put-back, beside the hidden name.
struct Pair {
    std::string hidden;
    std::string old, fresh;
    std::string held;
    std::string tag;
    bool visible = false;
};
Pair hiddenPair(const std::string& oldPath)
{
    Pair pair;
    pair.hidden = pair.old = oldPath;
    pair.fresh = withSuffix(oldPath, kOld, kNew);
    pair.held = withSuffix(oldPath, kOld, kHeld);
    std::string stem;
    parseOwnName(baseNameOf(oldPath), kOld, &stem, &pair.tag);
    return pair;
}

// The file and the copies of one pair, closed when done (the file is the
// repair's: not closed here).
struct Opened {
    Content old, fresh, held, file;
    bool writable = true;
    Opened() = default;
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened()
    {
        for (int fd : {old.fd, fresh.fd, held.fd})
            if (fd >= 0)
                ::close(fd);
    }
};

// The name a hidden copy of the pair is beside: its folder and the stem
// its own name carries.
std::string writtenNameOf(const std::string& hidden)
{
    std::string stem, tag;
    if (!parseOwnName(baseNameOf(hidden), kOld, &stem, &tag))
        return std::string();
    return folderOf(hidden) + '/' + stem;
}

// Names in the notice every copy the repairs keep beside `by` and beside
// `other` (another name of the file, empty for none) that the notice does
// not name already.
void nameTheOthers(InterruptedWrite* notice, const std::string& by, const std::string& other)
{
    std::vector<std::string> all = visibleCopies(by);
    if (!other.empty()
        && !(ownStem(baseNameOf(other)) == ownStem(baseNameOf(by)) && sameFolder(folderOf(other), folderOf(by)))) {
        const std::vector<std::string> more = visibleCopies(other);
        all.insert(all.end(), more.begin(), more.end());
    }
    notice->others.clear();
    for (const std::string& copy : all)
        if (copy != notice->copy && copy != notice->found && copy != notice->newCopy
            && std::find(notice->others.begin(), notice->others.end(), copy) == notice->others.end())
            notice->others.push_back(copy);
}

// The new content's copy of a writer that ran before this boot (`keep`):
// kept where the user sees it (the user's last save, lost with the
// machine); else it goes with the other copies. Its visible name, or empty.
std::string keepOrDropNew(const Opened& o, const Pair& pair, const std::string& by, bool keep, bool* left)
{
    if (o.fresh.fd < 0 || pair.visible)
        return std::string();
    std::string kept;
    if (keep && moveAside(pair.fresh, o.fresh.fd, by, kSaved, &kept))
        return kept;
    if (!unlinkOpenFile(pair.fresh, o.fresh.fd) && namesOpenFile(pair.fresh, o.fresh.fd))
        *left = true;
    return std::string();
}

// Removes the hidden copies of one pair. The .old goes last where the file
// holds the old content: while it stands a later look still finds the file
// proven whole. False when one stays.
bool removeCopies(const Opened& o, const Pair& pair, bool markerFirst)
{
    if (pair.visible)
        return true;
    // Gone already (the new content kept under a visible name) is removed.
    const auto remove = [](const std::string& name, int fd) {
        return !namesOpenFile(name, fd) || unlinkOpenFile(name, fd);
    };
    bool removed = true;
    if (markerFirst)
        removed = remove(pair.old, o.old.fd);
    if (o.fresh.fd >= 0)
        removed = remove(pair.fresh, o.fresh.fd) && removed;
    if (!markerFirst)
        removed = remove(pair.old, o.old.fd) && removed;
    return removed;
}

// The repair's mark: a link (else a copy, synced) of the copy of what the
// file held, `kept` (named `keptName`), beside the pair.
bool markPutBack(const Pair& pair, int kept, const std::string& keptName)
{
    if (::link(keptName.c_str(), pair.held.c_str()) != 0) {
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
            return false;
        std::string temporary;
        const int copy = createOwnFile(folderOf(pair.held), baseNameOf(pair.held), ".tmp", 0600, &temporary);
        struct stat info;
        const bool whole = copy >= 0 && ::fstat(kept, &info) == 0 && copyContent(kept, copy, info.st_size) == 0
                           && ::fsync(copy) == 0
                           && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, pair.held.c_str(), RENAME_NOREPLACE)
                                  == 0;
        if (!whole && copy >= 0)
            unlinkOpenFile(temporary, copy);
        if (copy >= 0)
            ::close(copy);
        if (!whole)
            return false;
    }
    return syncFolder(folderOf(pair.held)) == 0;
}

enum class Step { Resolved, Refused, Moved };

void tellUser(const std::vector<InterruptedWrite>& notices);

// A file that could not be read or synced while it was put right.
Step cannotPutBack(const Pair& pair, std::string* problem)
{
    *problem = "it is cut by a save that stopped before it was done, and its content before that save could not "
               "be put back (" + std::string(std::strerror(errno ? errno : EIO)) + "); that content is kept in "
               + pair.old;
    return Step::Refused;
}

// The old content is back in the file, synced: the marks go, and the user
// is told while the file's mark and the put-back's still stand, so that a
// stop before the notice leaves the next reader a put-back to finish and
// tell again (its copy of what the file held, `found`, stays under a
// visible name). The notice is told here.
void finishPutBack(const std::string& by, const Pair& pair, const Opened& o, std::string found, bool mayBeAnothers,
                   InterruptedWrite* notice)
{
    const std::string savedNew = keepOrDropNew(o, pair, by, tagBootedSince(pair.tag), &notice->copiesLeft);
    bool renamed = false;
    if (found.empty())
        nameVisibly(pair.held, by, kAfter, &found, &renamed);
    notice->outcome = mayBeAnothers ? InterruptedWrite::Outcome::PutBackKept : InterruptedWrite::Outcome::PutBack;
    notice->target = by;
    notice->found = found;
    notice->newCopy = savedNew;
    nameTheOthers(notice, by, writtenNameOf(pair.hidden));
    tellUser({*notice});
    unmarkWriteInPlace(o.file.fd, pair.hidden);
    notice->copiesLeft = !removeCopies(o, pair, false) || notice->copiesLeft;
    if (!renamed)
        ::unlink(pair.held.c_str());
}

// The old content back in the file (`mayBeAnothers`: the state may be
// another's write too, which only the notice tells). What the file holds is
// kept, synced, beside `by` first (`keepFirst`; a resumed put-back whose
// file holds only what its stopped repair kept needs none): a later write
// may look like a cut. The put-back is a write in place, marked by the
// pair's .held until it is synced.
Step putBack(const std::string& by, const Pair& pair, Opened& o, bool mayBeAnothers, bool keepFirst,
             InterruptedWrite* notice, std::string* problem)
{
    const std::string why = mayBeAnothers ? "it may be cut by a save that stopped before it was done, or written "
                                            "since by another program, "
                                          : "it is cut by a save that stopped before it was done, ";
    if (!o.writable) {
        *problem = why + "and its content before that save could not be put back (" + std::strerror(EACCES)
                   + "); that content is kept in " + pair.old;
        return Step::Refused;
    }
    std::string found;
    int kept = -1;
    if (keepFirst) {
        kept = keepWhatItHolds(by, o.file, &found);
        if (kept < 0 && moved(o.file))
            return Step::Moved; // cut short while it was copied
        if (kept < 0) {
            *problem = why + "and what it holds could not be kept beside it (" + std::string(std::strerror(errno))
                       + "); its content before that save is kept in " + pair.old;
            return Step::Refused;
        }
    }
    const bool markMade = o.held.fd < 0;
    if (markMade && !markPutBack(pair, kept, found)) {
        const int error = errno;
        unlinkOpenFile(found, kept);
        ::close(kept);
        *problem = why + "and its content before that save could not be put back (" + std::strerror(error)
                   + "); that content is kept in " + pair.old;
        return Step::Refused;
    }
    if (!keepFirst) {
        found = visibleTwin(by, o.held.fd);
        if (found.empty() && !pair.visible)
            found = visibleTwin(writtenNameOf(pair.hidden), o.held.fd);
    }
    // Right before it is written: a file that moved since is judged afresh.
    if (moved(o.file)) {
        if (markMade)
            ::unlink(pair.held.c_str());
        if (keepFirst) {
            unlinkOpenFile(found, kept);
            ::close(kept);
        }
        return Step::Moved;
    }
    if (kept >= 0)
        ::close(kept);
    observe(RepairStep::Writing, by);
    ++changes;
    const int error = overwrite(o.file.fd, o.old.fd, o.old.info.st_size, o.file.info.st_size,
                                [&by] { observe(RepairStep::WritingOver, by); });
    if (error != 0) {
        *problem = why + "and its content before that save could not be put back (" + std::strerror(error)
                   + "); that content is kept in " + pair.old + ", what it held in " + found;
        return Step::Refused;
    }
    finishPutBack(by, pair, o, found, mayBeAnothers, notice);
    return Step::Resolved;
}

// The repair's put-back of `pair` stopped (its .held stands): what it kept
// (`held`, the file before it) and what it wrote (the old content) judged
// as any write in place, and the put-back resumed.
Step resume(const std::string& by, const Pair& pair, Opened& o, InterruptedWrite* notice, bool* tell,
            std::string* problem)
{
    // `held` the old content of that write, the pair's old content its new.
    Holds holds = judge(o.file, o.held, o.old, true);
    if (holds == Holds::Cut && changeTime(o.file.info) < changeTime(o.held.info))
        holds = Holds::CutOrOther;
    observe(RepairStep::Judged, by);
    std::string found = visibleTwin(by, o.held.fd);
    if (found.empty() && !pair.visible)
        found = visibleTwin(writtenNameOf(pair.hidden), o.held.fd);
    switch (holds) {
    case Holds::Old:
        return putBack(by, pair, o, false, false, notice, problem);
    case Holds::New: {
        if (::fsync(o.file.fd) != 0 && errno != EINVAL)
            break;
        finishPutBack(by, pair, o, found, false, notice);
        return Step::Resolved;
    }
    case Holds::Cut:
    case Holds::CutOrOther:
        return putBack(by, pair, o, holds == Holds::CutOrOther, true, notice, problem);
    case Holds::Other: {
        // Written since the put-back stopped: it stays; the old content is
        // kept beside it, and so is what the stopped put-back kept.
        unmarkWriteInPlace(o.file.fd, pair.hidden);
        std::string kept = pair.old;
        if (!pair.visible && !moveAside(pair.old, o.old.fd, by, kBefore, &kept))
            kept = pair.old;
        notice->newCopy = keepOrDropNew(o, pair, by, tagBootedSince(pair.tag), &notice->copiesLeft);
        bool renamed = false;
        if (found.empty())
            nameVisibly(pair.held, by, kAfter, &found, &renamed);
        if (!renamed)
            ::unlink(pair.held.c_str());
        notice->outcome = InterruptedWrite::Outcome::ChangedSince;
        notice->copy = kept;
        *tell = true;
        return Step::Resolved;
    }
    case Holds::Unreadable:
        break;
    }
    return cannotPutBack(pair, problem);
}

// Judges the file open as `file` against one pair of a gone writer and puts
// it right; `by` is the name it goes by (its copies kept beside it).
Step repairOnce(const std::string& by, const Pair& pair, int file, bool writable, InterruptedWrite* notice,
                bool* tell, std::string* problem)
{
    Opened o;
    o.writable = writable;
    o.file.fd = file;
    o.old.fd = openFile(pair.old, O_RDONLY | O_NONBLOCK);
    if (o.old.fd < 0) {
        if (errno == ENOENT)
            return Step::Resolved; // resolved meanwhile
        *problem = "it may be cut by a save that stopped before it was done; its content before that save is kept "
                   "in " + pair.old + ", which cannot be read (" + std::strerror(errno) + ")";
        return Step::Refused;
    }
    if (!pair.fresh.empty())
        o.fresh.fd = openFile(pair.fresh, O_RDONLY | O_NONBLOCK);
    o.held.fd = openFile(pair.held, O_RDONLY | O_NONBLOCK);
    if (::fstat(o.file.fd, &o.file.info) != 0 || ::fstat(o.old.fd, &o.old.info) != 0 || !S_ISREG(o.file.info.st_mode)
        || !S_ISREG(o.old.info.st_mode)
        || (o.fresh.fd >= 0 && (::fstat(o.fresh.fd, &o.fresh.info) != 0 || !S_ISREG(o.fresh.info.st_mode)))
        || (o.held.fd >= 0 && (::fstat(o.held.fd, &o.held.info) != 0 || !S_ISREG(o.held.info.st_mode)))) {
        // Nothing left to put back into, or nothing to put back.
        return Step::Resolved;
    }
    notice->target = by;
    if (o.held.fd >= 0)
        return resume(by, pair, o, notice, tell, problem);
    if (toldBefore(Mark::Kept, pair.old, o.file.info, o.fresh.fd >= 0 ? o.fresh.fd : o.old.fd))
        return Step::Resolved;
    const bool powerCut = tagBootedSince(pair.tag);
    Holds holds = judge(o.file, o.old, o.fresh, powerCut);
    // The writer writes the file after it named the mark (a copy moved to a
    // visible name since has a later change time of its own).
    if (holds == Holds::Cut && !pair.visible && changeTime(o.file.info) < changeTime(o.old.info))
        holds = Holds::CutOrOther;
    observe(RepairStep::Judged, by);
    switch (holds) {
    case Holds::Old:
        unmarkWriteInPlace(o.file.fd, pair.hidden);
        if (!pair.visible && powerCut && o.fresh.fd >= 0) {
            // The save a power cut stopped before its write: its content too.
            notice->newCopy = keepOrDropNew(o, pair, by, true, &notice->copiesLeft);
            removeCopies(o, pair, false);
            notice->outcome = InterruptedWrite::Outcome::PutBack;
            notice->found.clear();
            *tell = !notice->newCopy.empty();
            return Step::Resolved;
        }
        removeCopies(o, pair, false);
        return Step::Resolved;
    case Holds::New:
        if (::fsync(o.file.fd) != 0 && errno != EINVAL)
            break;
        unmarkWriteInPlace(o.file.fd, pair.hidden);
        notice->copiesLeft = !removeCopies(o, pair, true);
        notice->outcome = InterruptedWrite::Outcome::KeptNew;
        *tell = true;
        return Step::Resolved;
    case Holds::Cut:
    case Holds::CutOrOther:
        return putBack(by, pair, o, holds == Holds::CutOrOther, true, notice, problem);
    case Holds::Other: {
        if (o.fresh.fd < 0) {
            *problem = "it may be cut by a save that stopped before it was done; its content before that save is "
                       "kept in " + pair.old + ": check the file, then remove that copy or put it in the file's place";
            return Step::Refused;
        }
        // The file stays as another wrote it; the old content is kept where
        // the user sees it, told once: no mark stays. Where it cannot be
        // moved, the mark stays and is told once in this process.
        std::string kept;
        unmarkWriteInPlace(o.file.fd, pair.hidden);
        if (pair.visible) {
            notice->copy = pair.old;
            notice->newCopy = pair.fresh;
        } else if (moveAside(pair.old, o.old.fd, by, kBefore, &kept)) {
            notice->copy = kept;
            notice->newCopy = keepOrDropNew(o, pair, by, powerCut, &notice->copiesLeft);
        } else {
            notice->copy = pair.old;
            noteTold(Mark::Kept, pair.old, o.file.info, o.fresh.fd);
        }
        notice->outcome = InterruptedWrite::Outcome::ChangedSince;
        *tell = true;
        return Step::Resolved;
    }
    case Holds::Unreadable:
        break;
    }
    return cannotPutBack(pair, problem);
}

// How a repair reaches the file the pair was made for: the name it goes by
// first, else another name of it, else a descriptor of it (the reader's),
// each only while it is that file (`expected`).
struct Reach {
    std::string also;
    int fd = -1;
    bool reader = false; // a read (not a save's open): it also removes dead writers' leftovers
};

// Resolves one pair of a gone writer for the file `expected`, under the
// lock of the file's repairs: true with what the user is told in `*notice`
// (outcome set, `*tell`), false with `*problem`. A file no name given leads
// to any more is left to its next reader.
bool resolveOne(const std::string& name, const Reach& reach, const struct stat& expected, const Pair& pair,
                InterruptedWrite* notice, bool* tell, std::string* problem)
{
    *tell = false;
    std::string by = name;
    bool writable = false;
    int fd = openExpected(by, expected, &writable);
    if (fd < 0 && !reach.also.empty()) {
        by = reach.also;
        fd = openExpected(by, expected, &writable);
    }
    if (fd < 0 && reach.fd >= 0)
        fd = openExpected("/proc/self/fd/" + std::to_string(reach.fd), expected, &writable);
    if (fd < 0) {
        // Through the reader's descriptor itself: read only.
        struct stat info;
        if (reach.fd < 0 || ::fstat(reach.fd, &info) != 0 || !sameInode(info, expected))
            return true;
        fd = ::fcntl(reach.fd, F_DUPFD_CLOEXEC, 0);
        writable = false;
        if (fd < 0)
            return true;
    }
    RepairLock lock(by);
    const bool locked = lock.take(fd, problem);
    bool resolved = false;
    if (locked) {
        int judged = 0;
        for (; judged < kJudgements; ++judged) {
            const Step step = repairOnce(by, pair, fd, writable, notice, tell, problem);
            if (step != Step::Moved) {
                resolved = step == Step::Resolved;
                break;
            }
        }
        if (judged == kJudgements)
            *problem = "it may be cut by a save that stopped before it was done, and it kept changing while that was "
                       "put right; its content before that save is kept in " + pair.old;
    }
    ::close(fd);
    if (*tell)
        nameTheOthers(notice, by, writtenNameOf(pair.hidden));
    return resolved;
}

// A mark of a writer this process cannot judge (another machine's or PID
// namespace's, or one that saw no /proc): it may live, so nothing is
// touched; beside a file in a state such a write may leave, that is told,
// once for each state of the file.
void noteUnjudged(const std::string& target, const std::string& oldPath, std::vector<InterruptedWrite>* notices)
{
    const std::string newPath = withSuffix(oldPath, kOld, kNew);
    Opened o;
    o.old.fd = openFile(oldPath, O_RDONLY | O_NONBLOCK);
    o.fresh.fd = openFile(newPath, O_RDONLY | O_NONBLOCK);
    o.held.fd = openFile(target, O_RDONLY | O_NONBLOCK); // the file, closed with the copies
    Content& file = o.held;
    if (o.old.fd < 0 || file.fd < 0 || ::fstat(file.fd, &file.info) != 0 || ::fstat(o.old.fd, &o.old.info) != 0
        || !S_ISREG(file.info.st_mode) || !S_ISREG(o.old.info.st_mode)
        || (o.fresh.fd >= 0 && (::fstat(o.fresh.fd, &o.fresh.info) != 0 || !S_ISREG(o.fresh.info.st_mode))))
        return;
    const int remembers = o.fresh.fd >= 0 ? o.fresh.fd : o.old.fd;
    if (toldBefore(Mark::Unjudged, oldPath, file.info, remembers))
        return;
    // Its machine may have lost power since.
    const Holds holds = judge(file, o.old, o.fresh, true);
    const bool quiet = holds == Holds::Old || holds == Holds::New || holds == Holds::Unreadable
                       || (holds == Holds::Other && o.fresh.fd >= 0);
    noteTold(Mark::Unjudged, oldPath, file.info, quiet ? -1 : remembers);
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

void tellUser(const std::vector<InterruptedWrite>& all)
{
    if (all.empty())
        return;
    // A look repeated after a wait gathers the notices of what stays again.
    std::vector<InterruptedWrite> notices;
    for (const InterruptedWrite& notice : all)
        if (std::none_of(notices.begin(), notices.end(), [&notice](const InterruptedWrite& given) {
                return given.outcome == notice.outcome && given.target == notice.target && given.copy == notice.copy
                       && given.found == notice.found;
            }))
            notices.push_back(notice);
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

// Who holds the lock file `lockPath`, as its text names it; `tag` the
// writer's own name for it where the text tells nothing.
std::string holderOf(const std::string& lockPath, const std::string& tag)
{
    std::string text(4096, '\0');
    const int fd = openFile(lockPath, O_RDONLY | O_NONBLOCK);
    const ssize_t got = fd >= 0 ? ::pread(fd, &text[0], text.size(), 0) : -1;
    if (fd >= 0)
        ::close(fd);
    text.resize(got > 0 ? std::size_t(got) : 0);
    ProcessOwner owner;
    if (parseOwnerText(text, &owner))
        return ownerDescription(owner);
    // "<machine>-<boot>[-<namespace>]-<pid>-<start>"
    const std::size_t end = tag.rfind('-');
    const std::size_t start = end == std::string::npos ? end : tag.rfind('-', end - 1);
    return start == std::string::npos ? std::string("a process")
                                      : "process " + tag.substr(start + 1, end - start - 1);
}

// Who a lock file that named nobody belongs to ("a program of user bob,
// whose lock file this user may not read"), for the messages.
std::string unnamedHolder(const LockFile& lock)
{
    if (lock.holderUid() == uid_t(-1))
        return "a program whose lock file names no process";
    return "a program of " + userName(lock.holderUid())
           + (lock.holderUnreadable() ? ", whose lock file this user may not read" : ", whose lock file names no process");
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
        const std::string who = lock.holder().pid > 0 ? ownerDescription(lock.holder()) : unnamedHolder(lock);
        *problem = "another program (" + who + ") is putting right a save of it that stopped before it was done, or "
                   "writing it in place (it holds " + lock.path() + "); try again when it is done";
        refusedBusy();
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
    const short type = (::fcntl(held, F_GETFL) & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
    struct flock range = byteLock(type, kRepairLockByte);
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
    *problem = "another program is putting right a save of it that stopped before it was done, reading it while "
               "that is done or writing it in place, through another of its names (it holds the file's lock); "
               "try again when it is done";
    refusedBusy();
    return false;
}

void RepairLock::release()
{
    if (held >= 0) {
        struct flock range = byteLock(F_UNLCK, kRepairLockByte);
        ::fcntl(held, F_OFD_SETLK, &range);
        ::close(held);
        held = -1;
    }
    file.release();
}

std::string interruptedWriteText(const InterruptedWrite& write)
{
    std::string text;
    switch (write.outcome) {
    case InterruptedWrite::Outcome::PutBack:
        if (write.found.empty())
            text = "A save of " + write.target + " stopped before it had written the file (its machine was "
                   "restarted since); the file keeps its content before that save.";
        else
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
               "save is kept in " + write.copy;
        if (write.newCopy.empty())
            text += ": check that copy, then remove it or put it in the file's place.";
        else
            text += ", the new content in " + write.newCopy + ". The file that save wrote has other names and may "
                    "still be cut there, which a read through one of them puts right: once no other name of it is "
                    "left, check the copies, then remove them.";
        break;
    case InterruptedWrite::Outcome::Elsewhere:
        text = "A save through " + write.target + " of a file that has other names stopped before it was done, and "
               + write.target + " holds another file since: it keeps its content"
               + (write.copyOfCut ? ", which looks like a copy of the file that save left cut" : "")
               + ". The file that save wrote may still be cut under its other names, which a read through one of "
               "them puts right; its content "
               "before that save is kept in " + write.copy
               + (write.newCopy.empty() ? std::string() : ", the new content in " + write.newCopy)
               + ": once no other name of it is left, check them, then remove them.";
        break;
    case InterruptedWrite::Outcome::Unresolved:
        text = write.target + " carries the mark of a save through " + write.writtenAs + " that stopped before it "
               "was done, and its copy " + write.copy + " is gone: nothing proves the file whole. Check it; a save of "
               "it in any of these programs, or `setfattr -x user.terrant.writing` on it, removes the mark.";
        break;
    case InterruptedWrite::Outcome::Unproven:
        text = write.target + " may be cut by a save through " + write.writtenAs + " that stopped before it was "
               "done: the record of that save names this file by its device and inode only, which another file may "
               "have taken since (its file system tells no birth time), so nothing was put right. Its content before "
               "that save is kept in " + write.copy + ". Check the file; if it is cut, put that copy in its place; "
               "then remove the copies of that save.";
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
    const bool namesNew = write.outcome == InterruptedWrite::Outcome::Unjudged
                          || write.outcome == InterruptedWrite::Outcome::Elsewhere
                          || write.outcome == InterruptedWrite::Outcome::Removed;
    if (!namesNew && !write.newCopy.empty())
        text += " The content that save was writing is kept in " + write.newCopy + ".";
    if (!write.others.empty()) {
        text += " Earlier repairs of it keep ";
        for (std::size_t i = 0; i < write.others.size(); ++i)
            text += (i == 0 ? "" : i + 1 == write.others.size() ? " and " : ", ") + write.others[i];
        text += " too.";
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

void tellRepairStep(RepairStep step, const std::string& target)
{
    observe(step, target);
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
    std::vector<std::string> olds, news, helds; // of gone writers, beside the stem asked for
    std::vector<std::string> unjudged;          // .olds of writers this program cannot judge
    std::vector<std::string> live;              // .olds of live writers
    std::vector<std::string> leftovers;         // temporary files of gone writers, of any name
};

// Lists `folder` for the copies beside `stem`; false where it cannot be.
bool listCopies(const std::string& folder, const std::string& stem, Copies* copies)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    ++listings;
    const std::string prefix = folder == "/" ? std::string("/") : folder + '/';
    std::map<std::string, OwnerFate> fates;
    const auto fateOf = [&fates](const std::string& tag) {
        const auto known = fates.find(tag);
        return known != fates.end() ? known->second : (fates[tag] = tagFate(tag));
    };
    while (const dirent* entry = ::readdir(dir)) {
        // Own names are hidden: most entries of a big folder are not.
        if (entry->d_name[0] != '.')
            continue;
        const std::string name = entry->d_name;
        std::string nameStem, tag;
        if (parseOwnName(name, ".tmp", &nameStem, &tag)) {
            if (fateOf(tag) == OwnerFate::Gone)
                copies->leftovers.push_back(prefix + name);
            continue;
        }
        const bool isOld = parseOwnName(name, kOld, &nameStem, &tag);
        const bool isNew = !isOld && parseOwnName(name, kNew, &nameStem, &tag);
        const bool isHeld = !isOld && !isNew && parseOwnName(name, kHeld, &nameStem, &tag);
        if (!isOld && !isNew && !isHeld)
            continue;
        copies->seen.stems.insert(nameStem);
        if (nameStem != stem)
            continue;
        const OwnerFate fate = fateOf(tag);
        if (fate == OwnerFate::Gone)
            (isOld ? copies->olds : isNew ? copies->news : copies->helds).push_back(prefix + name);
        else if (fate == OwnerFate::Unknown && isOld)
            copies->unjudged.push_back(prefix + name);
        else if (fate == OwnerFate::Alive && isOld)
            copies->live.push_back(prefix + name);
    }
    ::closedir(dir);
    return true;
}

// A new content whose old copy is gone: its write ended or never began. A
// put-back's mark whose pair is gone: the put-back was done (its copy
// stands under a visible name, else it is given one and told).
void dropLonely(const std::string& path, const Copies& copies, std::vector<InterruptedWrite>* notices)
{
    const auto stands = [&copies](const std::string& old) {
        return std::find(copies.olds.begin(), copies.olds.end(), old) != copies.olds.end()
               || ::access(old.c_str(), F_OK) == 0;
    };
    for (const std::string& fresh : copies.news)
        if (!stands(withSuffix(fresh, kNew, kOld)))
            ::unlink(fresh.c_str());
    // A lone put-back's mark beside copies made visible may be that of a
    // put-back from them, stopped: its file's mark finds it.
    bool madeVisible = false;
    if (!copies.helds.empty())
        for (const std::string& copy : visibleCopies(path))
            madeVisible = madeVisible || copy.find(kBefore) != std::string::npos;
    for (const std::string& held : copies.helds) {
        if (stands(withSuffix(held, kHeld, kOld)) || madeVisible)
            continue;
        // Its repair may have stopped before its notice: told (again).
        const int fd = openFile(held, O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            continue;
        std::string visible = visibleTwin(path, fd);
        bool renamed = false;
        if (!visible.empty() || nameVisibly(held, path, kAfter, &visible, &renamed)) {
            InterruptedWrite notice;
            notice.outcome = InterruptedWrite::Outcome::PutBack;
            notice.target = path;
            notice.found = visible;
            nameTheOthers(&notice, path, std::string());
            notices->push_back(notice);
        }
        if (!renamed)
            unlinkOpenFile(held, fd);
        ::close(fd);
    }
}

// What writers that are gone left in `folder` and nothing names: their
// temporary files (this user's), and the lock of the repairs of `path`
// where its owner is gone. This process's own change of the entries.
void dropLeftovers(const std::string& folder, const std::string& path, const std::vector<std::string>& leftovers)
{
    const uid_t me = ::geteuid();
    for (const std::string& leftover : leftovers) {
        struct stat info;
        if (::lstat(leftover.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == me)
            changeOwnEntries(folder, [&leftover] { return ::unlink(leftover.c_str()) == 0; });
    }
    if (!repairLockStands(path))
        return;
    LockFile lock(repairLockPath(path));
    changeOwnEntries(folder, [&lock] {
        // Taken at once only where its owner is provably gone (or it stood
        // unchanged past its bound, told as any lock taken over).
        if (!lock.acquire(0))
            return false;
        if (lock.tookOver()) {
            InterruptedWrite notice;
            notice.outcome = InterruptedWrite::Outcome::LockTakenOver;
            notice.target = lock.path();
            notice.copy = lock.path();
            notice.holder = lock.previousOwner();
            notice.standingMs = lock.previousStandingMs();
            tellUser({notice});
        }
        lock.release();
        return true;
    });
}

// The look at `folder` (stamped `stamp`, listed after the file-system time
// `since`) is kept with what it saw, and the files its last look knew
// without marks, unless copies of gone writers stood.
void keepLook(const std::string& folder, const FolderStamp& stamp, long long since, Copies&& copies)
{
    if (!copies.olds.empty() || !copies.news.empty() || !copies.helds.empty()) {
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

// Whether the copy `old` (open as `fd`) was made for another file than
// `file` that had other names then: that file may still be reached through
// them, its mark naming the copies.
bool madeForAnotherWithNames(int fd, const std::string& old, const struct stat* file)
{
    CopyOwner owner;
    if (!copyOwner(fd, old, &owner) || owner.links < 2)
        return false;
    return !file || owner.device != file->st_dev || owner.inode != file->st_ino;
}

// Whether the file `path` leads to, the file `expected`, is in a state the
// write in place of `pair` leaves when it stops (a copy of the file it cut:
// `sed -i` on it).
bool looksLikeTheCut(const std::string& path, const struct stat& expected, const Pair& pair)
{
    Opened o;
    o.old.fd = openFile(pair.old, O_RDONLY | O_NONBLOCK);
    o.fresh.fd = openFile(pair.fresh, O_RDONLY | O_NONBLOCK);
    o.held.fd = openFile(path, O_RDONLY | O_NONBLOCK); // the file at the name, closed with the copies
    if (o.old.fd < 0 || o.fresh.fd < 0 || o.held.fd < 0 || ::fstat(o.old.fd, &o.old.info) != 0
        || ::fstat(o.fresh.fd, &o.fresh.info) != 0 || ::fstat(o.held.fd, &o.held.info) != 0
        || !sameInode(o.held.info, expected))
        return false;
    const Holds holds = judge(o.held, o.old, o.fresh, tagBootedSince(pair.tag));
    return holds == Holds::Cut || holds == Holds::CutOrOther;
}

// The pair `old` of a gone writer beside `path`, which leads to no file
// now (removed since), a link (`byLink`), or another file (`byOther`): its
// copies are kept visibly beside it and told; the new content's too where
// the file it was made for had other names (their mark finds them there).
// Under the lock of the repairs of `path`.
void keepVisibly(const std::string& path, const std::string& old, bool byLink, const struct stat* other,
                 std::vector<InterruptedWrite>* notices)
{
    RepairLock lock(path);
    std::string refused;
    struct stat entry;
    if (!lock.take(-1, &refused))
        return;
    // A file that came meanwhile is judged by its next read.
    if (!other && ::lstat(path.c_str(), &entry) == 0 && !S_ISLNK(entry.st_mode))
        return;
    const int fd = openFile(old, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return;
    const bool withNames = madeForAnotherWithNames(fd, old, nullptr);
    const Pair pair = hiddenPair(old);
    // What the name holds now stays; it may be a copy of the cut file.
    const bool copyOfCut = other && looksLikeTheCut(path, *other, pair);
    InterruptedWrite notice;
    notice.outcome = other ? InterruptedWrite::Outcome::Elsewhere : InterruptedWrite::Outcome::Removed;
    notice.target = path;
    notice.writtenAs = path;
    notice.byLink = byLink;
    notice.copyOfCut = copyOfCut;
    std::string kept;
    if (moveAside(old, fd, path, kBefore, &kept)) {
        notice.copy = kept;
        const int fresh = openFile(pair.fresh, O_RDONLY | O_NONBLOCK);
        if (fresh >= 0) {
            std::string keptNew;
            if (withNames && moveAside(pair.fresh, fresh, path, kSaved, &keptNew))
                notice.newCopy = keptNew;
            else if (!unlinkOpenFile(pair.fresh, fresh))
                notice.copiesLeft = true;
            ::close(fresh);
        }
        const int held = openFile(pair.held, O_RDONLY | O_NONBLOCK);
        if (held >= 0) {
            bool renamed = false;
            std::string visible = visibleTwin(path, held);
            if (!visible.empty() || !nameVisibly(pair.held, path, kAfter, &visible, &renamed) || !renamed)
                unlinkOpenFile(pair.held, held);
            ::close(held);
        }
        nameTheOthers(&notice, path, std::string());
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

// A name that stopped saves wrote in place, where no file stands now
// (removed since), or a link (`byLink`, its status `link`): what their gone
// writers' copies beside it hold of the old content is kept visibly and
// told. The link is known without marks once looked at.
void resolveRemoved(const std::string& path, bool byLink, const struct stat* link,
                    std::vector<InterruptedWrite>* notices, bool reader)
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
        for (const std::string& old : copies.olds)
            keepVisibly(path, old, byLink, nullptr, notices);
        dropLonely(path, copies, notices);
        std::vector<std::string> leftovers = std::move(copies.leftovers);
        keepLook(folder, stamp, before, std::move(copies));
        if (reader)
            dropLeftovers(folder, path, leftovers);
        known = listed().find(folder);
    }
    if (known && link && copies.olds.empty() && self.changed < before)
        noteClean(path, self);
}

// What one look at a file found beside it or on it.
struct Pass {
    bool live = false;        // a live writer's (or an unjudged one's) mark: it may be writing now
    std::string writtenAs;    // the name that writer writes through
    std::string tag;          // its tag
};

bool resolveMarks(const std::string& path, const struct stat& info, bool again, const Reach& reach,
                  std::vector<InterruptedWrite>* notices, Pass* pass, std::string* problem);

// An Unresolved notice: the mark on `path` names a write whose copy is gone.
void tellUnresolved(const std::string& path, const WritingMark& mark, std::vector<InterruptedWrite>* notices)
{
    InterruptedWrite notice;
    notice.outcome = InterruptedWrite::Outcome::Unresolved;
    notice.target = path;
    notice.writtenAs = mark.writtenAs;
    notice.copy = mark.old;
    if (!mark.writtenAs.empty())
        nameTheOthers(&notice, mark.writtenAs, std::string());
    notices->push_back(notice);
}

// The copies a read through another name moved to visible names beside
// the name written through, found again by their inodes: a pair to judge
// the file by; false where they are gone.
bool visiblePair(const WritingMark& mark, Pair* pair)
{
    if (mark.oldInode == 0)
        return false;
    *pair = hiddenPair(mark.old);
    pair->old.clear();
    pair->fresh.clear();
    for (const std::string& copy : visibleCopies(mark.writtenAs)) {
        struct stat info;
        if (::lstat(copy.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (info.st_ino == mark.oldInode && pair->old.empty())
            pair->old = copy;
        else if (mark.newInode != 0 && info.st_ino == mark.newInode && pair->fresh.empty())
            pair->fresh = copy;
    }
    pair->visible = true;
    return !pair->old.empty();
}

// A record's mark that cannot prove itself the file's (no birth time to
// compare): the file `path` (status `info`) may be another that took the
// inode of the one the save of `pair` wrote through `writtenAs`. Beside a
// file in a state that save leaves, that is told, once for each state of
// the file; nothing is written.
void noteUnproven(const std::string& path, const struct stat& info, const Pair& pair, const std::string& writtenAs,
                  std::vector<InterruptedWrite>* notices)
{
    Opened o;
    o.old.fd = openFile(pair.old, O_RDONLY | O_NONBLOCK);
    if (!pair.fresh.empty())
        o.fresh.fd = openFile(pair.fresh, O_RDONLY | O_NONBLOCK);
    o.held.fd = openFile(path, O_RDONLY | O_NONBLOCK); // the file, closed with the copies
    Content& file = o.held;
    if (o.old.fd < 0 || file.fd < 0 || ::fstat(file.fd, &file.info) != 0 || ::fstat(o.old.fd, &o.old.info) != 0
        || !S_ISREG(file.info.st_mode) || !S_ISREG(o.old.info.st_mode) || !sameInode(file.info, info)
        || (o.fresh.fd >= 0 && (::fstat(o.fresh.fd, &o.fresh.info) != 0 || !S_ISREG(o.fresh.info.st_mode))))
        return;
    const int remembers = o.fresh.fd >= 0 ? o.fresh.fd : o.old.fd;
    if (toldBefore(Mark::Unproven, pair.old, file.info, remembers))
        return;
    const Holds holds = judge(file, o.old, o.fresh, tagBootedSince(pair.tag));
    const bool quiet = holds != Holds::Cut && holds != Holds::CutOrOther;
    noteTold(Mark::Unproven, pair.old, file.info, quiet ? -1 : remembers);
    if (quiet)
        return;
    InterruptedWrite notice;
    notice.outcome = InterruptedWrite::Outcome::Unproven;
    notice.target = path;
    notice.writtenAs = writtenAs;
    notice.copy = pair.old;
    if (o.fresh.fd >= 0)
        notice.newCopy = pair.fresh;
    notices->push_back(notice);
}

// The mark on the file `path` names a write through another name of it
// (`mark.writtenAs`): the copies are judged from here where that name leads
// to another file now or to none, else as a read of that name judges them
// (reaching the file through this name where that one moves meanwhile). A
// mark whose copies are gone is told. A record that cannot prove itself
// this file's is told of where the file may be cut, and nothing is put
// right through this name.
bool resolveMarkedElsewhere(const std::string& path, const struct stat& info, const WritingMark& given,
                            const Reach& reach, std::vector<InterruptedWrite>* notices, Pass* pass,
                            std::string* problem)
{
    WritingMark mark = given;
    std::string stem, tag;
    // Only a mark of this routine: an own .old beside the name it names
    // (however that folder was spelt).
    if (!sameFolder(folderOf(mark.old), folderOf(mark.writtenAs))
        || !parseOwnName(baseNameOf(mark.old), kOld, &stem, &tag) || stem != ownStem(baseNameOf(mark.writtenAs))) {
        tellUnresolved(path, mark, notices);
        return true;
    }
    mark.old = folderOf(mark.writtenAs) + '/' + baseNameOf(mark.old);
    const OwnerFate fate = tagFate(tag);
    struct stat copy;
    Pair pair = hiddenPair(mark.old);
    if (::lstat(mark.old.c_str(), &copy) != 0 || !S_ISREG(copy.st_mode)) {
        if (fate == OwnerFate::Gone && visiblePair(mark, &pair)) {
            std::lock_guard<std::recursive_mutex> guard(listed().mutex());
            if (!mark.proven) {
                noteUnproven(path, info, pair, mark.writtenAs, notices);
                return true;
            }
            InterruptedWrite notice;
            bool tell = false;
            if (!resolveOne(path, Reach{std::string(), reach.fd, reach.reader}, info, pair, &notice, &tell, problem))
                return false;
            if (tell)
                notices->push_back(notice);
            return true;
        }
        if (fate == OwnerFate::Alive)
            return true;
        tellUnresolved(path, mark, notices);
        // A record names a file by its device and inode alone, which may be
        // another file's by now: told once, then dropped.
        if (keepsNoMarks(info.st_dev)) {
            const int fd = reach.fd >= 0 ? reach.fd : openFile(path, O_RDONLY | O_NONBLOCK);
            if (fd >= 0)
                unmarkWriteInPlace(fd, mark.old);
            if (fd >= 0 && fd != reach.fd)
                ::close(fd);
        }
        return true;
    }
    if (fate == OwnerFate::Alive) {
        pass->live = true;
        pass->writtenAs = mark.writtenAs;
        pass->tag = tag;
        return true;
    }
    struct stat named;
    const bool namedFile = ::lstat(mark.writtenAs.c_str(), &named) == 0 && S_ISREG(named.st_mode);
    if (namedFile && sameInode(named, info))
        return resolveMarks(mark.writtenAs, named, true, Reach{path, reach.fd, reach.reader}, notices, pass, problem);
    std::lock_guard<std::recursive_mutex> guard(listed().mutex());
    switch (fate) {
    case OwnerFate::Gone: {
        if (!mark.proven) {
            noteUnproven(path, info, pair, mark.writtenAs, notices);
            return true;
        }
        // The lock the writer left beside the name it wrote through goes too.
        LockFile besideWritten(repairLockPath(mark.writtenAs));
        if (repairLockStands(mark.writtenAs) && !lockRepairs(besideWritten, mark.writtenAs, problem))
            return false;
        // Another file at the name written through that looks like a copy
        // of the cut file (`sed -i` on it): its copies are kept beside that
        // name and it is told, as a read of that name does, then this file
        // is put right from them, whichever name is read first.
        Pair shown;
        const int fd = namedFile && mark.oldInode != 0 ? openFile(mark.old, O_RDONLY | O_NONBLOCK) : -1;
        const bool another = fd >= 0 && madeForAnotherWithNames(fd, mark.old, &named);
        if (fd >= 0)
            ::close(fd);
        if (another && looksLikeTheCut(mark.writtenAs, named, pair)) {
            besideWritten.release();
            keepVisibly(mark.writtenAs, mark.old, false, &named, notices);
            if (visiblePair(mark, &shown))
                pair = shown;
        }
        InterruptedWrite notice;
        bool tell = false;
        if (!resolveOne(path, Reach{std::string(), reach.fd, reach.reader}, info, pair, &notice, &tell, problem))
            return false;
        if (tell)
            notices->push_back(notice);
        return true;
    }
    case OwnerFate::Unknown:
        pass->live = true;
        pass->writtenAs = mark.writtenAs;
        pass->tag = tag;
        noteUnjudged(path, mark.old, notices);
        return true;
    case OwnerFate::Alive:
        break;
    }
    return true;
}

// One look at the file `path` (status `info`): as resolveInterruptedWrites;
// `again`: a file known without marks too. Notices are gathered, not told.
bool resolveMarks(const std::string& path, const struct stat& info, bool again, const Reach& reach,
                  std::vector<InterruptedWrite>* notices, Pass* pass, std::string* problem)
{
    if (!S_ISREG(info.st_mode))
        return true;
    const Known self = knownOf(info);
    const std::uint64_t key = nameKey(path);
    if (!again && isClean(key, self))
        return true;
    // The folder and the name as parts of the path: the quick answer below
    // allocates nothing.
    const std::size_t slash = path.rfind('/');
    const std::string_view folderSeen = slash == std::string::npos ? std::string_view(".")
                                        : slash == 0              ? std::string_view("/")
                                                                  : std::string_view(path).substr(0, slash);
    const std::string_view nameSeen = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    bool resolved = true;
    bool elsewhere = false;
    bool judgedHere = false;
    WritingMark mark;
    MarkFound found = MarkFound::None;
    std::vector<std::string> leftovers;
    {
        std::lock_guard<std::recursive_mutex> guard(listed().mutex());
        // The mark on the file: a write in place through this name or another
        // (also on a file of one name: the name written through may be gone).
        found = readWritingMark(reach.fd, path, info, &mark);
        // A file without a mark, on a file system that keeps marks, not
        // changed since the look at its folder began and without copies for
        // it at that look: no write in place of it has stopped since (its
        // writer, and a repair that puts it right, mark it before they
        // write and unmark it after), so the folder needs no look; what a
        // writer of an earlier version, which left no mark on the file, did
        // in a folder moved in at the path since is not seen. Saves look
        // again.
        if (auto* seen = !again && found == MarkFound::None ? listed().find(folderSeen) : nullptr) {
            if (seen->look.stamp.device == info.st_dev && self.changed < seen->look.since
                && !keepsNoMarks(info.st_dev)
                && !(nameSeen.size() <= kLongestOwnStem ? seen->seen.stems.count(nameSeen)
                                                        : seen->seen.stems.count(ownStem(std::string(nameSeen))))) {
                if (self.changed < seen->seen.recent)
                    noteClean(key, self);
                return true;
            }
        }
        const std::string folder(folderSeen);
        const std::string fileName(nameSeen);
        const std::string stem = ownStem(fileName);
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
        if (found == MarkFound::Unreadable) {
            mark = WritingMark();
            tellUnresolved(path, mark, notices);
        }
        const bool marked = found != MarkFound::None;
        // Beside this name: the folder it names is this one, or its copy
        // stands here (the folder was moved since).
        struct stat markFolder, copy;
        const bool besideThis
            = found == MarkFound::Mark && baseNameOf(mark.writtenAs) == fileName
              && ((::stat(folderOf(mark.writtenAs).c_str(), &markFolder) == 0 && markFolder.st_dev == stamp.device
                   && markFolder.st_ino == stamp.inode)
                  || ::lstat((folder + '/' + baseNameOf(mark.old)).c_str(), &copy) == 0);
        elsewhere = found == MarkFound::Mark && !besideThis;
        // Copies beside this name: the folder's first look lists it. A
        // writer's copies come before its write: beside a file not changed
        // since the look began they stood then (the look saw them), and a
        // look that holds saw all; else a stopped writer's lock tells.
        Copies copies;
        const bool list = !known || known->seen.stems.count(stem) || besideThis
                          || (self.changed >= known->look.since && !known->look.holdsFor(stamp, self.changed)
                              && repairLockStands(path));
        if (list && listCopies(folder, stem, &copies)) {
            judgedHere = !copies.olds.empty();
            for (const std::string& old : copies.olds) {
                InterruptedWrite notice;
                bool tell = false;
                const int fd = openFile(old, O_RDONLY | O_NONBLOCK);
                const bool another = fd >= 0 && madeForAnotherWithNames(fd, old, &info);
                if (fd >= 0)
                    ::close(fd);
                if (another)
                    keepVisibly(path, old, false, &info, notices);
                else if (!resolveOne(path, reach, info, hiddenPair(old), &notice, &tell, problem))
                    resolved = false;
                else if (tell)
                    notices->push_back(notice);
            }
            dropLonely(path, copies, notices);
            for (const std::string& old : copies.unjudged)
                noteUnjudged(path, old, notices);
            if (!copies.unjudged.empty() || !copies.live.empty()) {
                std::string ownStemName;
                pass->live = true;
                pass->writtenAs = path;
                parseOwnName(baseNameOf(copies.live.empty() ? copies.unjudged[0] : copies.live[0]), kOld,
                             &ownStemName, &pass->tag);
            }
            leftovers = std::move(copies.leftovers);
            const bool copiesHere = !copies.olds.empty() || copies.seen.stems.count(stem);
            keepLook(folder, stamp, std::max(before, self.changed), std::move(copies));
            if (reach.reader)
                dropLeftovers(folder, path, leftovers);
            known = copiesHere ? nullptr : listed().find(folder);
        }
        if (known) {
            known->seen.recent = std::max(known->seen.recent, before);
            if (!marked && !pass->live && self.changed < before)
                noteClean(key, self);
        }
    }
    // A mark of a write through this name whose copy is gone (removed by
    // hand) proves nothing either: told as through any other name. A writer
    // removes its mark before its copy, so the mark is read again first.
    struct stat standing;
    const bool copyGone = resolved && found == MarkFound::Mark && !elsewhere
                          && ::lstat((std::string(folderSeen) + '/' + baseNameOf(mark.old)).c_str(), &standing) != 0;
    // The mark as it stands after the copies beside this name were judged.
    if ((elsewhere && resolved && judgedHere) || copyGone) {
        int fd = reach.fd >= 0 ? reach.fd : openFile(path, O_RDONLY | O_NONBLOCK);
        elsewhere = readWritingMark(fd, path, info, &mark) == MarkFound::Mark;
        if (fd >= 0 && fd != reach.fd)
            ::close(fd);
    }
    if (elsewhere && resolved)
        resolved = resolveMarkedElsewhere(path, info, mark, reach, notices, pass, problem);
    return resolved;
}

// Whether another program holds the lock on the file open as `fd` for
// writing it (a writer in place, a repair): 1 held, 0 free, -1 where the
// file system refuses the locks.
int heldForWriting(int fd)
{
    struct flock range = byteLock(F_RDLCK, kRepairLockByte);
    while (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EACCES ? 1 : -1;
    }
    range.l_type = F_UNLCK;
    ::fcntl(fd, F_OFD_SETLK, &range);
    return 0;
}

// Whether the lock file of the repairs of `name` names a live process of
// this machine (where the file system refuses the lock on the file, the
// lock file is what a writer in place holds).
bool lockFileOfALiveProcess(const std::string& name)
{
    std::string text(4096, '\0');
    const int fd = openFile(repairLockPath(name), O_RDONLY | O_NONBLOCK);
    const ssize_t got = fd >= 0 ? ::pread(fd, &text[0], text.size(), 0) : -1;
    if (fd >= 0)
        ::close(fd);
    text.resize(got > 0 ? std::size_t(got) : 0);
    ProcessOwner owner;
    return parseOwnerText(text, &owner) && ownerFate(owner) == OwnerFate::Alive;
}

// Looks at the file until no write of another runs on it: every writer in
// place holds the lock on the file (or, where locks are refused, the lock
// file) from before its marks to after them. A live writer that holds
// neither (an earlier version's) is not waited for. False after 5 s.
bool waitedForWriter(const std::string& path, int fd, const Pass& pass, long long deadlineMs)
{
    const auto now = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    bool waiting = false;
    for (;;) {
        const int held = heldForWriting(fd);
        const bool busy = held == 1 || (held < 0 && lockFileOfALiveProcess(pass.writtenAs));
        if (!busy)
            return true;
        if (!waiting)
            observe(RepairStep::WaitingForLock, path);
        waiting = true;
        if (now() >= deadlineMs)
            return false;
        ::usleep(10000);
    }
}

// This process's effective user and group, asked once (a child asks again
// after a fork, before it may change them): the programs never change
// them, and each ask is a call to the system at every first read.
std::atomic<bool> idsKnown{false};
std::atomic<unsigned long long> ids{0};
void forgetIds()
{
    idsKnown.store(false);
}
const int forgottenAtFork = ::pthread_atfork(nullptr, nullptr, forgetIds);
std::pair<uid_t, gid_t> ownIds()
{
    if (!idsKnown.load(std::memory_order_acquire)) {
        ids.store((unsigned long long)::geteuid() << 32 | (unsigned long long)::getegid(), std::memory_order_relaxed);
        idsKnown.store(true, std::memory_order_release);
    }
    const unsigned long long both = ids.load(std::memory_order_relaxed);
    return {uid_t(both >> 32), gid_t(both & 0xffffffffu)};
}

// Whether a save may write the file of status `info` in place (a save
// replaces it otherwise): it has other links, or others may write it, or
// another owner or group than this process's, who may not give a new file
// its owner and group.
bool mayBeWrittenInPlace(const struct stat& info)
{
    if (info.st_nlink > 1 || (info.st_mode & 022) != 0)
        return true;
    const std::pair<uid_t, gid_t> own = ownIds();
    return info.st_uid != own.first || info.st_gid != own.second;
}

// Looks at `path` (status `info`), waits for a writer in place that runs
// and looks again; the notices told at the end. The reader's descriptor
// (`readerFd`) then holds the lock shared until it is closed, where the
// file may be written in place: no write in place begins while it reads,
// and one that began since the look is waited for and the file looked at
// again.
bool resolveAndWait(const std::string& path, const struct stat& given, bool again, int readerFd, std::string* problem,
                    int* error)
{
    refusalError = 0;
    long long deadline = 0; // set at the first wait
    const auto now = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    struct stat info = given;
    std::vector<InterruptedWrite> notices;
    bool resolved = true;
    for (int round = 0;; ++round) {
        for (int look = 0;; ++look) {
            Pass pass;
            resolved = resolveMarks(path, info, again || look > 0 || round > 0, Reach{std::string(), readerFd, !again},
                                    &notices, &pass, problem);
            if (!resolved || !pass.live)
                break;
            int fd = readerFd;
            if (fd < 0)
                fd = openFile(path, O_RDONLY | O_NONBLOCK);
            if (fd < 0)
                break;
            const int held = heldForWriting(fd);
            const bool busy = held == 1 || (held < 0 && lockFileOfALiveProcess(pass.writtenAs));
            if (busy && deadline == 0)
                deadline = now() + kRepairWaitMs;
            const bool done = !busy || waitedForWriter(path, fd, pass, deadline);
            if (fd != readerFd)
                ::close(fd);
            if (!busy)
                break; // not writing now: what stands is read
            if (!done) {
                *problem = "another program (" + holderOf(repairLockPath(pass.writtenAs), pass.tag)
                           + ") is writing it in place; try again when it is done";
                refusedBusy();
                resolved = false;
                break;
            }
            ++changes;
            if ((readerFd >= 0 ? ::fstat(readerFd, &info) : ::stat(path.c_str(), &info)) != 0 || look > 8)
                break;
        }
        if (!resolved || readerFd < 0 || !mayBeWrittenInPlace(info))
            break;
        struct flock range = byteLock(F_RDLCK, kRepairLockByte);
        int taken;
        while ((taken = ::fcntl(readerFd, F_OFD_SETLK, &range)) != 0 && errno == EINTR) {
        }
        if (taken == 0 || (errno != EAGAIN && errno != EACCES))
            break; // held, or locks refused here (the lock file is what a writer holds then)
        // A writer took the lock since the look: waited for, then looked at again.
        if (deadline == 0)
            deadline = now() + kRepairWaitMs;
        if (now() >= deadline) {
            *problem = "another program is writing it in place; try again when it is done";
            refusedBusy();
            resolved = false;
            break;
        }
        ::usleep(10000);
        ++changes;
        if (::fstat(readerFd, &info) != 0)
            break;
    }
    tellUser(notices);
    if (!resolved && error)
        *error = refusalError ? refusalError : EIO;
    return resolved;
}

} // namespace

bool resolveInterruptedWrites(const std::string& path, std::string* problem, int* error)
{
    struct stat info;
    if (::stat(path.c_str(), &info) == 0)
        return resolveAndWait(path, info, true, -1, problem, error);
    if (errno == ENOENT && ::lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
        std::vector<InterruptedWrite> notices;
        resolveRemoved(path, false, nullptr, &notices, false);
        tellUser(notices);
    }
    return true;
}

bool resolveInterruptedWrites(const std::string& path, const struct stat& info, std::string* problem, int fd,
                              int* error)
{
    return resolveAndWait(path, info, false, fd, problem, error);
}

bool resolveInterruptedWritesAt(const std::string& path, std::string* problem, int fd)
{
    std::string at = path;
    std::vector<InterruptedWrite> notices;
    for (int hops = 0; hops < kMaxLinkHops; ++hops) {
        struct stat entry;
        std::string next;
        if (::lstat(at.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode) || !followOneLink(at, &next))
            break;
        resolveRemoved(at, true, &entry, &notices, true);
        at = next;
    }
    tellUser(notices);
    struct stat info;
    return ::stat(at.c_str(), &info) == 0 ? resolveAndWait(at, info, false, fd, problem, nullptr)
                                          : resolveInterruptedWrites(at, problem);
}

bool seenAsFile(const std::string& path, SeenFile* seen)
{
    const std::uint64_t key = nameKey(path);
    std::lock_guard<std::mutex> guard(cleanMutex());
    const Known* found = cleanFiles().find(key);
    if (!found)
        return false;
    *seen = SeenFile{found->device, found->inode, found->changed};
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

std::size_t fileChanges()
{
    return changes.load();
}

} // namespace filesafety
