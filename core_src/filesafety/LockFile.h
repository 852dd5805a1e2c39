#pragma once
// The lock a program holds while it re-reads and rewrites a file that other
// programs share (the per-user settings and history): "<file>.lock" beside
// it. The lock is the lock file's existence. Its text names the owner as
// QLockFile does (ProcessOwner.h), and the text is in the file before the
// name is: it is written to an own file, which is then linked in under the
// lock's name (a link never replaces a name). Where the file system allows,
// the owner also holds flock() on it, so that QLockFile and judges on other
// machines see it held.
//
// A lock is taken over when its owner is provably gone (of this machine,
// and booted since, ended, or its process id now another process's), or,
// when that cannot be told (another machine's, no owner text or none that
// can be read), once it has stood unchanged longer than any save takes: by
// the file system's own stamps (the lock's modification time, or its change
// time, which no one can set, where that is older, against a file just
// written beside it), so that every process measures the same age, or as
// this process saw it. A file time is never
// compared with this machine's clock. Taking over moves the lock to an own name first and checks that it
// moved the file it judged. Anything but a regular file where the lock
// belongs (a folder, a FIFO, a link) is no lock: it is never removed, and
// the lock cannot be had while it stands there.

#include "filesafety/ProcessOwner.h"

#include <string>

#include <sys/types.h>

namespace filesafety {

class LockFile
{
public:
    // Longer than any save of a shared file takes.
    static constexpr long long kUnprovenStaleMs = 30000;

    // What stands where the lock file belongs when it is no lock file.
    enum class Obstacle { None, Folder, Fifo, Link, DanglingLink, Device, Socket, Other };

    explicit LockFile(std::string lockPath);
    ~LockFile() { release(); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // While others' locks come and go (each program holds it for one
    // save), a wait goes on up to this long in all.
    static constexpr long long kBusyWaitMs = 10000;

    // Tries for up to `waitMs` (this process's steady clock) for one
    // holder: while the lock passes from holder to holder meanwhile (other
    // programs' saves going through), it waits on, up to kBusyWaitMs in all
    // (or `waitMs` where that is longer). A lock that cannot be proven
    // abandoned is taken over after `unprovenStaleMs`. However long the
    // wait, the lock placed is stamped within a quarter of
    // `unprovenStaleMs` of its placing.
    bool acquire(int waitMs, long long unprovenStaleMs = kUnprovenStaleMs);
    // Removes the lock file (only while it is this lock's).
    void release();

    bool held() const { return fd >= 0; }
    const std::string& path() const { return lockPath; }
    // Why the lock file could not be made, or an abandoned one not moved
    // (EPERM: another user's in a folder with the sticky bit); 0 when
    // another holds the lock or something that is no lock file stands in
    // its place.
    int error() const { return errnum; }
    // What stands in the lock file's place, which acquire() met and left:
    // None unless that made it fail.
    Obstacle obstacle() const { return blocker; }
    // What the obstacle is, in English ("a FIFO (named pipe)").
    static const char* obstacleName(Obstacle obstacle);
    // The owner the lock file named when the lock was not had; pid 0 when
    // it named none. Then the user the lock file belongs to (-1 unknown),
    // and whether this user may not read it.
    const ProcessOwner& holder() const { return lastHolder; }
    uid_t holderUid() const { return lastHolderUid; }
    bool holderUnreadable() const { return lastUnreadable; }
    // After a lock that could not be proven abandoned was taken over: its
    // owner and how long it had stood.
    bool tookOver() const { return takenOver; }
    const ProcessOwner& previousOwner() const { return previous; }
    long long previousStandingMs() const { return standing; }

private:
    // A waiter that has waited this long claims the next turn:
    // "<lock>.next", a symbolic link to its owner tag, and others, the
    // holder's next try too, leave the lock to it, for a live claimant's
    // turn up to kTurnHeldMs of their wait.
    static constexpr long long kTurnAfterMs = 10;
    static constexpr long long kTurnHeldMs = 100;
    std::string turnPath() const;
    void takeTurn();
    void dropTurn();
    bool othersTurn();

    enum class Judgement { Held, Vanished, Removed, NoLock };
    bool writeRecord();
    int placeRecord();
    Judgement judge(long long unprovenStaleMs);
    void dropRecord();

    std::string lockPath;
    std::string folder;
    std::string baseName;
    std::string recordName; // the own file that holds this process's text
    int record = -1;
    long long recordTimeNs = 0; // the record's modification time: the file system's "now"
    long long recordWrittenMs = 0; // when the record was written (steady clock)
    int fd = -1;
    int errnum = 0;
    Obstacle blocker = Obstacle::None;
    std::string lastSeen; // the lock last judged held: its identity, stamps and text
    bool turn = false;      // the next turn, claimed (its link's inode)
    ino_t turnInode = 0;
    std::string turnSeen;   // another's claim, as last seen, since turnSince (steady clock)
    long long turnSince = 0;
    ProcessOwner lastHolder;
    uid_t lastHolderUid = uid_t(-1);
    bool lastUnreadable = false;
    bool takenOver = false;
    ProcessOwner previous;
    long long standing = 0;
};

} // namespace filesafety
