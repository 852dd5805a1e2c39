#include "SafeOutputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filesafety/OwnFiles.h"
#include "text/QuildaReport.h"

namespace {

// Temporary files alive now, for the signal handler: fixed slots, so that
// the handler only reads memory and calls lstat() and unlink(). A name is
// removed only while it leads to the file made under it.
constexpr int maxLiveFiles = 8;
constexpr std::size_t maxPath = 4096;
char liveFiles[maxLiveFiles][maxPath];
dev_t liveDevices[maxLiveFiles];
ino_t liveInodes[maxLiveFiles];
volatile std::sig_atomic_t liveUsed[maxLiveFiles];

void remember(const std::string& path)
{
    struct stat own;
    if (path.size() >= maxPath || lstat(path.c_str(), &own) != 0)
        return;
    for (int i = 0; i < maxLiveFiles; ++i) {
        if (!liveUsed[i]) {
            std::memcpy(liveFiles[i], path.c_str(), path.size() + 1);
            liveDevices[i] = own.st_dev;
            liveInodes[i] = own.st_ino;
            liveUsed[i] = 1;
            return;
        }
    }
}

void forget(const std::string& path)
{
    for (int i = 0; i < maxLiveFiles; ++i) {
        if (liveUsed[i] && path == liveFiles[i]) {
            liveUsed[i] = 0;
            return;
        }
    }
}

void removeLiveFiles()
{
    for (int i = 0; i < maxLiveFiles; ++i) {
        struct stat named;
        if (liveUsed[i] && lstat(liveFiles[i], &named) == 0 && named.st_dev == liveDevices[i]
            && named.st_ino == liveInodes[i])
            unlink(liveFiles[i]);
        liveUsed[i] = 0;
    }
}

void removeLiveFilesOnSignal(int signalNumber)
{
    removeLiveFiles();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

const char* fileKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a file";
}

// The files of `folder` (", " between them) are in place, but the
// folder's sync failed with `error`: the entries may not be on the disk.
void reportUnsynced(const std::string& folder, int error, const std::vector<std::string>& files)
{
    char* real = realpath(folder.c_str(), nullptr);
    const std::string shown = real ? real : folder;
    std::free(real);
    std::string names;
    for (const std::string& file : files)
        names += (names.empty() ? "" : ", ") + file;
    const bool one = files.size() == 1;
    reportError("Error: %s %s written, but %s folder %s could not be synced (%s): %s may not survive a power cut.\n",
                names.c_str(), one ? "was" : "were", one ? "its" : "their", shown.c_str(), std::strerror(error),
                one ? "it" : "they");
}

} // namespace

void installOutputCleanup()
{
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signalNumber, removeLiveFilesOnSignal);
    // A fatal error ends the program through exit() in the middle of a write.
    static const bool registered = std::atexit(removeLiveFiles) == 0;
    (void)registered;
}

SafeOutputFile::SafeOutputFile(const String& target)
    : m_target(target)
{
    if (target.empty())
        return;
    // A symbolic link is written through, not replaced.
    m_path = filesafety::followLinks(target);
    struct stat st;
    const bool exists = stat(m_path.c_str(), &st) == 0;
    // Only a regular file is replaced: a folder, a device, a FIFO or a
    // socket (also behind a symbolic link) is left alone.
    if (exists && !S_ISREG(st.st_mode)) {
        m_refusal = "Error: " + target + " is not a regular file (" + fileKind(st.st_mode) + "); it is not replaced.";
        return;
    }
    // Write-protected as rm(1) sees it: no write bit, even for root.
    if (exists && (access(m_path.c_str(), W_OK) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)) {
        m_refusal = "Error: " + target + " is write-protected; it is not replaced.";
        return;
    }
    if (!m_file.open(m_path, filesafety::FileReplacer::Options())) {
        m_error = m_file.error();
        // A file the user may write in a folder the user may not: the
        // folder is why.
        const std::string folder = filesafety::folderOf(m_path);
        if ((m_error == EACCES || m_error == EPERM) && m_file.problem().empty() &&
            faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
            char* real = realpath(folder.c_str(), nullptr);
            m_closedFolder = real ? real : folder;
            std::free(real);
        }
        return;
    }
    rememberTemporary();
    // The stream writes through writeStream, which keeps the errno of a
    // failed write: stdio itself keeps only that some write failed.
    m_stream = fopencookie(this, "w", cookie_io_functions_t{nullptr, writeStream, nullptr, closeStream});
    if (!m_stream) {
        m_error = errno;
        discard();
    }
}

void SafeOutputFile::rememberTemporary()
{
    const std::string& name = m_file.temporaryName();
    if (name == m_remembered)
        return;
    forgetTemporary();
    if (!name.empty()) {
        remember(name);
        m_remembered = name;
    }
}

void SafeOutputFile::forgetTemporary()
{
    if (!m_remembered.empty())
        forget(m_remembered);
    m_remembered.clear();
}

ssize_t SafeOutputFile::writeStream(void* cookie, const char* data, std::size_t size)
{
    auto* file = static_cast<SafeOutputFile*>(cookie);
    if (!file->m_file.write(data, size)) {
        file->m_writeError = file->m_file.error();
        return -1;
    }
    return static_cast<ssize_t>(size);
}

int SafeOutputFile::closeStream(void*)
{
    // The file itself is closed, checked, when it is finished.
    return 0;
}

SafeOutputFile::SetResult SafeOutputFile::writeFile(const String& target, const char* emptyNameMessage,
                                                    const std::function<void(SafeOutputFile&)>& write)
{
    if (target.empty()) {
        reportError("%s\n", emptyNameMessage);
        return Failed;
    }
    SafeOutputFile out(target);
    if (out.stream())
        write(out);
    return commitAll({&out});
}

SafeOutputFile::~SafeOutputFile()
{
    discard();
}

bool SafeOutputFile::complete()
{
    if (!m_stream)
        return m_closed;
    bool written = std::fflush(m_stream) == 0 && !std::ferror(m_stream);
    if (!written)
        m_error = m_writeError ? m_writeError : EIO;
    std::fclose(m_stream);
    m_stream = nullptr;
    if (written && !m_file.finish()) {
        m_error = m_file.error();
        written = false;
    }
    m_closed = written;
    if (!m_closed)
        discard();
    else
        rememberTemporary();
    return m_closed;
}

bool SafeOutputFile::commit()
{
    return commit(filesafety::FileReplacer::FolderSync::Now);
}

bool SafeOutputFile::commit(filesafety::FileReplacer::FolderSync folderSync)
{
    if (!complete())
        return false;
    const bool committed = m_file.commit(folderSync);
    forgetTemporary();
    if (!committed) {
        m_error = m_file.error();
        m_kept = m_file.keptCopy();
        discard();
        return false;
    }
    m_closed = false;
    return true;
}

void SafeOutputFile::reportFailure() const
{
    if (!m_refusal.empty())
        reportError("%s\n", m_refusal.c_str());
    else if (!m_file.problem().empty())
        reportError("Error: Unable to write file: %s: %s\n", m_target.c_str(), m_file.problem().c_str());
    else if (inPlace())
        reportUnsynced(filesafety::folderOf(m_path), m_error, {m_target});
    else if (!m_closedFolder.empty())
        reportError("Error: Unable to write file: %s (%s): this user may not write the folder %s, where the file's "
                    "temporary copy is made first; get write permission on the folder, or write the file to another "
                    "folder.\n",
                    m_target.c_str(), std::strerror(m_error), m_closedFolder.c_str());
    else if (m_error && !m_kept.empty())
        reportError("Error: Unable to write file: %s (%s); its earlier content is kept in %s\n", m_target.c_str(),
                    std::strerror(m_error), m_kept.c_str());
    else if (m_error)
        reportError("Error: Unable to write file: %s (%s)\n", m_target.c_str(), std::strerror(m_error));
    else
        reportError("Error: Unable to write file: %s\n", m_target.c_str());
}

void SafeOutputFile::discard()
{
    if (m_stream) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    m_closed = false;
    forgetTemporary();
    m_file.cancel();
}

SafeOutputFile::SetResult SafeOutputFile::commitAll(const std::vector<SafeOutputFile*>& files, std::size_t* failedFile)
{
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i]->complete()) {
            files[i]->reportFailure();
            if (failedFile)
                *failedFile = i;
            return Failed;
        }
    }
    // Every file in place before any folder is synced: a sync that fails
    // leaves the whole set new.
    std::string replaced;
    std::size_t placed = 0;
    for (; placed < files.size(); ++placed) {
        if (!files[placed]->commit(filesafety::FileReplacer::FolderSync::Later))
            break;
        replaced += replaced.empty() ? "" : ", ";
        replaced += files[placed]->m_target;
    }
    // Each folder of the files in place synced once.
    std::vector<std::string> folders;
    std::vector<std::vector<std::string>> named;
    for (std::size_t i = 0; i < placed; ++i) {
        const std::string folder = filesafety::folderOf(files[i]->m_path);
        const std::size_t at = std::size_t(std::find(folders.begin(), folders.end(), folder) - folders.begin());
        if (at == folders.size()) {
            folders.push_back(folder);
            named.emplace_back();
        }
        named[at].push_back(files[i]->m_target);
    }
    bool synced = true;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const int error = filesafety::syncFolder(folders[i]);
        if (error != 0 && placed == files.size())
            reportUnsynced(folders[i], error, named[i]);
        synced = synced && error == 0;
    }
    if (placed < files.size()) {
        files[placed]->reportFailure();
        if (!replaced.empty())
            reportError("Error: These files were replaced before it: %s\n", replaced.c_str());
        if (failedFile)
            *failedFile = placed;
        return Failed;
    }
    return synced ? Written : NotSynced;
}
