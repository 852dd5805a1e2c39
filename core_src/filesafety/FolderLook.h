#pragma once
// What this process saw of a folder's entries, so that reads and saves need
// not list a folder again while it stands as seen. A new or removed entry
// moves the folder's change time, but a file-system clock that ticks
// coarsely leaves it as it was for changes within one tick: a look is
// settled only where a file-system time taken before it was already past
// the folder's; then any change since has moved the stamp. File times are
// compared only with each other (a server stamps both on NFS), never with
// this machine's clock.

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include <sys/stat.h>
#include <sys/types.h>

namespace filesafety {

// A folder as the file system stamps it: while the stamp stays, so do its
// entries (within one tick of the file system's clock).
struct FolderStamp {
    dev_t device = 0;
    ino_t inode = 0;
    long long changed = 0; // its change time, ns: only the clock sets it
    bool operator==(const FolderStamp& other) const
    {
        return device == other.device && inode == other.inode && changed == other.changed;
    }
};
bool folderStamp(const std::string& folder, FolderStamp* stamp);

// A file's change time, ns.
long long changeTime(const struct stat& info);

// A look at a folder's entries: its stamp just before and `since`, a time
// the file system gave before the look. A file whose change time is older
// than `since` was not written since the look, so neither after anything
// the look did not see.
struct FolderLook {
    FolderStamp stamp;
    long long since = 0;
    // The clock had passed the stamp: a change since has moved it.
    bool settled() const { return since > stamp.changed; }
    // Whether the entries are as seen for a read of a file changed at
    // `fileChanged`, the folder's stamp being `now`.
    bool holdsFor(const FolderStamp& now, long long fileChanged) const
    {
        return stamp == now && (settled() || fileChanged < since);
    }
};
// The look before listing the folder stamped `stamp`, with `seen`, a
// file-system time taken just before (a change time read then; 0 for
// none). Nothing is written in the folder.
FolderLook lookAt(const FolderStamp& stamp, long long seen);

// A file-system time of the file system `device` taken now: the change
// time of an unnamed file made in a folder on it that this process has
// changed the entries of (changeOwnEntries), so that no folder it only
// reads is written; 0 where there is none (or it takes no unnamed file).
long long fileSystemTime(dev_t device);

// Runs `change`, a change of `folder`'s entries by this process, and lets
// each look of the folder as it stood just before follow it: this
// process's own change makes no reader list the folder again. Gives what
// `change` gave, with its errno. The folder is one this process writes
// in (fileSystemTime).
bool changeOwnEntries(const std::string& folder, const std::function<bool()>& change);

// Looks kept process-wide with what they saw (`Seen`), for at most
// kMaxFolders folders (all dropped when full); made at first use and never
// destroyed, so that a save during the exit handlers still finds them whole.
class FolderMemoryBase
{
protected:
    FolderMemoryBase();
    virtual ~FolderMemoryBase() = default;

private:
    friend bool changeOwnEntries(const std::string&, const std::function<bool()>&);
    virtual bool knows(const std::string& folder) = 0;
    virtual void follow(const std::string& folder, const FolderStamp& before, const FolderStamp& after) = 0;
};

template <class Seen>
class FolderMemory : public FolderMemoryBase
{
public:
    struct Entry {
        FolderLook look;
        Seen seen;
    };
    static constexpr std::size_t kMaxFolders = 256;

    // Recursive: an own change made under it (a save inside a repair) is
    // followed too.
    std::recursive_mutex& mutex() { return lock; }
    // The rest under mutex().
    Entry* find(std::string_view folder)
    {
        const auto found = entries.find(folder);
        return found == entries.end() ? nullptr : &found->second;
    }
    Entry& keep(const std::string& folder, Entry entry)
    {
        if (entries.size() >= kMaxFolders && !entries.count(folder))
            entries.clear();
        return entries[folder] = std::move(entry);
    }
    void forget(const std::string& folder) { entries.erase(folder); }
    template <class Visit>
    void each(const Visit& visit)
    {
        for (auto& entry : entries)
            visit(entry.second);
    }

private:
    bool knows(const std::string& folder) override
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        return entries.count(folder) != 0;
    }
    void follow(const std::string& folder, const FolderStamp& before, const FolderStamp& after) override
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        Entry* entry = find(folder);
        if (entry && entry->look.stamp == before) {
            // Within the change's tick another's change hides: unsettled.
            entry->look.stamp = after;
            entry->look.since = std::min(entry->look.since, after.changed);
        }
    }

    std::recursive_mutex lock;
    std::map<std::string, Entry, std::less<>> entries;
};

} // namespace filesafety
