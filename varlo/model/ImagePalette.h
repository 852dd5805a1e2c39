#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

// Up to 256 RGBA colours of an image stored as one palette index a texel.
// Bands are converted on several threads at once: a colour gets its index
// at its first sight, under a lock; later sights are found lock-free.
class ImagePalette
{
public:
    static constexpr int Size = 256;

    // Forgets every colour.
    void clear();
    // Rewrites `texels` RGBA texels of `rgba` in place as their indices (the
    // first `texels` bytes); false, with the band left partly converted,
    // once a 257th colour turns up.
    bool indexBand(std::uint8_t* rgba, std::size_t texels);
    int count() const { return used.load(std::memory_order_acquire); }
    // The palette as RGBA bytes, Size entries (unused ones zero).
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(colours.data()); }
    // RGBA bytes of entry `index`.
    std::uint32_t colour(int index) const { return colours[std::size_t(index)]; }

private:
    int find(std::uint32_t word, int from) const;
    int add(std::uint32_t word);

    std::array<std::uint32_t, Size> colours {};
    std::atomic<int> used {0};
    std::mutex lock;
};
