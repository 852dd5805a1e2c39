#include "SafeOutputFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

SafeOutputFile::SafeOutputFile(const String& target)
    : m_target(target)
{
    if (target.empty())
        return;
    std::string pattern = target + ".XXXXXX";
    const int fd = mkstemp(&pattern[0]);
    if (fd < 0)
        return;
    // mkstemp makes the file private; the target gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    m_stream = fdopen(fd, "w");
    if (!m_stream) {
        close(fd);
        unlink(pattern.c_str());
        return;
    }
    m_temporary = pattern;
}

int SafeOutputFile::writeFile(const String& target, const char* emptyNameMessage,
                              const std::function<void(SafeOutputFile&)>& write)
{
    if (target.empty()) {
        std::printf("%s\n", emptyNameMessage);
        return 1;
    }
    SafeOutputFile out(target);
    if (out.stream())
        write(out);
    if (!out.commit()) {
        std::printf("Error: Unable to write file: %s\n", target.c_str());
        return 1;
    }
    return 0;
}

SafeOutputFile::~SafeOutputFile()
{
    discard();
}

bool SafeOutputFile::commit()
{
    if (!m_stream)
        return false;
    const bool written = std::fflush(m_stream) == 0 && !std::ferror(m_stream);
    const bool closed = std::fclose(m_stream) == 0;
    m_stream = nullptr;
    if (!written || !closed || std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        unlink(m_temporary.c_str());
        m_temporary.clear();
        return false;
    }
    m_temporary.clear();
    return true;
}

void SafeOutputFile::discard()
{
    if (m_stream) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (!m_temporary.empty()) {
        unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}
