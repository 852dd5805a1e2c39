#pragma once
// Files a program keeps beside the user's (temporary files, lock records,
// the copy an in-place write keeps): named after the user's file and the
// process that made them, with a random part, so that a name never runs out
// and a leftover tells whose it was:
//     .<name>.<machine key>-<boot key>-<namespace key>-<pid>-<start>-<random>.tmp
// A leftover is removed only once its maker is provably gone (see
// ProcessOwner.h); one a program of another machine or PID namespace made
// stays.

#include "filesafety/FolderLook.h"

#include <cstddef>
#include <functional>
#include <string>

#include <sys/types.h>

struct stat;

namespace filesafety {

// Whether `name` (a link not followed) leads to the file open as `fd`.
bool namesOpenFile(const std::string& name, int fd);
// Unlinks `name` only while it leads to the file open as `fd`; the open
// file keeps its inode from reuse. True when removed; errno is kept.
bool unlinkOpenFile(const std::string& name, int fd);

// The file `path` leads to: each symbolic link followed (a relative one
// from its own folder), at most kMaxLinkHops; a dangling link gives the
// path it points to.
constexpr int kMaxLinkHops = 40;
std::string followLinks(std::string path);
// Where the symbolic link `path` points to (a relative one from its own
// folder); false when `path` is no link.
bool followOneLink(const std::string& path, std::string* next);

// Folder and file name of `path` ("." for a bare name).
std::string folderOf(const std::string& path);
std::string baseNameOf(const std::string& path);

// The part of an own name that stands for `baseName`: the name itself, or
// its hash when longer than kLongestOwnStem.
std::string ownStem(const std::string& baseName);
// "." + name + "." + tag (at most 12 + 8 + 8 + 10 + 20 digits and 4
// dashes: 62) + "-" + 16 hex digits + a suffix of at most 4, in a name of
// at most 255.
constexpr std::size_t kLongestOwnStem = 255 - 1 - 1 - 62 - 17 - 4;
// Whether `name` (a folder's entry) is an own name ending in `suffix`:
// ".<stem>.<tag>-<random><suffix>", with its stem and owner tag.
bool parseOwnName(const std::string& name, const std::string& suffix, std::string* stem, std::string* tag);

// Tries `make` on new own names for `baseName` in `folder` ending in
// `suffix` until it succeeds or fails with anything but EEXIST. True with
// the name in `*name`; false with errno.
bool claimOwnName(const std::string& folder, const std::string& baseName, const char* suffix,
                  const std::function<bool(const std::string&)>& make, std::string* name);
// Tries `make` on the names beside `path` that the user sees for a copy of
// it: "<name><suffix>", then "<name><suffix>-2", "-3" and on (the hash of a
// name too long, as ownStem), until it succeeds or fails with anything but
// EEXIST. True with the name in `*name`; false with errno.
bool claimVisibleName(const std::string& path, const std::string& suffix,
                      const std::function<bool(const std::string&)>& make, std::string* name);
// A new own file (O_EXCL, O_RDWR): its descriptor, or -1 with errno.
int createOwnFile(const std::string& folder, const std::string& baseName, const char* suffix, mode_t mode,
                  std::string* name);

// Removes the temporary files (".tmp") in `folder` that this user's
// programs left and whose makers are provably gone. Gives how many;
// `*waiting` (may be null) tells whether temporary files of live writers of
// this machine stay (they may be left once their writers end).
int sweepLeftovers(const std::string& folder, bool* waiting = nullptr);
// For files made by the thousand (backup copies), whose sweep of the whole
// folder would cost more than the copy: a sweep is due when the folder
// changed since this process last swept it (its stamp, FolderLook.h, moved
// but for this process's own changes made through changeOwnEntries), or
// when live writers' files stayed then. Ask before writing into the folder,
// then call sweepIfDue.
bool sweepDue(const std::string& folder);
void sweepIfDue(const std::string& folder, bool due);

// Copies the first `length` bytes of `from` over the start of `to`: 0, or
// the errno of the failed read or write (EIO where `from` is shorter).
// `written` (may be empty) is told once the first block is in `to`.
int copyContent(int from, int to, off_t length, const std::function<void()>& written = {});
// Makes the own file open as `fd`, a copy of the content of `file` (its
// status), readable by whom may read that file: its group where this
// process may give it that, and its read bits.
void shareReadingLike(int fd, const struct stat& file);

// Syncs `folder` (its entries reach the disk): 0, or the errno of the
// failure. A folder that cannot be synced at all (EINVAL and the like, or
// one the user may not open) counts as synced.
int syncFolder(const std::string& folder);

} // namespace filesafety
