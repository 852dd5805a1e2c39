/*
 * Writes text as percent-encoded UTF-8 and reads it back strictly. Decoding checks the whole field
 * before it converts anything, and the text form adds its own tests for NUL and valid UTF-8 to the
 * byte form.
 */
#include "foundation/PercentField.h"

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

QByteArray percentField(const QString& text, const QByteArray& kept)
{
    return text.toUtf8().toPercentEncoding(kept);
}

bool decodePercentField(const QByteArray& value, const QByteArray& kept, QByteArray* bytes)
{
    for (int i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c == '%') {
            // In "a%4" the sign is at 1 and 1 + 2 equals the size, so the cut escape is refused.
            if (i + 2 >= value.size() || !isHexDigit(value.at(i + 1)) || !isHexDigit(value.at(i + 2)))
                return false;
            i += 2;
            continue;
        }
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                           || c == '.' || c == '_' || c == '~' || kept.contains(c);
        if (!plain)
            return false;
    }
    *bytes = QByteArray::fromPercentEncoding(value);
    return true;
}

bool decodePercentText(const QByteArray& value, const QByteArray& kept, QString* text)
{
    QByteArray bytes;
    if (!decodePercentField(value, kept, &bytes) || bytes.contains('\0'))
        return false;
    *text = QString::fromUtf8(bytes);
    // fromUtf8 puts U+FFFD in place of invalid bytes, so encoding back no longer matches. By then
    // *text is already written, even when the result is false.
    return text->toUtf8() == bytes;
}
