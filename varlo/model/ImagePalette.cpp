/*
 * Turns RGBA texels into palette indices in place. indexBand looks a colour up with find, without
 * the lock, and falls back to add, which searches again under it. Indices are handed out in order
 * and stay valid until clear.
 */
#include "ImagePalette.h"

#include <cstring>

void ImagePalette::clear()
{
    std::lock_guard<std::mutex> hold(lock);
    colours.fill(0);
    used.store(0, std::memory_order_release);
}

int ImagePalette::find(std::uint32_t word, int from) const
{
    const int n = used.load(std::memory_order_acquire);
    for (int i = from; i < n; ++i)
        if (colours[std::size_t(i)] == word)
            return i;
    return -1;
}

int ImagePalette::add(std::uint32_t word)
{
    std::lock_guard<std::mutex> hold(lock);
    const int n = used.load(std::memory_order_relaxed);
    // Another band may have added it meanwhile.
    for (int i = 0; i < n; ++i)
        if (colours[std::size_t(i)] == word)
            return i;
    if (n == Size)
        return -1;
    colours[std::size_t(n)] = word;
    // Stored after the colour, with release, so a find that reads the new count also sees the
    // entry filled.
    used.store(n + 1, std::memory_order_release);
    return n;
}

bool ImagePalette::indexBand(std::uint8_t* rgba, std::size_t texels)
{
    std::uint32_t last = 0;
    int lastIndex = -1;
    for (std::size_t k = 0; k < texels; ++k) {
        std::uint32_t word;
        std::memcpy(&word, rgba + 4 * k, 4);
        // A run of equal texels reuses the last index without a search.
        if (word != last || lastIndex < 0) {
            int i = find(word, 0);
            if (i < 0)
                i = add(word);
            if (i < 0)
                return false;
            last = word;
            lastIndex = i;
        }
        // Byte k lies at or before texel k's bytes: written after the read.
        rgba[k] = std::uint8_t(lastIndex);
    }
    return true;
}
