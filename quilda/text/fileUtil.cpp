// Large-file interfaces also on 32-bit targets.
#define _FILE_OFFSET_BITS 64

#include "fileUtil.h"
#include "QuildaReport.h"

#include "filesafety/OwnFiles.h"
#include "filesafety/InterruptedWrite.h"

#include "tcltext/TclNesting.h"

#include <tcl.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool statOf(const char* path, struct stat& st)
{
    return path && ::stat(path, &st) == 0; // 64-bit sizes on every Linux target we build for
}
}

int fileIsDirectory(const char* path)
{
    struct stat st;
    return statOf(path, st) && S_ISDIR(st.st_mode);
}

int fileIsRegular(const char* path)
{
    struct stat st;
    return statOf(path, st) && S_ISREG(st.st_mode);
}

int fileExists(const char* path)
{
    struct stat st;
    return statOf(path, st);
}

std::uint64_t fileSize(FILE* stream)
{
    if (!stream) {
        reportError("Error: Cannot calculate size of empty file\n");
        return 0;
    }
    ::fseeko(stream, 0, SEEK_END);
    const off_t size = ::ftello(stream);
    ::fseeko(stream, 0, SEEK_SET);
    return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

namespace {

// The real folder of the name joined with its last part.
std::string canonicalName(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : name.substr(0, slash ? slash : 1);
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real)
        return name;
    std::string out = std::string(real) + "/" + last;
    std::free(real);
    return out;
}

} // namespace

int filesAreOne(const char* a, const char* b)
{
    if (!a || !b)
        return 0;
    struct stat sa;
    struct stat sb;
    if (::stat(a, &sa) == 0 && ::stat(b, &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
    // The files a write through each name makes (a dangling link names one).
    return canonicalName(filesafety::followLinks(a)) == canonicalName(filesafety::followLinks(b)) ? 1 : 0;
}

std::string fileWholeProblem(const char* path, int fd)
{
    std::string problem;
    if (!path || filesafety::resolveInterruptedWritesAt(path, &problem, fd))
        return std::string();
    return problem.empty() ? std::string("it is not whole") : problem;
}

namespace {

// As fileIsWhole; `fd` the reader's descriptor of the file (-1: none).
int wholeThrough(const char* command, const char* path, int fd)
{
    const std::string problem = fileWholeProblem(path, fd);
    if (problem.empty())
        return 1;
    reportError("Error: %s: '%s' is not read: %s.\n", command, path, problem.c_str());
    return 0;
}

} // namespace

int fileIsWhole(const char* command, const char* path)
{
    return wholeThrough(command, path, -1);
}

void reportFileRepairs()
{
    filesafety::setInterruptedWriteHandler([](const filesafety::InterruptedWrite& write) {
        report("Warning: %s\n", filesafety::interruptedWriteText(write).c_str());
    });
}

namespace {

// Why a file of this type is not read as a file; 0 for a regular one.
int typeError(mode_t mode)
{
    return S_ISREG(mode) ? 0 : S_ISDIR(mode) ? EISDIR : EINVAL;
}

// The descriptor of the regular file `path`, opened for reading without
// waiting (a FIFO or device swapped in since it was looked at is refused
// on the descriptor); -1 with errno. `*st` receives its status.
int openRegular(const char* path, struct stat* st)
{
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    const int error = ::fstat(fd, st) != 0 ? errno : typeError(st->st_mode);
    if (error == 0)
        return fd;
    ::close(fd);
    errno = error;
    return -1;
}

} // namespace

FILE* openWholeFile(const char* command, const char* path, bool* refused)
{
    *refused = false;
    struct stat st;
    if (!statOf(path, st))
        return nullptr;
    if ((errno = typeError(st.st_mode)) != 0)
        return nullptr;
    // The path may lead elsewhere since it was looked at. A cut file is put
    // back through the descriptor open; a writer in place is waited for.
    const int fd = openRegular(path, &st);
    if (fd < 0)
        return nullptr;
    if (!wholeThrough(command, path, fd)) {
        ::close(fd);
        *refused = true;
        return nullptr;
    }
    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

std::string tooDeepTclReason()
{
    return tcltext::tclNestingReason();
}

namespace {

// The file's descriptor, opened for reading when it is a whole regular
// file of at most `maxBytes`; -1 with the reason.
int openTclFile(const char* path, long long maxBytes, struct stat* st, std::string* reason)
{
    if (!statOf(path, *st)) {
        *reason = Tcl_ErrnoMsg(errno);
        return -1;
    }
    if (typeError(st->st_mode)) {
        *reason = "not a regular file";
        return -1;
    }
    const int fd = openRegular(path, st);
    if (fd < 0) {
        *reason = Tcl_ErrnoMsg(errno);
        return -1;
    }
    // Judged through the descriptor read: a cut file is put back, a writer
    // in place waited for.
    std::string problem = fileWholeProblem(path, fd);
    if (problem.empty() && (::fstat(fd, st) != 0 || st->st_size > maxBytes))
        problem = Tcl_ErrnoMsg(EFBIG);
    if (problem.empty())
        return fd;
    *reason = problem;
    ::close(fd);
    return -1;
}

} // namespace

bool readTclFile(const char* path, long long maxBytes, TclFileText* text, std::string* reason)
{
    *text = TclFileText();
    struct stat st;
    const int fd = openTclFile(path, maxBytes, &st, reason);
    if (fd < 0)
        return false;
    // One byte more than the size asks: a file that keeps its size ends
    // with one short read; one that grows past the bound is refused.
    text->bytes.resize(std::size_t(st.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == text->bytes.size()) {
            if (have > std::size_t(maxBytes)) {
                ::close(fd);
                *reason = Tcl_ErrnoMsg(EFBIG);
                text->bytes.clear();
                return false;
            }
            text->bytes.resize(have * 2);
        }
        const ssize_t got = ::read(fd, &text->bytes[have], text->bytes.size() - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            *reason = Tcl_ErrnoMsg(error);
            text->bytes.clear();
            return false;
        }
        if (got == 0)
            break;
        have += std::size_t(got);
    }
    ::close(fd);
    text->bytes.resize(have);
    if (have > std::size_t(maxBytes)) {
        *reason = Tcl_ErrnoMsg(EFBIG);
        text->bytes.clear();
        return false;
    }
    int line = 1;
    for (std::size_t i = 0; i < have && !text->nulLine; ++i) {
        if (text->bytes[i] == '\n')
            ++line;
        else if (text->bytes[i] == '\0')
            text->nulLine = line;
    }
    tcltext::TclNesting nesting(tcltext::TclNesting::Text::File);
    nesting.scan(text->bytes.data(), have);
    text->tooDeepLine = nesting.tooDeepLine();
    return true;
}
