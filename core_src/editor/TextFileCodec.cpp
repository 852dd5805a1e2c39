#include "TextFileCodec.h"

#include <QTextCodec>

namespace {
int invalidCount(QTextCodec* codec, const QByteArray& bytes, QString* text = nullptr)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString decoded = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (text)
        *text = decoded;
    return state.invalidChars;
}

bool isHigh(char c)
{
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
    return longRun && 2 * inRuns >= high;
}
}

QByteArray detectTextCodec(const QByteArray& bytes)
{
    if (invalidCount(QTextCodec::codecForName("UTF-8"), bytes) == 0)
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
    QTextCodec* bomCodec = QTextCodec::codecForUtfText(bytes, nullptr);
    if (bomCodec) {
        // The codec skips its own mark.
        QTextCodec::ConverterState state;
        result.text = bomCodec->toUnicode(bytes.constData(), bytes.size(), &state);
        result.codec = bomCodec->name();
        result.saveCodec = "UTF-8";
        result.lossless = state.invalidChars == 0;
    } else {
        result.codec = detectTextCodec(bytes);
        result.saveCodec = result.codec;
        QTextCodec* codec = QTextCodec::codecForName(result.codec);
        const int invalid = invalidCount(codec, bytes, &result.text);
        result.lossless = invalid == 0;
        if (result.lossless && result.codec != "UTF-8")
            result.lossless = codec->fromUnicode(result.text) == bytes;
    }
    result.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return result;
}

QByteArray encodeTextFile(const QString& text, QByteArray& codec)
{
    QTextCodec* c = QTextCodec::codecForName(codec);
    if (!c || !c->canEncode(text)) {
        codec = "UTF-8";
        c = QTextCodec::codecForName(codec);
    }
#ifdef Q_OS_WIN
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
    return QString();
}
