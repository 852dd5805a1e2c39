#pragma once
// The process that made a file a program keeps for itself (a temporary
// file, a lock file), told by its machine, boot, process id and start time,
// and whether that process is provably gone. No clock is read: a process
// started since the owner's shows by its start time, a reboot by its boot id.

#include <string>

namespace filesafety {

struct ProcessOwner {
    long long pid = 0;
    std::string program;            // the executable's file name, empty when unknown
    std::string host;               // host name
    std::string machine;            // machine id, empty when unknown
    std::string boot;               // boot id, empty when unknown
    unsigned long long started = 0; // start in clock ticks after the boot; 0 when unknown
};

// This process (the pid and start time are read again after a fork).
ProcessOwner thisProcess();

enum class OwnerFate {
    Alive,   // a process of this machine that runs
    Gone,    // of this machine, and booted since, or no such process, or
             // its process id now another process's (another start time or
             // program)
    Unknown  // of another machine, or nothing can be told
};
OwnerFate ownerFate(const ProcessOwner& owner);

// A lock file's text: as QLockFile writes it (process id, program, host,
// machine id, boot id, a line each), then the start time.
std::string ownerText(const ProcessOwner& owner);
// False when `text` does not start with a process id line.
bool parseOwnerText(const std::string& text, ProcessOwner* owner);

// The short form file names carry: "<machine key>-<boot key>-<pid>-<start>"
// (keys are hashes of host and machine id, and of the boot id).
std::string ownerTag(const ProcessOwner& owner);
// The fate of the owner a tag names, judged as ownerFate; Unknown when
// `tag` is no tag.
OwnerFate tagFate(const std::string& tag);

} // namespace filesafety
