#pragma once
// The process that made a file a program keeps for itself (a temporary
// file, a lock file), told by its machine, boot, PID namespace, process id
// and start time, and whether that process is provably gone. No clock is
// read: a process started since the owner's shows by its start time, a
// reboot by its boot id. A process id is judged only in the namespace it
// belongs to: the owner of another namespace (a sandbox, a container on the
// same machine), or of one that cannot be told (no /proc), is not known.

#include <string>

namespace filesafety {

struct ProcessOwner {
    long long pid = 0;
    std::string program;            // the executable's file name, empty when unknown
    std::string host;               // host name
    std::string machine;            // machine id, empty when unknown
    std::string boot;               // boot id, empty when unknown
    unsigned long long started = 0; // start in clock ticks after the boot; 0 when unknown
    // Its PID namespace (the inode of /proc/<pid>/ns/pid); 0 when unknown.
    // Records of earlier versions name none (spaceNamed false): their pid
    // is taken as one of the judge's namespace, as those versions took it.
    unsigned long long pidSpace = 0;
    bool spaceNamed = false;
};

// This process (the pid and start time are read again after a fork).
ProcessOwner thisProcess();

enum class OwnerFate {
    Alive,   // a process of this machine and namespace that runs
    Gone,    // of this machine, and booted since, or of this namespace and
             // no such process, or its process id now another process's
             // (another start time or program)
    Unknown  // of another machine or namespace, or nothing can be told
};
OwnerFate ownerFate(const ProcessOwner& owner);

// Whether `owner` names a PID namespace other than this process's: its pid
// is that namespace's, not one of this one.
bool ofAnotherPidSpace(const ProcessOwner& owner);
// Who `owner` is, in English: "quilda, process 4 on vm", "process 4 of
// another PID namespace (a sandbox or container) on vm", "process 4 of a
// PID namespace not known on vm", "a process".
std::string ownerDescription(const ProcessOwner& owner);

// "user bob" (the account's name), "user 1234" where it has none.
std::string userName(unsigned long long uid);

// A lock file's text: as QLockFile writes it (process id, program, host,
// machine id, boot id, a line each), then the start time and the PID
// namespace ("0" when unknown). A text without the namespace line names
// none; one whose namespace line is cut or no number names an unknown one.
std::string ownerText(const ProcessOwner& owner);
// False when `text` does not start with a process id line.
bool parseOwnerText(const std::string& text, ProcessOwner* owner);

// The short form file names carry:
// "<machine key>-<boot key>-<namespace key>-<pid>-<start>" (keys are hashes
// of host and machine id, and of the boot id; the namespace's inode in hex,
// "00000000" when unknown). The earlier form without the namespace key is
// still read: its pid is taken as one of the judge's namespace.
std::string ownerTag(const ProcessOwner& owner);
// The fate of the owner a tag names, judged as ownerFate; Unknown when
// `tag` is no tag.
OwnerFate tagFate(const std::string& tag);
// Whether `tag` names a writer of this machine that ran before its last
// boot (what it wrote may then have met a power cut).
bool tagBootedSince(const std::string& tag);

} // namespace filesafety
