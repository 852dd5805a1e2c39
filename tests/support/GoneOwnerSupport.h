#pragma once
// The owner tag (ProcessOwner) of a process that is gone: a child that
// ended, with a start time that is not that of any process its pid may have
// gone to since. Told gone with or without /proc.

#include "filesafety/ProcessOwner.h"

#include <string>

#include <sys/wait.h>
#include <unistd.h>

inline std::string goneOwnerTag()
{
    filesafety::ProcessOwner owner = filesafety::thisProcess();
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    owner.pid = child;
    owner.started += 1;
    return filesafety::ownerTag(owner);
}
