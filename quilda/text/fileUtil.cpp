// Large-file interfaces also on 32-bit targets.
#define _FILE_OFFSET_BITS 64

#include "fileUtil.h"
#include "QuildaReport.h"

#include "filesafety/OwnFiles.h"
#include "filesafety/InterruptedWrite.h"
#include "filesafety/TclNesting.h"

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

namespace {

// As fileIsWhole; `fd` the reader's descriptor of the file (-1: none).
int wholeThrough(const char* command, const char* path, int fd)
{
    std::string problem;
    if (!path || filesafety::resolveInterruptedWritesAt(path, &problem, fd))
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

} // namespace

FILE* openWholeFile(const char* command, const char* path, bool* refused)
{
    *refused = false;
    struct stat st;
    if (!statOf(path, st))
        return nullptr;
    if ((errno = typeError(st.st_mode)) != 0)
        return nullptr;
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return nullptr;
    // The path may lead elsewhere since it was looked at. A cut file is put
    // back through the descriptor open; a writer in place is waited for.
    int error = ::fstat(fd, &st) != 0 ? errno : typeError(st.st_mode);
    if (error == 0 && !wholeThrough(command, path, fd)) {
        ::close(fd);
        *refused = true;
        return nullptr;
    }
    FILE* file = error == 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!file) {
        error = error ? error : errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

std::string tooDeepTclReason()
{
    return filesafety::tclNestingReason();
}

bool scanTclFile(const char* command, const char* path, TclFileText* text)
{
    *text = TclFileText();
    bool refused = false;
    FILE* file = openWholeFile(command, path, &refused);
    if (!file)
        return false;
    filesafety::TclNesting nesting(filesafety::TclNesting::Text::File);
    int line = 1;
    char buffer[65536];
    std::size_t n;
    while (!text->tooDeepLine && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        for (std::size_t i = 0; i < n && !text->nulLine; ++i) {
            if (buffer[i] == '\n')
                ++line;
            else if (buffer[i] == '\0')
                text->nulLine = line;
        }
        nesting.scan(buffer, n);
        text->tooDeepLine = nesting.tooDeepLine();
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}
