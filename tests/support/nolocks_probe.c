/* Run under the preload library with a test's environment, before the
 * tests that need it (their CTest fixture): fails unless the library is
 * loaded and does what the environment asks of it (locks refused unless
 * PRELOAD_LOCKS=work, O_TMPFILE refused with NO_O_TMPFILE=1). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

static int setTo(const char* name, const char* value)
{
    const char* set = getenv(name);
    return set && strcmp(set, value) == 0;
}

int main(void)
{
    const char* preload = getenv("LD_PRELOAD");
    if (!dlsym(RTLD_DEFAULT, "terrantNoLocksPreload")) {
        fprintf(stderr, "the preload library is not loaded (LD_PRELOAD=%s)\n", preload ? preload : "");
        return 1;
    }
    const char* folder = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    char name[4096];
    snprintf(name, sizeof name, "%s/nolocks-probe-XXXXXX", folder);
    const int fd = mkstemp(name);
    if (fd < 0) {
        fprintf(stderr, "no file in %s: %s\n", folder, strerror(errno));
        return 1;
    }
    unlink(name);
    const int locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    const int lockError = errno;
    close(fd);
    const int locksWork = setTo("PRELOAD_LOCKS", "work");
    if (locked != locksWork || (!locked && lockError != ENOLCK)) {
        fprintf(stderr, "flock %s (%s), expected %s\n", locked ? "worked" : "failed", locked ? "-" : strerror(lockError),
                locksWork ? "to work" : "ENOLCK");
        return 1;
    }
    const int unnamed = open(folder, O_TMPFILE | O_RDWR, 0600);
    const int unnamedError = errno;
    if (unnamed >= 0)
        close(unnamed);
    if (setTo("NO_O_TMPFILE", "1") && (unnamed >= 0 || unnamedError != EOPNOTSUPP)) {
        fprintf(stderr, "O_TMPFILE was not refused\n");
        return 1;
    }
    printf("preload library loaded: locks %s, O_TMPFILE %s\n", locksWork ? "work" : "refused",
           setTo("NO_O_TMPFILE", "1") ? "refused" : "as the file system has it");
    return 0;
}
