// Reading the bytes of a text file and writing its text back.
#include "editor/TextFileCodec.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
// Checks how the bytes of a text file become text and go back to bytes: the choice of codec, line
// ends, byte order marks and the fallback to UTF-8. Decoding yields the text, the codec it was
// read with, the codec to save with and whether anything was lost; encoding takes the save codec
// and may change it. A file that can't be opened is read as empty bytes, which the round-trip test
// uses to skip a system file that isn't installed.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}

TEST(TextFileCodec, DecodesTheKnownEncodings)
{
    // CR LF becomes LF while a lone CR stays. Just one leading mark is dropped, so three marks
    // leave two U+FEFF in the text. The two codecs differ for UTF-16LE, which is read as such but
    // saved as UTF-8.
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
        const char* codec;
        const char* saveCodec;
    } cases[] = {
        {"ascii", "module m;\nendmodule\n", "module m;\nendmodule\n", "UTF-8", "UTF-8"},
        {"utf-8", "// \xd0\xa1\xd1\x87\xd0\xb5\xd1\x82\n", QString::fromUtf8("// Счет\n"), "UTF-8", "UTF-8"},
        {"utf-8 with mark", "\xef\xbb\xbfx\r\ny\n", "x\ny\n", "UTF-8", "UTF-8"},
        {"cp1251 crlf", "\xc0\xe1\xe2\r\n", QString::fromUtf8("Абв\n"), "Windows-1251", "Windows-1251"},
        {"cp1251 words", "-- \xf1\xe1\xf0\xee\xf1 \xe8 \xf1\xf7\xe5\xf2\n",
         QString::fromUtf8("-- сброс и счет\n"), "Windows-1251", "Windows-1251"},
        {"latin-1 letters", "c := '\xa1'; d := '\xe9';\n", QString::fromUtf8("c := '¡'; d := 'é';\n"),
         "ISO-8859-1", "ISO-8859-1"},
        {"latin-1 word", "-- Gr\xf6\xdf" "e\n", QString::fromUtf8("-- Größe\n"), "ISO-8859-1", "ISO-8859-1"},
        {"utf-16le with mark", QByteArray("\xff\xfe" "a\0\r\0\n\0", 8), "a\n", "UTF-16LE", "UTF-8"},
        {"lone cr kept", "a\rb\r\n", "a\rb\n", "UTF-8", "UTF-8"},
        {"empty", "", "", "UTF-8", "UTF-8"},
        {"three marks", "\xef\xbb\xbf\xef\xbb\xbf\xef\xbb\xbfx", QString(2, QChar(0xFEFF)) + "x", "UTF-8", "UTF-8"},
        {"nul bytes", QByteArray("a\0b", 3), QString::fromUtf8("a\0b", 3), "UTF-8", "UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedText d = decodeTextFile(c.bytes);
        EXPECT_EQ(d.text(), c.text);
        EXPECT_EQ(d.codec, QByteArray(c.codec));
        EXPECT_EQ(d.saveCodec, QByteArray(c.saveCodec));
        EXPECT_TRUE(d.lossless);
    }
}

TEST(TextFileCodec, InvalidTextUnderAMarkIsReportedAsLossy)
{
    // The mark settles the codec. The byte E9 before a line break is not valid UTF-8, yet there is
    // no switch to a single-byte codec; the loss is flagged instead.
    const DecodedText d = decodeTextFile("\xef\xbb\xbf" "caf\xe9\n");
    EXPECT_EQ(d.codec, QByteArray("UTF-8"));
    EXPECT_FALSE(d.lossless);
}

// Written back in their own codec, files are unchanged up to CR LF and the
// mark; LF is the line end on this platform.
TEST(TextFileCodec, WritesBackTheSameBytes)
{
    const QByteArray files[] = {
        "\xc0\xe1\xe2\n\xe0\xe1\n",
        "c := '\xa1';\n",
        "plain\n",
        "\xd0\xa1\n",
    };
    for (const QByteArray& bytes : files) {
        const DecodedText d = decodeTextFile(bytes);
        // The codec is passed as a variable that the call may overwrite, so a copy goes in;
        // finding it unchanged afterwards shows that no fallback took place.
        QByteArray codec = d.saveCodec;
        EXPECT_EQ(encodeTextFile(d.text(), codec), bytes);
        EXPECT_EQ(codec, d.saveCodec);
    }
    const QByteArray ghdl = readFile("/usr/lib/ghdl/src/std/v08/standard.vhdl");
    if (!ghdl.isEmpty()) {
        const DecodedText d = decodeTextFile(ghdl);
        EXPECT_EQ(d.codec, QByteArray("ISO-8859-1"));
        EXPECT_TRUE(d.text().contains(QString::fromUtf8("'¡'")));
        QByteArray codec = d.saveCodec;
        EXPECT_EQ(encodeTextFile(d.text(), codec), ghdl);
    }
}

TEST(TextFileCodec, TextTheCodecCannotHoldIsWrittenAsUtf8)
{
    // Latin-1 has "é" but not "€", so the whole text is written as UTF-8 and the variable then
    // names the codec really used. An unknown codec name ends the same way.
    QByteArray codec = "ISO-8859-1";
    EXPECT_EQ(encodeTextFile(QString::fromUtf8("é€\n"), codec), QByteArray("\xc3\xa9\xe2\x82\xac\n"));
    EXPECT_EQ(codec, QByteArray("UTF-8"));
    codec = "no such codec";
    EXPECT_EQ(encodeTextFile("x\n", codec), QByteArray("x\n"));
    EXPECT_EQ(codec, QByteArray("UTF-8"));
}

TEST(TextFileCodec, Utf8Validation)
{
    // Rejected are overlong forms (C0 80), surrogates (ED A0 80 is U+D800), values above U+10FFFF
    // (F4 90 80 80), cut-off sequences and stray continuation bytes. The noncharacter U+FFFF (EF
    // BF BF) is accepted.
    const struct {
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"", true}, {"plain", true}, {"\xd0\x90", true}, {"\xe2\x82\xac", true}, {"\xf0\x9f\x98\x80", true},
        {"\xef\xbf\xbf", true}, {"\xc0\x80", false}, {"\xe0\x80\x80", false}, {"\xed\xa0\x80", false},
        {"\xf4\x90\x80\x80", false}, {"\xd0", false}, {"\xe2\x82", false}, {"\x80", false},
        {"\xd0\x41", false}, {"\xff", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes.toHex().constData();
}

TEST(TextFileCodec, DetectionAndFallbackDecoding)
{
    EXPECT_EQ(detectTextCodec("abc"), QByteArray("UTF-8"));
    EXPECT_EQ(detectTextCodec("\xc0\xe1\xe2"), QByteArray("Windows-1251"));
    EXPECT_EQ(detectTextCodec("x\xe9y"), QByteArray("ISO-8859-1"));
    EXPECT_EQ(convertBytesToUnicode("\xc0\xe1\xe2"), QString::fromUtf8("Абв"));
    EXPECT_EQ(convertBytesToUnicode("ok"), QString("ok"));
}
