// Another program's view of the mark of a file open in a program
// (filesafety/OpenLock.h), for the tests that judge it from outside:
//   terrant_held_open hold FILE
//       holds the mark on FILE, as a Terrant with that project open does,
//       and prints "ready <pid>" ("refused" where it cannot be held); a
//       line of input, or its end, lets go: "released"
//   terrant_held_open look FILE
//       prints what a look from here says: "yes", "no" or "unknown"
#include "filesafety/OpenLock.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "hold") != 0 && std::strcmp(argv[1], "look") != 0)) {
        std::fprintf(stderr, "usage: %s hold|look FILE\n", argv[0]);
        return 2;
    }
    const int fd = ::open(argv[2], O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (std::strcmp(argv[1], "look") == 0) {
        const filesafety::OpenElsewhere state = filesafety::openElsewhere(fd);
        std::printf("%s\n", state == filesafety::OpenElsewhere::Yes  ? "yes"
                            : state == filesafety::OpenElsewhere::No ? "no"
                                                                     : "unknown");
        return 0;
    }
    filesafety::OpenLock lock;
    if (!lock.hold(fd)) {
        std::printf("refused\n");
        return 1;
    }
    if (fd >= 0)
        ::close(fd);
    std::printf("ready %d\n", int(::getpid()));
    std::fflush(stdout);
    char byte = 0;
    (void)::read(0, &byte, 1);
    lock.release();
    std::printf("released\n");
    return 0;
}
