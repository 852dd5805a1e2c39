// A writer that holds a save or a lock through the file-safety routine until
// told to go on, for the tests that judge it from another process (one in
// another PID namespace, one that sees no /proc):
//   terrant_held_writer save FILE
//       writes "held save\n" for FILE, synced and named, and prints
//       "ready <pid> <temporary file>"; a line of input commits the save:
//       "committed" or "commit failed <errno>"
//   terrant_held_writer lock FILE
//       takes FILE.lock and prints "ready <pid>"; a line of input releases
//       it: "released"
//   terrant_held_writer cut FILE TEXT
//       leaves what a save of TEXT killed while it wrote FILE in place
//       leaves (StoppedSaveSupport.h), named after a process of its
//       namespace that has ended, and prints "left"
//   terrant_held_writer read FILE
//       looks at FILE as every reader does first, prints each notice of a
//       stopped save's repair on a line of its own, then "read"
//   terrant_held_writer inplace FILE TEXT
//       saves TEXT over FILE, which has other links (so it is written in
//       place), and once its first block is over the file prints "writing
//       <pid>" and waits for a line of input; then "saved" or "save failed
//       <errno>"
// With --hide-proc first, run in a mount namespace of its own, it covers
// /proc before it starts (its sanitizer runtime reads /proc as it starts).
// The end of input without a line gives up the save or the lock: a test that
// dies leaves nothing behind.
#include "filesafety/FileReplacer.h"
#include "filesafety/InterruptedWrite.h"
#include "filesafety/LockFile.h"
#include "StoppedSaveSupport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace {

bool toldToGoOn()
{
    char byte = 0;
    return ::read(0, &byte, 1) == 1;
}

int heldSave(const std::string& file)
{
    filesafety::FileReplacer save;
    const std::string text = "held save\n";
    if (!save.open(file, filesafety::FileReplacer::Options()) || !save.write(text.data(), text.size())
        || !save.finish()) {
        std::printf("save failed %d\n", save.error());
        return 1;
    }
    std::printf("ready %d %s\n", int(::getpid()), save.temporaryName().c_str());
    std::fflush(stdout);
    if (!toldToGoOn())
        return 1;
    if (save.commit())
        std::printf("committed\n");
    else
        std::printf("commit failed %d\n", save.error());
    return 0;
}

int heldLock(const std::string& file)
{
    filesafety::LockFile lock(file + ".lock");
    if (!lock.acquire(1000)) {
        std::printf("lock failed %d\n", lock.error());
        return 1;
    }
    std::printf("ready %d\n", int(::getpid()));
    std::fflush(stdout);
    if (!toldToGoOn())
        return 1;
    lock.release();
    std::printf("released\n");
    return 0;
}

int heldInPlace(const std::string& file, const std::string& text)
{
    filesafety::setRepairObserver([](filesafety::RepairStep step, const std::string&) {
        if (step != filesafety::RepairStep::WritingOver)
            return;
        std::printf("writing %d\n", int(::getpid()));
        std::fflush(stdout);
        if (!toldToGoOn())
            ::_exit(1);
    });
    filesafety::FileReplacer save;
    if (save.open(file, filesafety::FileReplacer::Options()) && save.write(text.data(), text.size()) && save.commit())
        std::printf("saved\n");
    else
        std::printf("save failed %d\n", save.error());
    return 0;
}

int readAsReaders(const std::string& file)
{
    filesafety::setInterruptedWriteHandler([](const filesafety::InterruptedWrite& write) {
        std::printf("%s\n", filesafety::interruptedWriteText(write).c_str());
    });
    std::string problem;
    if (!filesafety::resolveInterruptedWrites(file, &problem))
        std::printf("%s\n", problem.c_str());
    std::printf("read\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--hide-proc") == 0) {
        if (::mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
            std::printf("cannot hide /proc: %s\n", std::strerror(errno));
            return 1;
        }
        --argc;
        ++argv;
    }
    if (argc == 3 && std::strcmp(argv[1], "save") == 0)
        return heldSave(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "lock") == 0)
        return heldLock(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "read") == 0)
        return readAsReaders(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "inplace") == 0)
        return heldInPlace(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "cut") == 0) {
        const bool left = stoppedsave::leave(argv[2], argv[3]);
        std::printf(left ? "left\n" : "cut failed\n");
        return left ? 0 : 1;
    }
    std::fprintf(stderr, "usage: %s save|lock|read FILE | cut|inplace FILE TEXT\n", argv[0]);
    return 2;
}
