/*
 * Cuts the bytes into lines first and decodes each by itself, so that damage stays within its line
 * and carries that line's number. The cap on recorded damage does not limit the lines returned.
 */
#include "foundation/TextLines.h"

#include <QTextCodec>

#include <cstring>

QStringList splitTextLines(const QByteArray& bytes, const QString& file, QList<FileProblem>* damage, int maxDamage)
{
    QStringList lines;
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    int start = 0;
    int number = 0;
    while (start < bytes.size()) {
        int end = bytes.indexOf('\n', start);
        const int next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        int length = end - start;
        // Only a "\r" before a real "\n" goes: "a\r\nb\r" gives "a" and "b\r".
        if (length > 0 && bytes.at(end - 1) == '\r' && end < bytes.size())
            --length;
        ++number;
        const char* data = bytes.constData() + start;
        start = next;
        if (memchr(data, '\0', size_t(length))) {
            lines << QString();
            if (damage && damage->size() < maxDamage)
                damage->append({file, number, FileProblem::NulByte, nulLineKey(QByteArray(data, length))});
            continue;
        }
        // A fresh state for each line: a sequence cut off at the line's end shows up in
        // remainingChars and cannot spill into the next line.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        lines << utf8->toUnicode(data, length, &state);
        if (damage && damage->size() < maxDamage && (state.invalidChars > 0 || state.remainingChars > 0))
            damage->append({file, number, FileProblem::NotUtf8, QString()});
    }
    return lines;
}

QString nulLineKey(const QByteArray& line)
{
    // The comment is cut off first, so "# a=b" has no key.
    const int hash = line.indexOf('#');
    const QByteArray text = hash < 0 ? line : line.left(hash);
    const int equals = text.indexOf('=');
    if (equals < 0)
        return QString();
    // Junk with an "=" somewhere far on has no key to name.
    constexpr int longestKey = 64;
    const QString key = QString::fromUtf8(text.left(equals).replace('\0', "\xe2\x90\x80")).simplified();
    return key.size() <= longestKey ? key : QString();
}
