#pragma once
// Files a program makes for itself beside the user's (temporary files, lock
// files): the lock a file system may refuse, and names removed only while
// they still lead to the program's own file.

#include <QByteArray>

// True for the errors of a file system that has no locks (NFS without its
// lock service, many FUSE mounts): ENOLCK, EOPNOTSUPP, ENOSYS, EINVAL. A
// lock another holds (EWOULDBLOCK) is not among them.
bool locksRefused(int errnum);

// Whether `name` (a link not followed) leads to the file open as `fd`.
bool namesOpenFile(const QByteArray& name, int fd);

// Unlinks `name` only while it leads to the file open as `fd`; the open
// file keeps its inode from reuse, so a file made under the name since is
// never removed. True when removed; errno is kept.
bool unlinkOpenFile(const QByteArray& name, int fd);
