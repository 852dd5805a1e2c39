#include "tcltext/LargeStack.h"

#include <pthread.h>
#include <signal.h>

#include <cstdlib>

namespace tcltext {

namespace {

struct MainBody {
    int (*body)(int, char**);
    int argc;
    char** argv;
};

void* runBody(void* data)
{
    const MainBody& main = *static_cast<const MainBody*>(data);
    // Ended here, as a return from main ends the process: the thread's own
    // data (Qt's record of its main thread among them) stays for the
    // static objects' destructors.
    std::exit(main.body(main.argc, main.argv));
}

bool startThread(pthread_t* thread, std::size_t bytes, MainBody* main)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    // A frame larger than a page does not step over the guard.
    bool made = pthread_attr_setstacksize(&attributes, bytes) == 0
             && pthread_attr_setguardsize(&attributes, std::size_t(1) << 20) == 0
             && pthread_create(thread, &attributes, runBody, main) == 0;
    pthread_attr_destroy(&attributes);
    return made;
}

} // namespace

void runOnLargeStack(int (*body)(int, char**), int argc, char** argv)
{
    static MainBody main;
    main = {body, argc, argv};
    pthread_t thread;
    for (std::size_t bytes = largeStackBytes; bytes >= smallestLargeStackBytes; bytes /= 2) {
        if (!startThread(&thread, bytes, &main))
            continue;
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        pthread_join(thread, nullptr);
        // The body's thread ends the process; a thread that returned by
        // another way ends it as a failure.
        std::exit(EXIT_FAILURE);
    }
    std::exit(body(argc, argv));
}

std::size_t currentStackBytes()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    std::size_t bytes = 0;
    if (pthread_attr_getstacksize(&attributes, &bytes) != 0)
        bytes = 0;
    pthread_attr_destroy(&attributes);
    return bytes;
}

} // namespace tcltext
