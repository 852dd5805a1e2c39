#include "filesafety/InterruptedWrite.h"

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
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filesafety {
namespace {

const std::string kOld = ".old";
const std::string kNew = ".new";

// Process-wide state is made at its first use and never destroyed: a save
// or a program data destroyed by the exit handlers still finds it whole.
std::mutex& handlerMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
InterruptedWriteHandler& handler()
{
    static auto* given = new InterruptedWriteHandler;
    return *given;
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
// The copies left because another changed the file since: the file's
// change time then (told once).
std::map<std::string, long long>& changedSince()
{
    static auto* told = new std::map<std::string, long long>;
    return *told;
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

enum class Holds { Old, New, Cut, Other, Unreadable };

// What `file` holds against the old and the new content (`fresh` -1 when
// there is none): a cut file has each byte of one of them (past the old
// size a zero too, a block a power cut lost) and a size between theirs.
Holds compare(int file, off_t size, int old, off_t oldSize, int fresh, off_t freshSize)
{
    bool sameOld = size == oldSize;
    bool sameNew = fresh >= 0 && size == freshSize;
    bool cut = fresh >= 0 && size >= std::min(oldSize, freshSize) && size <= std::max(oldSize, freshSize);
    constexpr std::size_t kChunk = 64 * 1024;
    std::vector<char> buffers(3 * kChunk);
    char* mine = buffers.data();
    char* before = mine + kChunk;
    char* after = before + kChunk;
    for (off_t at = 0; at < size && (sameOld || sameNew || cut); at += off_t(kChunk)) {
        const std::size_t want = std::size_t(std::min<off_t>(off_t(kChunk), size - at));
        const ssize_t got = readAt(file, mine, want, at);
        const ssize_t gotOld = at < oldSize ? readAt(old, before, want, at) : 0;
        const ssize_t gotNew = fresh >= 0 && at < freshSize ? readAt(fresh, after, want, at) : 0;
        if (got != ssize_t(want) || gotOld < 0 || gotNew < 0)
            return Holds::Unreadable;
        for (std::size_t i = 0; i < want; ++i) {
            const bool inOld = ssize_t(i) < gotOld && mine[i] == before[i];
            const bool inNew = ssize_t(i) < gotNew && mine[i] == after[i];
            sameOld = sameOld && inOld;
            sameNew = sameNew && inNew;
            cut = cut && (inOld || inNew || (at + off_t(i) >= oldSize && mine[i] == 0));
        }
    }
    return sameOld ? Holds::Old : sameNew ? Holds::New : cut ? Holds::Cut : Holds::Other;
}

std::string withSuffix(const std::string& path, const std::string& from, const std::string& to)
{
    return path.substr(0, path.size() - from.size()) + to;
}

void closeAll(std::initializer_list<int> fds)
{
    for (int fd : fds)
        if (fd >= 0)
            ::close(fd);
}

// Resolves one copy of a gone writer: true with what the user is told in
// `*notice` (outcome set, `*tell`), false with `*problem`.
bool resolveOne(const std::string& target, const std::string& oldPath, InterruptedWrite* notice, bool* tell,
                std::string* problem)
{
    *tell = false;
    const std::string newPath = withSuffix(oldPath, kOld, kNew);
    const int old = openFile(oldPath, O_RDONLY);
    if (old < 0)
        return errno == ENOENT; // resolved meanwhile
    const int fresh = openFile(newPath, O_RDONLY);
    bool writable = true;
    int file = openFile(target, O_RDWR);
    if (file < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
        writable = false;
        file = openFile(target, O_RDONLY);
    }
    struct stat oldInfo, newInfo, info;
    if (file < 0 || ::fstat(file, &info) != 0 || ::fstat(old, &oldInfo) != 0 || !S_ISREG(info.st_mode)
        || !S_ISREG(oldInfo.st_mode) || (fresh >= 0 && (::fstat(fresh, &newInfo) != 0 || !S_ISREG(newInfo.st_mode)))) {
        // Nothing left to put back into, or nothing to put back.
        closeAll({old, fresh, file});
        return true;
    }
    const auto known = changedSince().find(oldPath);
    if (known != changedSince().end() && known->second == changeTime(info)) {
        closeAll({old, fresh, file});
        return true;
    }
    notice->target = target;
    const auto removeCopies = [&](bool markerFirst) {
        // The .old goes last where the file is the old one: while it stands
        // a later look still finds the file proven whole.
        bool removed = true;
        if (markerFirst)
            removed = unlinkOpenFile(oldPath, old);
        if (fresh >= 0)
            removed = unlinkOpenFile(newPath, fresh) && removed;
        if (!markerFirst)
            removed = unlinkOpenFile(oldPath, old) && removed;
        notice->copiesLeft = !removed;
    };
    const Holds holds = compare(file, info.st_size, old, oldInfo.st_size, fresh, fresh >= 0 ? newInfo.st_size : 0);
    int error = 0;
    switch (holds) {
    case Holds::New:
        error = ::fsync(file) == 0 || errno == EINVAL ? 0 : errno;
        if (error == 0) {
            removeCopies(true);
            notice->outcome = InterruptedWrite::Outcome::KeptNew;
            *tell = true;
        }
        break;
    case Holds::Old:
        removeCopies(false);
        break;
    case Holds::Cut: {
        error = writable ? 0 : EACCES;
        char chunk[64 * 1024];
        for (off_t at = 0; error == 0 && at < oldInfo.st_size;) {
            const ssize_t got = readAt(old, chunk, sizeof chunk, at);
            if (got <= 0) {
                error = got < 0 ? errno : EIO;
                break;
            }
            for (ssize_t done = 0; error == 0 && done < got;) {
                const ssize_t put = ::pwrite(file, chunk + done, std::size_t(got - done), at + done);
                if (put < 0 && errno == EINTR)
                    continue;
                if (put <= 0)
                    error = put < 0 ? errno : EIO;
                else
                    done += put;
            }
            at += got;
        }
        if (error == 0 && ::ftruncate(file, oldInfo.st_size) != 0)
            error = errno;
        if (error == 0 && ::fsync(file) != 0 && errno != EINVAL)
            error = errno;
        if (error == 0) {
            removeCopies(false);
            notice->outcome = InterruptedWrite::Outcome::PutBack;
            *tell = true;
        }
        break;
    }
    case Holds::Other:
        if (fresh >= 0) {
            changedSince()[oldPath] = changeTime(info);
            notice->outcome = InterruptedWrite::Outcome::ChangedSince;
            notice->copy = oldPath;
            *tell = true;
            break;
        }
        *problem = "it may be cut by a save that stopped before it was done; its content before that save is kept "
                   "in " + oldPath + ": check the file, then remove that copy or put it in the file's place";
        closeAll({old, fresh, file});
        return false;
    case Holds::Unreadable:
        error = errno ? errno : EIO;
        break;
    }
    closeAll({old, fresh, file});
    if (error != 0) {
        *problem = "it is cut by a save that stopped before it was done, and its content before that save could "
                   "not be put back (" + std::string(std::strerror(error)) + "); that content is kept in " + oldPath;
        return false;
    }
    return true;
}

} // namespace

std::string interruptedWriteText(const InterruptedWrite& write)
{
    std::string text;
    switch (write.outcome) {
    case InterruptedWrite::Outcome::PutBack:
        text = "A save of " + write.target + " stopped before it was done and left the file cut; its content "
               "before that save has been put back.";
        break;
    case InterruptedWrite::Outcome::KeptNew:
        text = "A save of " + write.target + " stopped after it had written the file whole; the file keeps the "
               "new content.";
        break;
    case InterruptedWrite::Outcome::ChangedSince:
        text = "A save of " + write.target + " stopped before it was done, and the file has changed since; its "
               "content before that save is kept in " + write.copy + ".";
        break;
    }
    if (write.copiesLeft)
        text += " The copies that save left beside it could not be removed.";
    return text;
}

InterruptedWriteHandler setInterruptedWriteHandler(InterruptedWriteHandler given)
{
    std::lock_guard<std::mutex> guard(handlerMutex());
    std::swap(handler(), given);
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
        std::vector<std::string> olds, news;
        const std::string prefix = folder == "/" ? std::string("/") : folder + '/';
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            std::string nameStem, tag;
            const bool isOld = parseOwnName(name, kOld, &nameStem, &tag);
            if (!isOld && !parseOwnName(name, kNew, &nameStem, &tag))
                continue;
            now.stems.insert(nameStem);
            if (nameStem == stem && tagFate(tag) == OwnerFate::Gone)
                (isOld ? olds : news).push_back(prefix + name);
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
        if (olds.empty() && news.empty())
            listed().keep(folder, {look, std::move(now)});
        else
            listed().forget(folder);
    }
    InterruptedWriteHandler tellUser;
    {
        std::lock_guard<std::mutex> guard(handlerMutex());
        tellUser = handler();
    }
    for (const InterruptedWrite& notice : notices) {
        if (tellUser)
            tellUser(notice);
        else
            std::fprintf(stderr, "%s\n", interruptedWriteText(notice).c_str());
    }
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
