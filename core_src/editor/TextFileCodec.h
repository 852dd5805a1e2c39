#pragma once

#include <QByteArray>
#include <QString>

// The whole byte array as UTF-8: NUL bytes and a leading U+FEFF included
// (Qt 5's QString::fromUtf8 stops at a NUL or drops the leading mark).
QString utf8Text(const QByteArray& bytes);

// How the editor reads the bytes of a text file and writes its text back.
struct DecodedText {
    QByteArray utf8;       // the text in UTF-8: CR LF turned into LF, no byte-order mark
    QByteArray codec;      // codec the bytes were read with
    QByteArray saveCodec;  // codec the text is written back with
    bool lossless = true;  // writing back gives the same bytes (up to CR LF and the mark)

    QString text() const { return utf8Text(utf8); }
};

// True for well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool isValidUtf8(const QByteArray& bytes);

// "UTF-8" for valid UTF-8; otherwise a single-byte codec: "Windows-1251" when
// the non-ASCII bytes look like Cyrillic words ("KOI8-R" should that decoder
// count invalid bytes), else "ISO-8859-1".
QByteArray detectTextCodec(const QByteArray& bytes);

// A Unicode byte-order mark overrides the detection; such files are written
// back as UTF-8 without the mark. Single-byte files are written back in their
// codec. Invalid bytes are replaced and make `lossless` false.
DecodedText decodeTextFile(const QByteArray& bytes);

// The bytes for `text` in `codec`, each LF written as the platform's line
// end. When the codec cannot hold every character of the text, UTF-8 is used
// instead and `codec` becomes "UTF-8".
QByteArray encodeTextFile(const QString& text, QByteArray& codec);

// Decodes with the detected codec, else with the first available codec that
// counts no invalid bytes; empty when none does.
QString convertBytesToUnicode(const QByteArray& bytes);
