/*
 * Wraps malloc and realloc behind a replaceable hook that can make a request fail by its size.
 */
#include "QuildaAlloc.h"

#include <cstdlib>

#include "QuildaExit.h"

namespace {
QuildaAllocFailHook& failHook()
{
    static QuildaAllocFailHook hook;
    return hook;
}

bool mustFail(std::size_t size)
{
    const QuildaAllocFailHook& hook = failHook();
    return hook && hook(size);
}
}

void* quildaTryAlloc(std::size_t size)
{
    if (mustFail(size))
        return nullptr;
    return std::malloc(size ? size : 1);
}

void* quildaTryRealloc(void* block, std::size_t size)
{
    if (mustFail(size))
        return nullptr;
    // Size zero could free the block and return null, which would look like a failure. After a
    // real failure the old block is still the caller's.
    return std::realloc(block, size ? size : 1);
}

void* quildaAlloc(std::size_t size)
{
    void* block = quildaTryAlloc(size);
    if (!block)
        quildaOutOfMemory();
    return block;
}

QuildaAllocFailHook setQuildaAllocFailHook(QuildaAllocFailHook hook)
{
    QuildaAllocFailHook previous = std::move(failHook());
    failHook() = std::move(hook);
    return previous;
}
