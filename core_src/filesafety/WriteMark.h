#pragma once
// The marks of a write in place (InterruptedWrite.h) and the write itself,
// shared by a save written in place (FileReplacer.h) and a repair's
// put-back:
//   - on the file, the extended attribute `user.terrant.writing`: the name
//     written through and the copy of the old content, both spelt from the
//     real path of their folder (so that the mark reads alike whatever
//     spelling the writer was given), then the inodes of the two copies
//     (to find them again once a repair has given them visible names);
//   - on the old content's copy, `user.terrant.of`: the file it was made
//     for (device, inode, and its number of names then), so that a read
//     through a name that holds another file since knows the copies for
//     another's;
//   - where the file system keeps no extended attributes, a record of this
//     user's in-place writes (a small file per write, named by the file's
//     device and inode, below the user's state folder) holds the mark on
//     the file instead, so that every name of the file still finds it.
//     A record names the file by its device and inode, which a file made
//     after that one was removed may take: it holds the file's birth time,
//     and a record whose file's birth time cannot be compared proves
//     nothing (`proven`): its copies are told of, never written from,
//     through a name other than the one written through.
// A value read from a mark is never trusted as a path to write: the
// repairs check that its copy is an own file beside the name it names.

#include <functional>
#include <string>

#include <sys/types.h>

struct stat;

namespace filesafety {

// The name `path` spelt from the real path of its folder (links in the
// folder's path resolved, the name itself kept); as given, made absolute,
// where the folder cannot be resolved.
std::string markSpelling(const std::string& path);

struct WritingMark {
    std::string writtenAs; // the name written through
    std::string old;       // its old content's copy
    ino_t oldInode = 0;    // the copies' inodes; 0 where the mark names none
    ino_t newInode = 0;    //   (an earlier version's)
    long long born = 0;    // a record's file: its birth time (ns), 0 unknown
    bool fromRecord = false; // read from the record, not from the file itself
    bool proven = true;      // the mark is the file's: on the file itself, or a record whose file's birth time
                             // matches (false where either is unknown)
};

enum class MarkFound {
    None,
    Mark,       // `*mark` holds it
    Unreadable, // something stands in the mark's place that is no mark of this routine
};
// The mark on the file open as `fd` (-1: read through `path`, links
// followed) of status `info`, also through the record where the file
// system keeps no extended attributes.
MarkFound readWritingMark(int fd, const std::string& path, const struct stat& info, WritingMark* mark);
// Whether the file system `device` was seen to keep no extended attributes.
bool keepsNoMarks(dev_t device);

// The mark of a write in place on the file open for writing as `fd`,
// reached as `target`, whose old content is kept in `oldCopy` (its new
// content in the same name's ".new"); the copy is marked with the file it
// was made for. Synced. 0, or the errno of the failed step: no write in
// place goes unmarked, so a mark that cannot be set (no room, a quota, a
// record that cannot be written) fails it; `*problem` (may be null) then
// says why where the errno tells too little.
int markWriteInPlace(int fd, const std::string& target, const std::string& oldCopy, std::string* problem = nullptr);
// Removes the mark when it names `oldCopy` (and the record of it).
void unmarkWriteInPlace(int fd, const std::string& oldCopy);

// Marks the copy open as `copyFd` with the file it is made for, `file`
// (the writer does so before it syncs the copy; markWriteInPlace where it
// did not).
void markCopyOwner(int copyFd, const struct stat& file);

// The file a copy of an old content was made for.
struct CopyOwner {
    dev_t device = 0;
    ino_t inode = 0;
    unsigned long links = 0; // its names when the copy was made
};
// False where the copy (open as `fd`, named `path`) tells none (an earlier
// version's, or no extended attributes and no record).
bool copyOwner(int fd, const std::string& path, CopyOwner* owner);

// Writes the first `size` bytes of `from` over the file open as `file`,
// whose content is `oldSize` long: a longer content first takes its size,
// then it goes over the file from its start, the file is cut to `size` and
// synced. `written` (may be empty) is told once the first block is in the
// file. 0, or the errno of the failed step.
int overwrite(int file, int from, off_t size, off_t oldSize, const std::function<void()>& written);

} // namespace filesafety
