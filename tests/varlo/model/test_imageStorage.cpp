// The chip image's palette (bands rewritten in place as indices, shared by
// several threads, refusing a 257th colour) and the cells' name table
// (the later cell of a name wins, absent names give null, growth keeps
// every name).
#include "model/CellData.h"
#include "model/CellNameTable.h"
#include "model/CellObject.h"
#include "model/ImagePalette.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

std::vector<std::uint8_t> band(const std::vector<std::uint32_t>& words)
{
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

} // namespace

TEST(ImagePalette, BandsBecomeIndicesOfTheirColours)
{
    ImagePalette palette;
    const std::uint32_t a = 0xff202020, b = 0xff0000ff, c = 0x80ffffff;
    const std::vector<std::uint32_t> words {a, a, b, a, c, c, b, a};
    std::vector<std::uint8_t> bytes = band(words);
    ASSERT_TRUE(palette.indexBand(bytes.data(), words.size()));
    ASSERT_EQ(palette.count(), 3);
    for (std::size_t k = 0; k < words.size(); ++k)
        EXPECT_EQ(palette.colour(bytes[k]), words[k]) << k;
    // Entries past the used ones read as zero; the bytes are RGBA in memory.
    std::uint32_t entry;
    std::memcpy(&entry, palette.bytes() + 4 * bytes[2], 4);
    EXPECT_EQ(entry, b);
    std::memcpy(&entry, palette.bytes() + 4 * 3, 4);
    EXPECT_EQ(entry, 0u);

    palette.clear();
    EXPECT_EQ(palette.count(), 0);
    std::vector<std::uint8_t> again = band({c});
    ASSERT_TRUE(palette.indexBand(again.data(), 1));
    EXPECT_EQ(again[0], 0);
}

TEST(ImagePalette, FullAfter256Colours)
{
    ImagePalette palette;
    std::vector<std::uint32_t> words;
    for (std::uint32_t k = 0; k < 256; ++k)
        words.push_back(0xff000000u | k << 8);
    std::vector<std::uint8_t> bytes = band(words);
    ASSERT_TRUE(palette.indexBand(bytes.data(), words.size()));
    EXPECT_EQ(palette.count(), 256);
    EXPECT_EQ(bytes[255], 255);
    // Known colours still convert; a new one is refused.
    std::vector<std::uint8_t> known = band({words[7]});
    EXPECT_TRUE(palette.indexBand(known.data(), 1));
    EXPECT_EQ(known[0], 7);
    std::vector<std::uint8_t> fresh = band({0xff123456});
    EXPECT_FALSE(palette.indexBand(fresh.data(), 1));
    EXPECT_EQ(palette.count(), 256);
}

// Bands converted at once on several threads share one palette: every
// texel's index names its own colour, and no colour is entered twice.
TEST(ImagePalette, ThreadsShareOnePalette)
{
    ImagePalette palette;
    constexpr int Threads = 6, Texels = 20000;
    std::vector<std::vector<std::uint32_t>> words(Threads);
    std::vector<std::vector<std::uint8_t>> bytes(Threads);
    for (int t = 0; t < Threads; ++t) {
        for (int k = 0; k < Texels; ++k)
            words[t].push_back(0xff000000u | std::uint32_t((k * 7 + t) % 40));
        bytes[t] = band(words[t]);
    }
    std::vector<std::thread> threads;
    std::vector<int> ok(Threads, 0);
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] { ok[t] = palette.indexBand(bytes[t].data(), Texels); });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(palette.count(), 40);
    for (int t = 0; t < Threads; ++t) {
        ASSERT_TRUE(ok[t]);
        for (int k = 0; k < Texels; ++k)
            ASSERT_EQ(palette.colour(bytes[t][k]), words[t][k]) << t << ' ' << k;
    }
}

TEST(CellNameTable, NamesFindTheirCells)
{
    std::vector<std::unique_ptr<CellObject>> cells;
    auto make = [&](const QString& name) {
        CellData d;
        d.name = name;
        cells.push_back(std::make_unique<CellObject>(Rect(0, 0, 1, 1), 1, std::move(d)));
        return cells.back().get();
    };
    CellNameTable table;
    EXPECT_EQ(table.value("a"), nullptr);
    EXPECT_TRUE(table.isEmpty());
    // Enough names to grow the table many times; names alike but for their
    // last characters, and the empty name.
    std::vector<CellObject*> byNumber;
    for (int k = 0; k < 5000; ++k) {
        byNumber.push_back(make(QString("le_%1").arg(k)));
        table.insert(byNumber.back()->data->name, byNumber.back());
    }
    CellObject* unnamed = make(QString());
    table.insert(QString(), unnamed);
    EXPECT_EQ(table.size(), 5001);
    for (int k = 0; k < 5000; ++k)
        ASSERT_EQ(table.value(QString("le_%1").arg(k)), byNumber[std::size_t(k)]) << k;
    EXPECT_EQ(table.value(QString()), unnamed);
    EXPECT_EQ(table.value("le_5000"), nullptr);
    EXPECT_FALSE(table.contains("le_"));
    EXPECT_TRUE(table.contains("le_0"));

    // A name given again maps to the later cell, counted once.
    CellObject* later = make("le_42");
    table.insert("le_42", later);
    EXPECT_EQ(table.value("le_42"), later);
    EXPECT_EQ(table.size(), 5001);
    // insertNew keeps the cell a name has.
    EXPECT_FALSE(table.insertNew("le_42", byNumber[42]));
    EXPECT_EQ(table.value("le_42"), later);
    CellObject* added = make("le_x");
    EXPECT_TRUE(table.insertNew("le_x", added));
    EXPECT_EQ(table.size(), 5002);

    // Room made at once and given back keeps every name.
    table.reserve(100000);
    EXPECT_GE(table.capacity(), 100000);
    EXPECT_EQ(table.value("le_4999"), byNumber[4999]);
    table.squeeze();
    EXPECT_GE(table.capacity(), 5002);
    EXPECT_LT(table.capacity(), 2 * 5002);
    for (int k = 0; k < 5000; k += 7)
        ASSERT_EQ(table.value(QString("le_%1").arg(k)), k == 42 ? later : byNumber[std::size_t(k)]) << k;
    EXPECT_EQ(table.value("le_x"), added);

    table.clear();
    EXPECT_EQ(table.size(), 0);
    EXPECT_EQ(table.value("le_1"), nullptr);
    table.insert("le_1", byNumber[1]);
    EXPECT_EQ(table.value("le_1"), byNumber[1]);
}
