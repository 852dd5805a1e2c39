// Leaves beside a file what killed saves leave, for the tests of the
// programs that save it:
//   terrant_killed_saves FILE COUNT
//       COUNT saves of FILE through the file-safety routine, each killed
//       (SIGKILL) once its content is written, synced and named
//   terrant_killed_saves --earlier FILE
//       a file under each of the 64 temporary names per target that the
//       earlier save routines took (".<name>.<n>.tmp", ".quilda-<hash>.<n>")
//   terrant_killed_saves --cut FILE TEXT
//       what a save of TEXT killed while it wrote FILE in place leaves: the
//       new content and the old one's copy beside it, named after a process
//       that has ended, the lock it held and its mark on FILE, and the head
//       of TEXT over FILE
//   terrant_killed_saves --cut-as-before FILE TEXT
//       as --cut, the mark on FILE then spelt as earlier versions wrote it
//       for a bare name: the folder as the working folder, the copy's as
//       that and "/."
//   terrant_killed_saves --marks-kept FILE
//       ends with 0 when files in FILE's folder keep the mark of a write in
//       place (extended attributes), else 1
#include "filesafety/FileReplacer.h"
#include "StoppedSaveSupport.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

int killedSaves(const std::string& file, int count)
{
    for (int i = 0; i < count; ++i) {
        const pid_t child = ::fork();
        if (child < 0)
            return 1;
        if (child == 0) {
            filesafety::FileReplacer save;
            const std::string text = "half of a save\n";
            if (!save.open(file, filesafety::FileReplacer::Options()) || !save.write(text.data(), text.size())
                || !save.finish())
                ::_exit(1);
            ::raise(SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFSIGNALED(status)) {
            std::fprintf(stderr, "save %d of %s was not killed\n", i, file.c_str());
            return 1;
        }
    }
    return 0;
}

int earlierNames(const std::string& file)
{
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : file.substr(0, slash);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : name)
        hash = (hash ^ c) * 1099511628211ull;
    char quilda[48];
    for (int slot = 0; slot < 64; ++slot) {
        std::snprintf(quilda, sizeof quilda, ".quilda-%016llx.%d", static_cast<unsigned long long>(hash), slot);
        for (const std::string& leftover : {folder + "/." + name + "." + std::to_string(slot) + ".tmp",
                                            folder + "/" + quilda}) {
            FILE* out = std::fopen(leftover.c_str(), "w");
            if (!out || std::fputs("half\n", out) < 0 || std::fclose(out) != 0) {
                std::perror(leftover.c_str());
                return 1;
            }
        }
    }
    return 0;
}

// The mark of `file` (a bare name) in the earlier spelling.
bool markAsBefore(const std::string& file)
{
    char here[4096];
    if (!::getcwd(here, sizeof here))
        return false;
    for (const std::string& name : stoppedsave::entries(".")) {
        std::string stem, tag;
        if (!filesafety::parseOwnName(name, ".old", &stem, &tag) || stem != file)
            continue;
        const std::string value = std::string(here) + "/" + file + std::string(1, '\0') + here + "/./" + name;
        return ::setxattr(file.c_str(), "user.terrant.writing", value.data(), value.size(), 0) == 0;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--cut") == 0)
        return stoppedsave::leave(argv[2], argv[3]) ? 0 : 1;
    if (argc == 4 && std::strcmp(argv[1], "--cut-as-before") == 0)
        return stoppedsave::leave(argv[2], argv[3]) && markAsBefore(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--marks-kept") == 0)
        return stoppedsave::marksKeptIn(filesafety::folderOf(argv[2])) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--earlier") == 0)
        return earlierNames(argv[2]);
    if (argc == 3)
        return killedSaves(argv[1], std::atoi(argv[2]));
    std::fprintf(stderr, "usage: %s FILE COUNT | --earlier FILE | --cut[-as-before] FILE TEXT | --marks-kept FILE\n",
                 argv[0]);
    return 2;
}
