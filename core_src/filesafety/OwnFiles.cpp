/*
 * Gives the temporary files that the module puts beside others a name that tells who made them,
 * and clears away those whose maker is gone. ownName builds the name from a dot, stem, owner tag,
 * random digits and suffix, and parseOwnName takes the same layout apart, so the two change
 * together. Claims try names until one is free and leave the reason of a failure in errno. Sweeps
 * judge a file by the tag in its name alone, and a per-process memory of folder stamps, used under
 * its mutex, spares sweeps of unchanged folders. The rest follows links, copies content, sets
 * modes and syncs folders.
 */
#include "filesafety/OwnFiles.h"

#include "filesafety/ProcessOwner.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filesafety {
namespace {

constexpr std::size_t kLongestStem = kLongestOwnStem;
// The width of "%016llx" in ownName: 64 bits as hex digits, zeros in front kept. parseOwnName
// counts back by this number, so both must agree.
constexpr std::size_t kRandomDigits = 16;

std::uint64_t randomPart()
{
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == ssize_t(sizeof value))
        return value;
    // No entropy yet: the time and a counter, mixed (splitmix64); O_EXCL
    // still keeps names apart.
    static std::atomic<std::uint64_t> counter{0};
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The counter times an odd constant differs from call to call, so two calls in the same
    // nanosecond still start from different values.
    std::uint64_t z = std::uint64_t(now.tv_nsec) ^ (std::uint64_t(now.tv_sec) << 30) ^ (std::uint64_t(::getpid()) << 48)
                      ^ (counter.fetch_add(1) * 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

} // namespace

// Keeps a name within the length limit once tag, digits and suffix are added. A name too long
// becomes 16 hex digits of a hash of its bytes: the same name gives the same stem, but the name
// cannot be read back from it.
std::string ownStem(const std::string& baseName)
{
    if (baseName.size() <= kLongestStem)
        return baseName;
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : baseName)
        hash = (hash ^ c) * 1099511628211ull;
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash));
    return buffer;
}

namespace {

std::string ownName(const std::string& folder, const std::string& stem, const std::string& tag, const char* suffix)
{
    char random[kRandomDigits + 1];
    std::snprintf(random, sizeof random, "%016llx", static_cast<unsigned long long>(randomPart()));
    return folder + "/." + stem + '.' + tag + '-' + random + suffix;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

// Counts from the end, where the lengths are fixed. For ".a.t-0123456789abcdef.tmp" (25
// characters) tagEnd is 25 - 4 - 16 - 1 = 4, the '-', and tagStart is 2, which gives stem "a" and
// tag "t". The digits themselves are not checked. The outputs are set only on success.
bool parseOwnName(const std::string& name, const std::string& suffix, std::string* stem, std::string* tag)
{
    // The tag runs from the dot before it (a name holds dots, a tag none).
    if (name.size() < 2 + kRandomDigits + 1 + suffix.size() || name[0] != '.' || !endsWith(name, suffix))
        return false;
    const std::size_t tagEnd = name.size() - suffix.size() - kRandomDigits - 1;
    const std::size_t tagStart = name.rfind('.', tagEnd - 1);
    if (name[tagEnd] != '-' || tagStart == std::string::npos || tagStart == 0)
        return false;
    *stem = name.substr(1, tagStart - 1);
    *tag = name.substr(tagStart + 1, tagEnd - tagStart - 1);
    return true;
}

// Device and inode together identify a file. lstat looks at the name itself, so a symbolic link to
// the open file does not count as it.
bool namesOpenFile(const std::string& name, int fd)
{
    struct stat open, named;
    return fd >= 0 && ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

// errno is kept, so that a cleanup after a failed call does not hide that call's error.
bool unlinkOpenFile(const std::string& name, int fd)
{
    const int saved = errno;
    const bool removed = namesOpenFile(name, fd) && ::unlink(name.c_str()) == 0;
    errno = saved;
    return removed;
}

bool followOneLink(const std::string& path, std::string* next)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (length <= 0)
        return false;
    // readlink ends its text with no zero byte, so the length is passed along. A relative target
    // counts from the link's folder: "/a/l" pointing to "b" gives "/a/b".
    const std::string to(buffer, std::size_t(length));
    const std::size_t slash = path.rfind('/');
    *next = to[0] == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
    return true;
}

// Returns the first path that is no link, even one where nothing exists. The limit ends a circle
// of links; the path then returned may still be a link.
std::string followLinks(std::string path)
{
    for (int depth = 0; depth < kMaxLinkHops; ++depth) {
        struct stat info;
        std::string next;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || !followOneLink(path, &next))
            return path;
        path = next;
    }
    return path;
}

// "/a/b" gives "/a", "/a" gives "/", and "a" gives ".".
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// Tries `make` on `candidate(0)`, `candidate(1)`, ... as claimOwnName.
bool claimName(int tries, const std::function<std::string(int)>& candidate,
               const std::function<bool(const std::string&)>& make, std::string* name)
{
    for (int n = 0; n < tries; ++n) {
        const std::string next = candidate(n);
        if (make(next)) {
            *name = next;
            return true;
        }
        // Only a taken name is worth another try; any other error would meet the next candidate
        // too. So `make` must leave its reason in errno when it returns false.
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

} // namespace

// Stem and tag stay the same over the tries; only the random digits change. The root folder is
// passed as empty, since ownName adds the slash itself.
bool claimOwnName(const std::string& folder, const std::string& baseName, const char* suffix,
                  const std::function<bool(const std::string&)>& make, std::string* name)
{
    const std::string stem = ownStem(baseName);
    const std::string tag = ownerTag(thisProcess());
    // A clash of 64 random bits is a fault of the random source: a few
    // more tries, then its error.
    const auto candidate = [&](int) { return ownName(folder == "/" ? std::string() : folder, stem, tag, suffix); };
    return claimName(16, candidate, make, name);
}

// For "/d/a.txt" and ".bak" the candidates are "/d/a.txt.bak", then "/d/a.txt.bak-2", up to
// "-999".
bool claimVisibleName(const std::string& path, const std::string& suffix,
                      const std::function<bool(const std::string&)>& make, std::string* name)
{
    const std::size_t slash = path.rfind('/');
    const std::string base = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1))
                             + ownStem(baseNameOf(path)) + suffix;
    const auto candidate = [&base](int n) { return n == 0 ? base : base + '-' + std::to_string(n + 1); };
    return claimName(999, candidate, make, name);
}

int createOwnFile(const std::string& folder, const std::string& baseName, const char* suffix, mode_t mode,
                  std::string* name)
{
    int fd = -1;
    // O_EXCL makes the test for a free name and the creation one step, so two processes never get
    // the same file. The caller closes the descriptor.
    const auto create = [&fd, mode](const std::string& candidate) {
        do {
            fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        return fd >= 0;
    };
    return claimOwnName(folder, baseName, suffix, create, name) ? fd : -1;
}

// Returns how many files it removed, 0 also for a folder that cannot be listed. `waiting` tells
// that a live process still has a file here.
int sweepLeftovers(const std::string& folder, bool* waiting)
{
    if (waiting)
        *waiting = false;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    const std::string tail = ".tmp";
    const std::string prefix = folder == "/" ? std::string("/") : folder + '/';
    int removed = 0;
    const uid_t me = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        std::string stem, tag;
        if (!parseOwnName(name, tail, &stem, &tag))
            continue;
        const OwnerFate fate = tagFate(tag);
        if (fate == OwnerFate::Alive && waiting)
            *waiting = true;
        // A file whose owner's fate is unknown stays, and does not count as waiting.
        if (fate != OwnerFate::Gone)
            continue;
        const std::string path = prefix + name;
        struct stat info;
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == me
            && changeOwnEntries(folder, [&path] { return ::unlink(path.c_str()) == 0; }))
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

namespace {

// The folders this process swept, as they were just before, and its own
// changes since: a folder unchanged else holds no new leftover. A look is
// trusted before the clock passed it: copies made faster than it ticks
// would list the folder at each copy, and a leftover a tick hides stays
// only until the next sweep (every synced save sweeps).
struct Swept {
};
// Never destroyed, so that it can still be used while other statics are torn down at exit.
FolderMemory<Swept>& swept()
{
    static auto* memory = new FolderMemory<Swept>;
    return *memory;
}

} // namespace

// In doubt the answer is yes: for a folder whose stamp cannot be read or that is not remembered.
bool sweepDue(const std::string& folder)
{
    FolderStamp now;
    if (!folderStamp(folder, &now))
        return true;
    std::lock_guard<std::recursive_mutex> guard(swept().mutex());
    const auto* entry = swept().find(folder);
    return !entry || !(entry->look.stamp == now);
}

void sweepIfDue(const std::string& folder, bool due)
{
    if (!due)
        return;
    // The stamp is taken before the listing: a file that appears while the sweep runs changes the
    // folder against it, so a later sweepDue sees the difference.
    FolderStamp stamp;
    if (folderStamp(folder, &stamp)) {
        std::lock_guard<std::recursive_mutex> guard(swept().mutex());
        swept().keep(folder, {FolderLook{stamp, stamp.changed}, {}});
    }
    bool waiting = false;
    sweepLeftovers(folder, &waiting);
    // A live owner may end and leave its file behind without any change to the folder, so the
    // stamp would never show it. Forgetting the folder makes the next sweep due.
    if (waiting) {
        std::lock_guard<std::recursive_mutex> guard(swept().mutex());
        swept().forget(folder);
    }
}

// Returns 0 or an errno. Reads and writes at given positions, so neither descriptor's own offset
// moves. `written` is called once, after the first chunk is wholly written, and not at all for
// length 0. `to` is not cut, so content past `length` stays.
int copyContent(int from, int to, off_t length, const std::function<void()>& written)
{
    char chunk[64 * 1024];
    off_t at = 0;
    bool told = false;
    while (at < length) {
        const std::size_t want = std::size_t(length - at < off_t(sizeof chunk) ? length - at : off_t(sizeof chunk));
        const ssize_t got = ::pread(from, chunk, want, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : EIO; // shorter than it was
        // pwrite may take less than asked; the rest follows at its own position.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::pwrite(to, chunk + done, std::size_t(got - done), at + done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return put < 0 ? errno : EIO;
            done += put;
        }
        at += got;
        if (!told && written) {
            told = true;
            written();
        }
    }
    return 0;
}

void shareReadingLike(int fd, const struct stat& file)
{
    struct stat own;
    if (::fstat(fd, &own) != 0)
        return;
    // Without the same group, the group's read bit would let in other users than the file does, so
    // it is dropped: a file of mode 0664 gives 0644 with its group and 0604 without. Write bits of
    // group and others are never passed on.
    const bool sameGroup = own.st_gid == file.st_gid || ::fchown(fd, uid_t(-1), file.st_gid) == 0;
    ::fchmod(fd, S_IRUSR | S_IWUSR | (file.st_mode & (sameGroup ? 0044 : 0004)));
}

// Makes new, renamed or removed names in the folder last through a crash. A folder this user may
// not read, or a file system that cannot sync folders, counts as success (0); other failures
// return their errno.
int syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? 0 : errno;
    int error = 0;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EOPNOTSUPP && errno != ENOSYS && errno != EROFS)
        error = errno;
    ::close(fd);
    return error;
}

} // namespace filesafety
