#pragma once
// Removing what one owner (a project) has in a folder, and nothing else.
// An entry is the owner's by name (a file it lists) or because it was
// recorded when made, with its identity: a file put at that name later, or
// changed since, is not. Every other entry stays, and so does every folder
// that still holds one. The walk opens each folder, the folder itself
// too, without following a link and checks it is the one looked at: a
// link is removed as itself, never what it leads to; nothing on another
// file system or mount (a bind mount) is entered.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace filesafety {

// An entry as a record keeps it: a folder by device, inode and birth time
// (where the file system keeps one: an inode number used again is another
// entry); anything else also by size and status-change time, so that a
// change since (a write, a further link, new permissions) makes it someone
// else's.
struct EntryIdentity {
    bool folder = false;
    dev_t device = 0;
    ino_t inode = 0;
    long long born = 0;    // birth time, ns; 0 where unknown
    off_t size = 0;
    long long changed = 0; // status-change time, ns
};
// Whether `now` is the entry `recorded` was, or another at its place.
bool sameInode(const EntryIdentity& recorded, const EntryIdentity& now);
// Whether it is also unchanged.
bool sameEntry(const EntryIdentity& recorded, const EntryIdentity& now);
// The identity of what is at `path`, a link taken as itself; false with
// errno.
bool identityAt(const std::string& path, EntryIdentity* identity);

// Paths relative to the folder, "/"-separated, without "." or "..".
struct OwnedEntries {
    // Files and links that are the owner's by name.
    std::set<std::string> named;
    // Entries the owner made: theirs while unchanged. A folder of these goes
    // when it is left empty.
    std::map<std::string, EntryIdentity> made;
    // Never removed, whatever the rest says (another owner's).
    std::set<std::string> kept;
    // A named entry of the folder itself removed last, and only when
    // nothing else failed (the project file: while it stays, the removal
    // can be tried again).
    std::string last;
};

struct RemovalResult {
    int error = 0;                    // the folder could not be opened: its errno
    EntryIdentity folder;             // the folder as opened
    std::vector<std::string> removed; // in removal order; folders end in "/"
    std::vector<EntryIdentity> removedIdentities; // of each of `removed`, as seen
    // What stays: a folder holding nothing of the owner's once, as "name/";
    // elsewhere each entry that stays.
    std::vector<std::string> kept;
    std::vector<std::pair<std::string, int>> failed; // not removed, with errno
    bool folderRemoved = false;
    // Entries an interrupted removal left aside that could not be put back
    // (their names taken again, or not known): they stay, under these names.
    std::vector<std::string> leftAside;
};

// Removes the owner's entries of `folder` (with `dryRun`, tells what it
// would remove and removes nothing). The folder's last part is opened
// without following a link (the rest as it resolves); with `expected`, a
// folder that is not that one (device and inode) is refused, ESTALE. The
// folder itself goes when `folderMayGo` and it is left empty.
// An entry on its way out is first renamed aside in its folder, under a
// hidden name that tells the removing process and the entry's name. In
// each folder it reads, a walk (a dry run too) first puts back what a
// removal whose process is gone (ProcessOwner) left aside, when the name
// is free; the rest stays and is told (`leftAside`).
RemovalResult removeOwned(const std::string& folder, const OwnedEntries& owned, bool folderMayGo, bool dryRun,
                          const EntryIdentity* expected = nullptr);

// The same put-back in `folder` alone (its last part not followed when a
// link); the entries that stay aside.
std::vector<std::string> putBackAside(const std::string& folder);

// The entries of `folder` (with `recursive`, also below it, folders before
// what they hold), links as themselves and not entered, nothing on another
// file system or mount, at most `limit`: relative paths with their
// identities. With `suffix`, only entries whose names end so (every
// folder is still entered). Only the folders on the way down are open at a
// time; those that could not be entered (unreadable, out of descriptors,
// replaced since) go to `notEntered` with errno. The folder at the relative
// path `notInto` is listed but not entered. An entry that is neither wanted
// nor, by its folder's word, a folder costs no look of its own.
std::vector<std::pair<std::string, EntryIdentity>> listEntries(
    const std::string& folder, bool recursive, std::size_t limit, const std::string& suffix = std::string(),
    std::vector<std::pair<std::string, int>>* notEntered = nullptr, const std::string& notInto = std::string());

// For tests: called in a removal's walk with a folder's relative path once
// the walk looked at it and before it opens it (null: none).
void setWalkSeam(void (*seam)(const std::string& path));
// For tests: called with an entry's shown path once the removal checked it
// and before it removes it (null: none).
void setRemoveSeam(void (*seam)(const std::string& path));

} // namespace filesafety
