#pragma once
// Files a program keeps beside the user's (temporary files, lock records,
// the copy an in-place write keeps): named after the user's file and the
// process that made them, with a random part, so that a name never runs out
// and a leftover tells whose it was:
//     .<name>.<machine key>-<boot key>-<pid>-<start>-<random>.tmp
// A leftover is removed only once its maker is provably gone (see
// ProcessOwner.h); one another machine's program made stays.

#include <functional>
#include <string>

#include <sys/types.h>

namespace filesafety {

// True for the errors of a file system that has no locks (NFS without its
// lock service, many FUSE mounts): ENOLCK, EOPNOTSUPP, ENOSYS, EINVAL. A
// lock another holds (EWOULDBLOCK) is not among them.
bool locksRefused(int errnum);

// Whether `name` (a link not followed) leads to the file open as `fd`.
bool namesOpenFile(const std::string& name, int fd);
// Unlinks `name` only while it leads to the file open as `fd`; the open
// file keeps its inode from reuse. True when removed; errno is kept.
bool unlinkOpenFile(const std::string& name, int fd);

// Folder and file name of `path` ("." for a bare name).
std::string folderOf(const std::string& path);
std::string baseNameOf(const std::string& path);

// Tries `make` on new own names for `baseName` in `folder` ending in
// `suffix` until it succeeds or fails with anything but EEXIST. True with
// the name in `*name`; false with errno.
bool claimOwnName(const std::string& folder, const std::string& baseName, const char* suffix,
                  const std::function<bool(const std::string&)>& make, std::string* name);
// A new own file (O_EXCL, O_RDWR): its descriptor, or -1 with errno.
int createOwnFile(const std::string& folder, const std::string& baseName, const char* suffix, mode_t mode,
                  std::string* name);

// Removes the temporary files (".tmp") of `baseName` in `folder` that this
// user's programs left and whose makers are provably gone. Gives how many.
int sweepLeftovers(const std::string& folder, const std::string& baseName);

// Syncs `folder` (its entries reach the disk): 0, or the errno of the
// failure. A folder that cannot be synced at all (EINVAL and the like, or
// one the user may not open) counts as synced.
int syncFolder(const std::string& folder);

} // namespace filesafety
