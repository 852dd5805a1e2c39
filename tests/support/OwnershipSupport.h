#pragma once
// Saves by a user who is not root, for the save routines of every program:
// into a folder that a group shares, over a file of another user that the
// user may write, over a file of a group the user is no member of, and
// root's save over a user's file. It runs as root (for a user who is not,
// a test runs it as root of a user namespace: TERRANT_RUN_AS_ROOT,
// RootSupport.h); the user's saves run in a child process that becomes
// such a user (uid 60001 in the groups 60001 and 60002). Each file must
// keep its owner, group and mode and take the new text, or be refused and
// left as it was. No Qt: Quilda's tests use it.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ownership {

// One save of `text` as the whole file `path`; true when it succeeded.
using Save = std::function<bool(const std::string& path, const std::string& text)>;

struct Report {
    std::vector<std::string> failures;
    std::string skipped; // why cases could not run, empty when all ran
};

constexpr uid_t kUser = 60001;     // the saving user (not root)
constexpr gid_t kOwnGroup = 60001; // its primary group
constexpr gid_t kShared = 60002;   // the shared group it is a member of
constexpr uid_t kOther = 60003;    // another user
constexpr gid_t kForeign = 60004;  // a group it is no member of

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool makeFile(const std::string& path, uid_t owner, gid_t group, mode_t mode)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "old\n";
        if (!out)
            return false;
    }
    return ::chown(path.c_str(), owner, group) == 0 && ::chmod(path.c_str(), mode) == 0;
}

struct Case {
    std::string name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool savedByUser; // else by this process
    bool refused;     // the user may not write it
};

inline void check(const Case& c, const std::string& path, bool saved, Report* report)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        report->failures.push_back(c.name + ": the file is gone");
        return;
    }
    const std::string text = readAll(path);
    char line[256];
    if (info.st_uid != c.owner || info.st_gid != c.group || (info.st_mode & 07777) != c.mode) {
        std::snprintf(line, sizeof line, "%s: %u:%u %o, was %u:%u %o", c.name.c_str(), unsigned(info.st_uid),
                      unsigned(info.st_gid), unsigned(info.st_mode & 07777), unsigned(c.owner), unsigned(c.group),
                      unsigned(c.mode));
        report->failures.push_back(line);
    }
    if (c.refused && (saved || text != "old\n"))
        report->failures.push_back(c.name + ": not refused, or changed");
    if (!c.refused && (!saved || text != "new " + c.name + "\n"))
        report->failures.push_back(c.name + ": not saved (" + (saved ? "reported as saved" : "reported failed") + ")");
}

// Runs `body` in a child process that has become the user kUser (primary
// group kOwnGroup, member of kShared); the child's result in `*ok`. False
// when the child could not become that user.
inline bool asUser(const std::function<bool()>& body, bool* ok)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const gid_t groups[] = {kShared};
        if (::setgroups(1, groups) != 0 || ::setgid(kOwnGroup) != 0 || ::setuid(kUser) != 0)
            ::_exit(3);
        // As a program this user started: its own /proc entries readable.
        ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 3)
        return false;
    *ok = WEXITSTATUS(status) == 0;
    return true;
}

// The cases in `folder` (made reachable for the user), saved through `save`.
inline Report failures(const std::string& folder, const Save& save)
{
    Report report;
    if (::geteuid() != 0) {
        report.skipped = "not root: another user's file and a group the user is no member of cannot be made";
        return report;
    }
    const std::string shared = folder + "/shared";
    if (::chmod(folder.c_str(), 0755) != 0 || ::mkdir(shared.c_str(), 0775) != 0
        || ::chown(shared.c_str(), 0, kShared) != 0 || ::chmod(shared.c_str(), 0775) != 0) {
        report.failures.push_back(std::string("the shared folder cannot be made: ") + std::strerror(errno));
        return report;
    }
    const std::vector<Case> cases = {
        {"own file in the shared folder", kUser, kShared, 0664, true, false},
        {"another user's file it may write", kOther, kShared, 0666, true, false},
        {"own file of a group it is no member of", kUser, kForeign, 0664, true, false},
        {"another user's file it may not write", kOther, kShared, 0644, true, true},
        {"root saving a user's file", kOther, kForeign, 0640, false, false},
    };
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        std::string name = c.name;
        for (char& ch : name)
            if (ch == ' ' || ch == '\'')
                ch = '_';
        paths.push_back(shared + "/" + name + ".txt");
        if (!makeFile(paths.back(), c.owner, c.group, c.mode)) {
            report.failures.push_back(c.name + ": cannot be made: " + std::strerror(errno));
            return report;
        }
    }
    // The user's saves in one child; each result a byte of a pipe.
    int results[2];
    if (::pipe(results) != 0) {
        report.failures.push_back("no pipe");
        return report;
    }
    bool childOk = false;
    const bool ran = asUser(
        [&] {
            ::close(results[0]);
            for (std::size_t i = 0; i < cases.size(); ++i) {
                if (!cases[i].savedByUser)
                    continue;
                const char saved = save(paths[i], "new " + cases[i].name + "\n") ? '1' : '0';
                if (::write(results[1], &saved, 1) != 1)
                    return false;
            }
            return true;
        },
        &childOk);
    ::close(results[1]);
    if (!ran) {
        ::close(results[0]);
        report.skipped = "the child could not become a user who is not root";
        return report;
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        bool saved = false;
        if (cases[i].savedByUser) {
            char byte = '0';
            saved = ::read(results[0], &byte, 1) == 1 && byte == '1';
        } else {
            saved = save(paths[i], "new " + cases[i].name + "\n");
        }
        check(cases[i], paths[i], saved, &report);
    }
    ::close(results[0]);
    if (!childOk)
        report.failures.push_back("the user's child process failed");
    // Nothing but the files: no temporary, no copy of an old content.
    if (DIR* dir = ::opendir(shared.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            bool known = name == "." || name == "..";
            for (const std::string& path : paths)
                known = known || path == shared + "/" + name;
            if (!known)
                report.failures.push_back("left in the folder: " + name);
        }
        ::closedir(dir);
    }
    return report;
}

} // namespace ownership
