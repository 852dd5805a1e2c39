#pragma once
// Runs a piece of a test on a thread of its own with a small stack (1 MB by
// default, the smallest stack the programs are run with), so that a
// recursion the code should have bounded ends the test at once.

#include <pthread.h>

#include <cstddef>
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

} // namespace smallstack
