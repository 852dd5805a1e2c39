/*
 * Turns file bytes into UTF-8 text for the editor and back into bytes for saving. decodeTextFile
 * looks for a byte-order mark first, then for valid UTF-8, and only then lets detectTextCodec
 * guess a single-byte codec; the codec it reports as saveCodec is of the kind encodeTextFile
 * takes. invalidCount is the shared test of whether a codec fits the bytes.
 */
#include "TextFileCodec.h"

#include <QTextCodec>

namespace {
int invalidCount(QTextCodec* codec, const QByteArray& bytes, QString* text = nullptr)
{
    // IgnoreHeader keeps a leading mark as a character. The decoded text is handed out even when
    // invalid bytes were counted, so callers must check the count.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString decoded = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (text)
        *text = decoded;
    return state.invalidChars;
}

bool isHigh(char c)
{
    // Plain char may be signed, in which case 0xE0 would compare as negative.
    return static_cast<unsigned char>(c) >= 0x80;
}

// Cyrillic text in a single-byte code page is made of words whose letters are
// all non-ASCII bytes; Latin-1 text has mostly single accented letters among
// ASCII ones. At least half of the non-ASCII bytes must stand in runs of two
// or more, and one run must be a word of three letters or more.
bool looksCyrillic(const QByteArray& bytes)
{
    int high = 0;
    int inRuns = 0;
    bool longRun = false;
    for (int i = 0; i < bytes.size();) {
        if (!isHigh(bytes[i])) {
            ++i;
            continue;
        }
        int j = i;
        while (j < bytes.size() && isHigh(bytes[j]))
            ++j;
        const int run = j - i;
        high += run;
        if (run >= 2)
            inRuns += run;
        if (run >= 3)
            longRun = true;
        i = j;
    }
    // Runs of 3, 1, 1 and 1 give high = 6 and inRuns = 3, which just passes. Latin-1 "café été"
    // has three runs of 1 and fails, as does pure ASCII.
    return longRun && 2 * inRuns >= high;
}
}

QString utf8Text(const QByteArray& bytes)
{
    // Keeping a leading U+FEFF matters to ScintillaEdit::foldedSearch, whose byte positions would
    // otherwise be 3 short.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
}

bool isValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned int min;
        unsigned int value;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1; min = 0x80; value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2; min = 0x800; value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3; min = 0x10000; value = c & 0x07;
        } else {
            return false;
        }
        // The sequence is cut off by the end of the data; this check keeps p[i] below in bounds.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (p[i] & 0x3F);
        }
        // E2 82 AC yields 0x20AC and passes. E0 80 80 yields 0, below the minimum of 0x800, and is
        // rejected as overlong.
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

QByteArray detectTextCodec(const QByteArray& bytes)
{
    // This has to come first: UTF-8 Cyrillic is also made of long non-ASCII runs and would pass
    // looksCyrillic.
    if (isValidUtf8(bytes))
        return "UTF-8";
    if (!looksCyrillic(bytes))
        return "ISO-8859-1";
    if (invalidCount(QTextCodec::codecForName("Windows-1251"), bytes) == 0)
        return "Windows-1251";
    return "KOI8-R";
}

DecodedText decodeTextFile(const QByteArray& bytes)
{
    DecodedText result;
    static const QByteArray utf8Mark("\xef\xbb\xbf");
    const bool utf8WithMark = bytes.startsWith(utf8Mark);
    QTextCodec* bomCodec = utf8WithMark ? nullptr : QTextCodec::codecForUtfText(bytes, nullptr);
    if (utf8WithMark || (!bomCodec && isValidUtf8(bytes))) {
        // Valid UTF-8 goes to the document as it is.
        result.codec = result.saveCodec = "UTF-8";
        result.utf8 = utf8WithMark ? bytes.mid(utf8Mark.size()) : bytes;
        result.lossless = !utf8WithMark || isValidUtf8(result.utf8);
        // Decoding and encoding again replaces the bad sequences, so the document still receives
        // well-formed UTF-8.
        if (!result.lossless)
            result.utf8 = utf8Text(result.utf8).toUtf8();
    } else if (bomCodec) {
        // The codec skips its own mark.
        QTextCodec::ConverterState state;
        result.utf8 = bomCodec->toUnicode(bytes.constData(), bytes.size(), &state).toUtf8();
        result.codec = bomCodec->name();
        result.saveCodec = "UTF-8";
        result.lossless = state.invalidChars == 0;
    } else {
        result.codec = detectTextCodec(bytes);
        result.saveCodec = result.codec;
        QTextCodec* codec = QTextCodec::codecForName(result.codec);
        QString text;
        // Counting invalid bytes is not enough: the text must also encode back to the very same
        // bytes.
        result.lossless = invalidCount(codec, bytes, &text) == 0 && codec->fromUnicode(text) == bytes;
        result.utf8 = text.toUtf8();
    }
    // Done after the conversion, because in UTF-16 the two characters are not adjacent bytes, and
    // after `lossless` is settled. A lone CR stays.
    result.utf8.replace("\r\n", "\n");
    return result;
}

QByteArray encodeTextFile(const QString& text, QByteArray& codec)
{
    QTextCodec* c = QTextCodec::codecForName(codec);
    if (!c || !c->canEncode(text)) {
        // The caller's variable is changed too, so later saves stay in UTF-8.
        codec = "UTF-8";
        c = QTextCodec::codecForName(codec);
    }
#ifdef Q_OS_WIN
    // Expects bare LF line ends; an existing CR LF would come out as CR CR LF.
    QString out = text;
    out.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return c->fromUnicode(out);
#else
    return c->fromUnicode(text);
#endif
}

QString convertBytesToUnicode(const QByteArray& bytes)
{
    QString text;
    if (invalidCount(QTextCodec::codecForName(detectTextCodec(bytes)), bytes, &text) == 0)
        return text;
    for (const QByteArray& name : QTextCodec::availableCodecs()) {
        QTextCodec* codec = QTextCodec::codecForName(name);
        if (codec && invalidCount(codec, bytes, &text) == 0)
            return text;
    }
    // The last failed attempt is still in `text`, so a fresh string is returned. Empty input also
    // gives an empty result.
    return QString();
}
