#include "filesafety/OwnedRemoval.h"

#include "filesafety/ProcessOwner.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace filesafety {

namespace {

// What a walk needs of an entry, a link taken as itself.
struct Status {
    mode_t mode = 0;
    EntryIdentity identity;
    // The mount it lies on, where the kernel tells (5.8 and later).
    unsigned long long mount = 0;
    bool mountKnown = false;
};

// `name` of the folder open as `folder`; with an empty name, the entry
// open as `folder` itself.
bool statusOf(int folder, const char* name, Status* status)
{
    struct statx info;
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name ? 0 : AT_EMPTY_PATH);
    if (::statx(folder, name, flags, STATX_BASIC_STATS | STATX_BTIME | STATX_MNT_ID, &info) != 0)
        return false;
    const auto ns = [](const struct statx_timestamp& t) { return (long long)t.tv_sec * 1000000000LL + t.tv_nsec; };
    status->mode = info.stx_mode;
    status->mountKnown = (info.stx_mask & STATX_MNT_ID) != 0;
    status->mount = status->mountKnown ? info.stx_mnt_id : 0;
    EntryIdentity& identity = status->identity;
    identity.folder = S_ISDIR(info.stx_mode);
    identity.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    identity.inode = info.stx_ino;
    identity.born = (info.stx_mask & STATX_BTIME) ? ns(info.stx_btime) : 0;
    if (!identity.folder) {
        identity.size = off_t(info.stx_size);
        identity.changed = ns(info.stx_ctime);
    }
    return true;
}

// Whether `entry` lies on the file system and mount of `root`; without a
// mount id, the device alone tells.
bool sameMount(const Status& root, const Status& entry)
{
    return entry.identity.device == root.identity.device
           && (!root.mountKnown || !entry.mountKnown || entry.mount == root.mount);
}

void (*walkSeam)(const std::string&) = nullptr;
void (*removeSeam)(const std::string&) = nullptr;

// Renames `from` to `to` in the folder open as `fd` unless `to` is taken
// (EEXIST); false with errno.
bool renameNoReplace(int fd, const char* from, const char* to)
{
    if (::renameat2(fd, from, fd, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // No RENAME_NOREPLACE on this file system (NFS): a name free now.
    struct stat status;
    if (::fstatat(fd, to, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(fd, from, fd, to) == 0;
}

const char asidePrefix[] = ".terrant-removing-";

// Puts `name` of the folder open as `fd` at a name nothing else uses, for
// an entry on its way out: there it is checked once more before it goes.
// The aside name tells the process ("<prefix><owner tag>.<n>.<name>"), so
// that what a removal killed meanwhile left there can be put back; a name
// too long to carry along is left out.
bool renameAside(int fd, const char* name, std::string* aside)
{
    static unsigned counter = 0;
    const std::string owner = asidePrefix + ownerTag(thisProcess()) + '.';
    for (int tries = 0; tries < 100; ++tries) {
        *aside = owner + std::to_string(++counter);
        if (aside->size() + 1 + std::strlen(name) <= NAME_MAX)
            *aside += '.' + std::string(name);
        if (renameNoReplace(fd, name, aside->c_str()))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Of an aside name: the owner's tag and the entry's own name (empty when it
// was left out); false for any other name.
bool parseAside(const std::string& aside, std::string* tag, std::string* name)
{
    const std::size_t start = sizeof asidePrefix - 1;
    if (aside.compare(0, start, asidePrefix) != 0)
        return false;
    const std::size_t dot = aside.find('.', start);
    if (dot == std::string::npos || dot == start)
        return false;
    std::size_t end = dot + 1;
    while (end < aside.size() && aside[end] >= '0' && aside[end] <= '9')
        ++end;
    if (end == dot + 1 || (end < aside.size() && aside[end] != '.'))
        return false;
    *tag = aside.substr(start, dot - start);
    *name = end < aside.size() ? aside.substr(end + 1) : std::string();
    return true;
}

// Puts the entries that a removal of a process now gone left aside among
// `names` of the folder open as `fd` back under their own names; those it
// cannot (the name taken again, or not known) go to `left`. Whether any
// went back.
bool putBack(int fd, const std::vector<std::string>& names, std::vector<std::string>* left)
{
    bool any = false;
    for (const std::string& aside : names) {
        std::string tag;
        std::string name;
        if (!parseAside(aside, &tag, &name) || tagFate(tag) != OwnerFate::Gone)
            continue;
        // Only files and links are ever put aside.
        struct stat status;
        if (::fstatat(fd, aside.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(status.st_mode))
            continue;
        if (name.empty() || name == "." || name == "..") {
            left->push_back(aside);
        } else if (renameNoReplace(fd, aside.c_str(), name.c_str())) {
            any = true;
        } else if (errno != ENOENT) { // not there: another walk put it back
            left->push_back(aside);
        }
    }
    return any;
}

} // namespace

bool sameInode(const EntryIdentity& recorded, const EntryIdentity& now)
{
    return recorded.folder == now.folder && recorded.device == now.device && recorded.inode == now.inode
           && (recorded.born == 0 || now.born == 0 || recorded.born == now.born);
}

bool sameEntry(const EntryIdentity& recorded, const EntryIdentity& now)
{
    if (!sameInode(recorded, now))
        return false;
    return recorded.folder || (recorded.size == now.size && recorded.changed == now.changed);
}

bool identityAt(const std::string& path, EntryIdentity* identity)
{
    Status status;
    if (!statusOf(AT_FDCWD, path.c_str(), &status))
        return false;
    *identity = status.identity;
    return true;
}

namespace {

// The names in the folder open as `fd`, sorted, with their types as the
// folder tells them (`types`, may be null; DT_UNKNOWN where it does not);
// false with errno.
bool namesIn(int fd, std::vector<std::string>* names, std::vector<unsigned char>* types = nullptr)
{
    const int copy = ::dup(fd);
    if (copy < 0)
        return false;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        const int error = errno;
        ::close(copy);
        errno = error;
        return false;
    }
    ::rewinddir(dir);
    std::vector<std::pair<std::string, unsigned char>> found;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            found.emplace_back(name, entry->d_type);
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    for (auto& entry : found) {
        names->push_back(std::move(entry.first));
        if (types)
            types->push_back(entry.second);
    }
    errno = error;
    return error == 0;
}

// The folder `name` of the folder open as `parent`, entered without
// following a link, when it is still what `seen` says and on `root`'s
// mount: its descriptor, or -1 with errno.
int enter(int parent, const std::string& name, const EntryIdentity& seen, const Status& root)
{
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    Status now;
    if (!statusOf(fd, "", &now) || !sameInode(seen, now.identity) || !sameMount(root, now)) {
        ::close(fd);
        errno = ESTALE;
        return -1;
    }
    return fd;
}

class Walk
{
public:
    Walk(const OwnedEntries& owned, bool dryRun, RemovalResult& out)
        : owned(owned)
        , dryRun(dryRun)
        , out(out)
    {
        const auto addPrefixes = [this](const std::string& path) {
            for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
                entered.insert(path.substr(0, slash));
        };
        for (const std::string& path : owned.named)
            addPrefixes(path);
        for (const auto& made : owned.made) {
            addPrefixes(made.first);
            if (made.second.folder)
                entered.insert(made.first);
        }
    }

    Status root;
    // Whether the root's `last` entry waits for the end of the walk.
    bool lastPending = false;
    EntryIdentity lastIdentity;

    // Removes the root's `last` entry, which waited for the end of the walk.
    bool removeLast(int rootFd) { return remove(rootFd, owned.last, owned.last, 0, lastIdentity); }

    // Walks the folder open as `fd` (`prefix` its relative path and "/", or
    // empty for the root); whether everything in it goes.
    bool folder(int fd, const std::string& prefix)
    {
        std::vector<std::string> names;
        if (!namesIn(fd, &names)) {
            failed(prefix, errno);
            return false;
        }
        std::vector<std::string> left;
        if (putBack(fd, names, &left)) {
            names.clear();
            if (!namesIn(fd, &names)) {
                failed(prefix, errno);
                return false;
            }
        }
        for (const std::string& aside : left)
            out.leftAside.push_back(prefix + aside);
        bool all = true;
        for (const std::string& name : names)
            all = entry(fd, prefix, name) && all;
        return all;
    }

private:
    bool entry(int parent, const std::string& prefix, const std::string& name)
    {
        const std::string path = prefix + name;
        Status status;
        if (!statusOf(parent, name.c_str(), &status)) {
            if (errno == ENOENT)
                return true;   // gone meanwhile
            failed(path, errno);
            return false;
        }
        const bool isFolder = status.identity.folder;
        if (owned.kept.count(path)) {
            keep(isFolder ? path + '/' : path);
            return false;
        }
        if (isFolder)
            return subfolder(parent, path, name, status);
        const auto made = owned.made.find(path);
        const bool theirs = ((S_ISREG(status.mode) || S_ISLNK(status.mode)) && owned.named.count(path))
                            || (made != owned.made.end() && sameEntry(made->second, status.identity));
        if (!theirs) {
            keep(path);
            return false;
        }
        if (prefix.empty() && path == owned.last) {
            lastPending = true;
            lastIdentity = status.identity;
            return true;
        }
        return remove(parent, name, path, 0, status.identity);
    }

    bool subfolder(int parent, const std::string& path, const std::string& name, const Status& status)
    {
        const auto made = owned.made.find(path);
        const bool madeHere = made != owned.made.end() && sameEntry(made->second, status.identity);
        if (!sameMount(root, status) || !entered.count(path)) {
            keep(path + '/');
            return false;
        }
        if (walkSeam)
            walkSeam(path);
        const int fd = enter(parent, name, status.identity, root);
        if (fd < 0) {
            failed(path + '/', errno);
            return false;
        }
        const std::size_t removedBefore = out.removed.size();
        const std::size_t keptBefore = out.kept.size();
        const bool all = folder(fd, path + '/');
        ::close(fd);
        const bool emptied = out.removed.size() > removedBefore;
        if (all && (emptied || madeHere))
            return remove(parent, name, path + '/', AT_REMOVEDIR, status.identity);
        // Nothing of the owner's was in it: it stays as a whole.
        if (!emptied) {
            out.kept.resize(keptBefore);
            keep(path + '/');
        }
        return false;
    }

    bool remove(int parent, const std::string& name, const std::string& shown, int flags,
                const EntryIdentity& identity)
    {
        if (!dryRun) {
            if (removeSeam)
                removeSeam(shown);
            const int error = (flags & AT_REMOVEDIR) ? removeFolder(parent, name, identity)
                                                     : removeEntry(parent, name, identity, shown);
            // Something came into a folder meanwhile, or came at the name:
            // it stays.
            if (error == ENOTEMPTY || error == EEXIST || error == ESTALE) {
                keep(shown);
                return false;
            }
            if (error && error != ENOENT) {
                failed(shown, error);
                return false;
            }
        }
        out.removed.push_back(shown);
        out.removedIdentities.push_back(identity);
        return true;
    }

    // A folder goes only empty: one that came at its name since it was
    // looked at stays (ESTALE).
    int removeFolder(int parent, const std::string& name, const EntryIdentity& identity)
    {
        Status now;
        if (!statusOf(parent, name.c_str(), &now))
            return errno;
        if (!sameInode(identity, now.identity))
            return ESTALE;
        return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
    }

    // The entry `identity` at `name`, put aside in its folder and checked
    // there before it goes: a file saved over the name after the look (a
    // rename of a new file) is not the one looked at, and is put back. One
    // that cannot be put back (the name taken again) stays at the aside
    // name, told as kept.
    int removeEntry(int parent, const std::string& name, const EntryIdentity& identity, const std::string& shown)
    {
        std::string aside;
        if (!renameAside(parent, name.c_str(), &aside))
            return errno;
        Status now;
        const bool same = statusOf(parent, aside.c_str(), &now) && sameInode(identity, now.identity)
                          && now.identity.size == identity.size;
        if (same)
            return ::unlinkat(parent, aside.c_str(), 0) == 0 ? 0 : errno;
        if (!renameNoReplace(parent, aside.c_str(), name.c_str())) {
            const std::size_t slash = shown.rfind('/');
            keep(shown.substr(0, slash == std::string::npos ? 0 : slash + 1) + aside);
        }
        return ESTALE;
    }

    void keep(const std::string& path) { out.kept.push_back(path); }
    void failed(const std::string& path, int error)
    {
        out.failed.emplace_back(path, error);
        out.kept.push_back(path);
    }

    const OwnedEntries& owned;
    const bool dryRun;
    RemovalResult& out;
    std::set<std::string> entered;
};

} // namespace

namespace {

// The folder at `path` opened for a walk: its parent as the path resolves
// (kept for the folder's own removal), the folder itself without following
// a link; false with errno.
struct OpenFolder {
    int parent = -1;
    int fd = -1;
    std::string name; // in the parent; empty for "/"
    Status status;

    ~OpenFolder()
    {
        if (fd >= 0)
            ::close(fd);
        if (parent >= 0)
            ::close(parent);
    }

    bool open(const std::string& path)
    {
        std::string clean = path;
        while (clean.size() > 1 && clean.back() == '/')
            clean.pop_back();
        const std::size_t slash = clean.rfind('/');
        if (clean == "/") {
            fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } else {
            const std::string above = slash == std::string::npos ? std::string(".")
                                      : slash == 0                ? std::string("/")
                                                                  : clean.substr(0, slash);
            name = slash == std::string::npos ? clean : clean.substr(slash + 1);
            if (name.empty() || name == "." || name == "..") {
                errno = EINVAL;
                return false;
            }
            parent = ::open(above.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (parent < 0)
                return false;
            fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        return fd >= 0 && statusOf(fd, "", &status);
    }
};

} // namespace

RemovalResult removeOwned(const std::string& folder, const OwnedEntries& owned, bool folderMayGo, bool dryRun,
                          const EntryIdentity* expected)
{
    RemovalResult out;
    OpenFolder root;
    if (!root.open(folder)) {
        out.error = errno;
        return out;
    }
    if (expected && !sameInode(*expected, root.status.identity)) {
        out.error = ESTALE;
        return out;
    }
    out.folder = root.status.identity;
    Walk walk(owned, dryRun, out);
    walk.root = root.status;
    bool all = walk.folder(root.fd, std::string());
    if (walk.lastPending) {
        if (!out.failed.empty()) {
            out.kept.push_back(owned.last);
            all = false;
        } else if (!walk.removeLast(root.fd)) {
            all = false;
        }
    }
    if (!folderMayGo || !all || out.removed.empty() || root.parent < 0)
        return out;
    // The folder named is still the one walked.
    Status now;
    if (!statusOf(root.parent, root.name.c_str(), &now) || !sameInode(root.status.identity, now.identity))
        return out;
    if (dryRun || ::unlinkat(root.parent, root.name.c_str(), AT_REMOVEDIR) == 0)
        out.folderRemoved = true;
    else if (errno != ENOTEMPTY && errno != EEXIST)
        out.failed.emplace_back(std::string(), errno);
    return out;
}

std::vector<std::string> putBackAside(const std::string& folder)
{
    std::vector<std::string> left;
    OpenFolder opened;
    std::vector<std::string> names;
    if (opened.open(folder) && namesIn(opened.fd, &names))
        putBack(opened.fd, names, &left);
    return left;
}

std::vector<std::pair<std::string, EntryIdentity>> listEntries(const std::string& folder, bool recursive,
                                                               std::size_t limit, const std::string& suffix,
                                                               std::vector<std::pair<std::string, int>>* notEntered,
                                                               const std::string& notInto)
{
    std::vector<std::pair<std::string, EntryIdentity>> found;
    Status root;
    const int rootFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0 || !statusOf(rootFd, "", &root)) {
        if (rootFd >= 0)
            ::close(rootFd);
        return found;
    }
    // Depth first: only the folders on the way down are open, each with the
    // sub-folders it still has to enter (name and identity seen).
    struct Level {
        int fd;
        std::string prefix; // relative path with "/"
        std::vector<std::pair<std::string, EntryIdentity>> folders;
    };
    std::vector<Level> way;
    const auto list = [&](int fd, const std::string& prefix) {
        Level level{fd, prefix, {}};
        std::vector<std::string> names;
        std::vector<unsigned char> types;
        namesIn(fd, &names, &types);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string& name = names[i];
            const bool wanted =
                name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
            // Neither wanted nor a folder to enter, as the folder tells: not
            // looked at (a walk for a few names over many files).
            const bool mayBeFolder = types[i] == DT_DIR || types[i] == DT_UNKNOWN;
            if (!wanted && (!recursive || !mayBeFolder))
                continue;
            Status status;
            if (found.size() >= limit || !statusOf(fd, name.c_str(), &status))
                continue;
            if (wanted)
                found.emplace_back(prefix + name, status.identity);
            if (recursive && status.identity.folder && sameMount(root, status)
                && (notInto.empty() || prefix + name != notInto))
                level.folders.emplace_back(name, status.identity);
        }
        // In the order listed: the last is entered first.
        std::reverse(level.folders.begin(), level.folders.end());
        way.push_back(std::move(level));
    };
    list(rootFd, std::string());
    while (!way.empty()) {
        Level& top = way.back();
        if (top.folders.empty()) {
            ::close(top.fd);
            way.pop_back();
            continue;
        }
        const auto [name, seen] = top.folders.back();
        top.folders.pop_back();
        const std::string prefix = top.prefix + name + '/';
        const int sub = enter(top.fd, name, seen, root);
        if (sub >= 0)
            list(sub, prefix);
        else if (notEntered)
            notEntered->emplace_back(prefix.substr(0, prefix.size() - 1), errno);
    }
    return found;
}

void setWalkSeam(void (*seam)(const std::string& path))
{
    walkSeam = seam;
}

void setRemoveSeam(void (*seam)(const std::string& path))
{
    removeSeam = seam;
}

} // namespace filesafety
