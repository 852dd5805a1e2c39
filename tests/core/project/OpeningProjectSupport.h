#pragma once
// Another program opening a project (tests/core/project/opening_project.cpp).
// The test defines OPENING_PROJECT, the helper's path (terrant_program_path).

#include <string>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class OpeningProject
{
public:
    // Runs the helper on `file`, with `pause` stopping at the opening's
    // first question.
    OpeningProject(const std::string& file, bool pause)
    {
        // A helper gone early fails the test, not the whole program.
        std::signal(SIGPIPE, SIG_IGN);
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
            if (pause)
                ::execl(OPENING_PROJECT, OPENING_PROJECT, "--pause", file.c_str(), static_cast<char*>(nullptr));
            else
                ::execl(OPENING_PROJECT, OPENING_PROJECT, file.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input = in[1];
        output = out[0];
    }
    ~OpeningProject() { finish(); }
    OpeningProject(const OpeningProject&) = delete;
    OpeningProject& operator=(const OpeningProject&) = delete;

    // The helper's next line of output (60 s at most; empty at its end).
    std::string line()
    {
        std::string text;
        char byte = 0;
        pollfd wait{output, POLLIN, 0};
        while (output >= 0 && ::poll(&wait, 1, 60000) == 1 && ::read(output, &byte, 1) == 1 && byte != '\n')
            text += byte;
        return text;
    }
    // Answers the question it waits on.
    void answer(int position)
    {
        const std::string text = std::to_string(position) + '\n';
        if (input >= 0)
            (void)::write(input, text.data(), text.size());
    }
    // Ends its input and waits for its end.
    void finish()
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

private:
    pid_t pid = -1;
    int input = -1;
    int output = -1;
};
