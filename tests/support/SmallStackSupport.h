#pragma once
// Runs a piece of a test on a thread of its own with a small stack (1 MB by
// default, the smallest stack the programs are run with), so that a
// recursion the code should have bounded ends the test at once; or on a
// stack whose deepest use is measured (deepestUse).

#include <pthread.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace smallstack {

inline void run(const std::function<void()>& body, std::size_t bytes = std::size_t(1) << 20)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    auto start = [](void* data) -> void* {
        (*static_cast<const std::function<void()>*>(data))();
        return nullptr;
    };
    const int error = pthread_create(&thread, &attributes, start, const_cast<std::function<void()>*>(&body));
    pthread_attr_destroy(&attributes);
    if (error != 0)
        throw std::runtime_error("no thread for the small stack");
    pthread_join(thread, nullptr);
}

// The deepest the stack of a thread that runs `body` reached, in bytes: its
// stack of `bytes` is filled with a pattern before it starts, and the
// untouched part counted after it ends. In every build, with or without a
// sanitizer and however small its frames, a walk whose recursion grows with
// its input's depth shows as a use that grows with that depth.
inline std::size_t deepestUse(const std::function<void()>& body, std::size_t bytes = std::size_t(16) << 20)
{
    const std::size_t page = 4096;
    const std::size_t size = (bytes + page - 1) / page * page;
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        throw std::runtime_error("no memory for the measured stack");
    auto* bottom = static_cast<unsigned char*>(memory);
    constexpr unsigned char pattern = 0xA5;
    std::memset(bottom, pattern, size);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, memory, size);
    pthread_t thread;
    auto start = [](void* data) -> void* {
        (*static_cast<const std::function<void()>*>(data))();
        return nullptr;
    };
    const int error = pthread_create(&thread, &attributes, start, const_cast<std::function<void()>*>(&body));
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        ::munmap(memory, size);
        throw std::runtime_error("no thread for the measured stack");
    }
    pthread_join(thread, nullptr);
    // The stack grows down from the top: the lowest byte that changed is
    // the deepest the thread went.
    std::size_t untouched = 0;
    while (untouched < size && bottom[untouched] == pattern)
        ++untouched;
    ::munmap(memory, size);
    return size - untouched;
}

} // namespace smallstack
