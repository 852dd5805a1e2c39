#pragma once
// What a write in place that did not end leaves, and its repair. A file
// written in place (FileReplacer.h) first gets two own files beside it,
// named after the writer (OwnFiles.h), each whole and synced:
//     .<name>.<tag>-<random>.new   the new content
//     .<name>.<tag>-<random>.old   the old content, named last: while it
//                                  stands, the file may be cut
// and the file itself its mark (WriteMark.h: the name written through and
// the .old, whatever spelling the writer was given), so that a read
// through any of its links finds the copies; then the new content goes
// over the file (WriteMark.h's overwrite), and the mark on the file goes,
// then the .old, then the .new. Killed, that writer leaves the old content,
// the new one, or a head of the new content over the rest of the old one
// (or zeros past the old size) in the size of one of them. After a power
// cut blocks of each may stand.
//
// Before a program reads or replaces a file, the copies beside it (or
// named by its mark) whose writer is provably gone are resolved, under the
// lock of the file's repairs (RepairLock), which a write in place of it
// takes too, so that two programs never repair at once and a save waits
// for a repair. A repair judges and writes the file the copies were made
// for (the inode, whatever a name leads to since):
//   - the old content whole: the copies go;
//   - the new content whole: it stays (told);
//   - a state only that writer leaves, or one another's write may leave
//     too (a head of the new content alone, a state only a power cut
//     leaves, a cut file older than the mark): the old content is put back
//     (told). No repair writes over the file before what it holds is kept,
//     synced, beside it as "<name>.after-stopped-save" (named): a later
//     write may look like the writer's cut. The put-back is a write in
//     place of its own: a link of that copy beside the pair,
//     .<name>.<tag>-<random>.held, marks it until it is synced, so that a
//     repair stopped half-way is judged and resumed by the next reader;
//   - anything else was written since by another: the file stays, and the
//     old content is kept as "<name>.before-stopped-save" (told, named);
//   - no file, or a link, at the name written through: the old content is
//     kept as "<name>.before-stopped-save" (told, named); so is it where
//     the name holds another file since and the file written had other
//     names, with its new content as "<name>.stopped-save": the mark on
//     that file finds them there.
// Every notice names every copy the repairs of the file keep. A mark on a
// file whose copies are gone is told at every read, through every name. A
// record of this user's writes (where files keep no marks) that cannot
// prove itself the file's, for want of a birth time, is told of beside a
// file the write may have cut, and nothing is written from it. The file is looked at
// again right before it is written; a file that moved meanwhile is judged
// afresh. A pair that a writer of another machine or PID namespace (or one
// that saw no /proc) left is not touched: beside a file it may have cut,
// the reader is told so and the copies named. A live writer is waited for
// (the lock on the file taken shared) and its result read, or the read is
// refused naming it. A mark that stays is told once per state of the file,
// remembered also on the copy where it can be. A file that cannot be
// proven whole is not read.
//
// A read lists the file's folder for copies the first time this process
// reads there, then only where one of the marks that need no listing
// stands: the mark on the file, or the lock of the file's repairs, which a
// stopped writer or repair leaves behind (and which that read removes,
// with the writer's temporary files). A file seen without marks is not
// looked at again while its inode and change time stay.

#include "filesafety/LockFile.h"
#include "filesafety/ProcessOwner.h"
#include "filesafety/WriteMark.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace filesafety {

struct InterruptedWrite {
    enum class Outcome {
        PutBack,      // the file was cut: the old content is back, what the file held is in `found`
        KeptNew,      // the file held the new content whole
        ChangedSince, // another wrote the file since; the old content is kept in `copy`
        PutBackKept,  // cut, or written since by another: as PutBack
        Unjudged,     // a writer this program cannot judge may have cut it: its copies are `copy` and `newCopy`
        LockTakenOver, // the lock of its repairs, `copy`, whose owner `holder` nothing could judge, had stood
                       // unchanged for `standingMs` and was taken over
        Removed,       // no file is at the name written through, or a link (`byLink`): the old content is in
                       // `copy` (the new one in `newCopy`, where the file had other names)
        Elsewhere,     // the name holds another file since, and the file written had other names: its copies are
                       // kept in `copy` and `newCopy` for a read through one of them
        Unresolved,    // the file's mark names a write through `writtenAs` whose copy `copy` is gone: nothing
                       // proves the file whole (told at every read)
        Unproven,      // the record of a write through `writtenAs` names the file by its device and inode alone
                       // (no birth time to compare), which another file may have taken since: the file may be
                       // cut, and nothing was put right; its copies are `copy` and `newCopy`
    };
    Outcome outcome = Outcome::PutBack;
    std::string target;
    std::string copy;    // the old content's copy, where it stays
    std::string found;   // what the file held, where it is kept
    std::string newCopy; // the new content's copy, where it is named (empty when there is none)
    std::string writtenAs; // Unresolved, Elsewhere, Unproven: the name the stopped save wrote through
    std::vector<std::string> others; // further copies that repairs of the file keep beside it
    bool copiesLeft = false; // the copies could not be removed
    ProcessOwner holder;     // LockTakenOver: who the lock named (pid 0: no one)
    long long standingMs = 0;
    bool byLink = false;     // Removed: replaced by a symbolic link
    bool copyOfCut = false;  // Elsewhere: what the name holds looks like a copy of the cut file
};

// What the user is told, in English.
std::string interruptedWriteText(const InterruptedWrite& write);

// Receives what each repair did (from any thread); the programs pass it on
// to the user. The latest added handler that stands receives it, else the
// one set; without either it goes to the standard error stream.
using InterruptedWriteHandler = std::function<void(const InterruptedWrite&)>;
// Gives the handler it replaces.
InterruptedWriteHandler setInterruptedWriteHandler(InterruptedWriteHandler handler);
// Gives the key that removes it, whatever was added or removed since.
int addInterruptedWriteHandler(InterruptedWriteHandler handler);
void removeInterruptedWriteHandler(int key);

// Resolves what writers that are gone left beside `path` (links already
// followed), or beside another name of the file that its mark names; with
// no file at `path`, what they left beside that name. False when the file
// may be cut and stays so: `*problem` says why, names the copy and what to
// do; the file is then not to be read. Saves ask this one: it looks again
// at a file known without marks, so that what a writer stopped before its
// first write left beside it goes.
// A live writer in place (or repair) is waited for up to 5 s; after it the
// file is judged again, or it is refused naming the writer. `*error`, when
// given, receives the errno of a refusal: EBUSY while another program holds
// the file, else EIO.
bool resolveInterruptedWrites(const std::string& path, std::string* problem, int* error = nullptr);
// The same for a reader that has just read the file's status, `info`: a
// file known without marks is not looked at again while its inode and
// change time stay (what a writer stopped before its first write left
// beside it stays until a save or another process looks). `fd`, when not
// -1, is the reader's descriptor of that file: its mark is read through it,
// and where a live writer was waited for, it holds the lock on the file
// shared until it is closed, so that no write in place begins while it
// reads.
bool resolveInterruptedWrites(const std::string& path, const struct stat& info, std::string* problem, int fd = -1,
                              int* error = nullptr);
// The same for `path` as given: what stopped saves left beside each link on
// the way (a file replaced by a link since) is resolved too.
bool resolveInterruptedWritesAt(const std::string& path, std::string* problem, int fd = -1);
// What this process last saw at the name `path` as a regular file without
// marks, with no call to the system: a reader may open it before it looks
// at it, and needs no other look where what it opened is that file,
// unchanged since (is, with its status).
struct SeenFile {
    dev_t device = 0;
    ino_t inode = 0;
    long long changed = 0;
    bool is(const struct stat& info) const;
};
bool seenAsFile(const std::string& path, SeenFile* seen);

// This process saved `path` whole, the new file open as `fd`, its own
// changes of the folder's entries made through changeOwnEntries
// (FileReplacer): the next read of it lists the folder only when that
// changed since.
void noteOwnSave(const std::string& path, int fd);
// How often this process listed a folder for copies (its tests and
// benchmarks count them).
std::size_t markListings();
// How often a repair of this process wrote a file, or a read waited for a
// writer: a reader that saw it move looks at the file it holds again.
std::size_t fileChanges();

// The lock file beside the name `target` of the lock of its repairs:
// `.<name>.repair.lock`.
std::string repairLockPath(const std::string& target);
// Takes `lock` (made on repairLockPath(target)), waiting up to 5 s for
// another's repair or write; false with `*problem` naming the holder while
// it still holds it, or what stands in the lock's place when that is no
// lock file. Where no lock file can be made (a folder this user may not
// write, an abandoned one this user may not move) it goes on without. A
// lock taken over without proof that its owner is gone is told
// (LockTakenOver).
bool lockRepairs(LockFile& lock, const std::string& target, std::string* problem);

// The lock that every repair of a file takes, and every write of it in
// place (FileReplacer.h): the lock file beside the name it is reached by
// (lockRepairs), then an OFD lock (fcntl) on the file itself, which holds
// whatever name reaches the file. Where the file system refuses OFD locks
// (NFS without its lock service) the lock file alone: repairs and writes
// in place through two names of one file are not kept apart there.
class RepairLock
{
public:
    explicit RepairLock(const std::string& target) : target(target), file(repairLockPath(target)) {}
    ~RepairLock() { release(); }
    RepairLock(const RepairLock&) = delete;
    RepairLock& operator=(const RepairLock&) = delete;

    // `fd` open on the file (-1: there is none), for reading or writing;
    // waits up to 5 s for each lock. False with `*problem` as lockRepairs.
    bool take(int fd, std::string* problem);
    void release();

private:
    std::string target;
    LockFile file;
    int held = -1; // the file, locked
};

// For tests: the steps of a repair, told on its thread as they happen
// (`target` the file): another program's repair holds the lock and this one
// waits; the file is judged and about to be put right; it has been looked
// at for the last time and is about to be written; a write in place (a
// save's or a repair's put-back) has written its first block over the file
// and goes on (told on the writer's thread).
enum class RepairStep { WaitingForLock, Judged, Writing, WritingOver };
using RepairObserver = std::function<void(RepairStep step, const std::string& target)>;
RepairObserver setRepairObserver(RepairObserver observer);
// Tells the observer a step (the writer in place tells WritingOver).
void tellRepairStep(RepairStep step, const std::string& target);

} // namespace filesafety
