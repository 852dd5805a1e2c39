#pragma once
// Another program holding or looking for the mark of a file open in a
// program (tests/support/held_open.cpp). The test defines HELD_OPEN, the
// helper's path (terrant_program_path).

#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class HeldOpen
{
public:
    // Runs the helper with `mode` and `file`; its first line of output is
    // read into `first` (30 s at most).
    HeldOpen(const char* mode, const std::string& file)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0)
            return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::execl(HELD_OPEN, HELD_OPEN, mode, file.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input = in[1];
        output = out[0];
        first = line();
    }
    ~HeldOpen() { release(); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    // Holding: the helper printed "ready <pid>".
    bool ready() const { return first.compare(0, 6, "ready ") == 0; }
    // Lets go (the helper's input ends) and waits for its end.
    void release()
    {
        if (input >= 0)
            ::close(input);
        input = -1;
        if (output >= 0)
            ::close(output);
        output = -1;
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
        pid = -1;
    }

    std::string first;

private:
    std::string line()
    {
        std::string text;
        char byte = 0;
        pollfd wait{output, POLLIN, 0};
        while (::poll(&wait, 1, 30000) == 1 && ::read(output, &byte, 1) == 1 && byte != '\n')
            text += byte;
        return text;
    }

    pid_t pid = -1;
    int input = -1;
    int output = -1;
};

// What another program's look says of `file`: "yes", "no" or "unknown".
inline std::string lookFromOutside(const std::string& file)
{
    HeldOpen look("look", file);
    return look.first;
}
