/*
 * Turns a recovery copy into bytes and back. The form is a first line naming the format, then one
 * "key value" line each, and a content line whose length announces the raw bytes behind it.
 * decodeHeader stops at that line, so a header can be read without its content, and decodeCopy
 * builds on it and checks the length. The base functions tie a copy to the SHA-1 digest of the
 * bytes it started from.
 */
#include "recovery/RecoveryCopy.h"

#include "foundation/PercentField.h"

#include <QCryptographicHash>
#include <QSet>

namespace recovery {

// Lacks the "sha1:" prefix, so baseMatches is false for it whatever the bytes are.
const char* const unknownBase = "unknown";

namespace {

// The first line must equal this text exactly, so changing it makes copies already written
// unreadable.
const QByteArray kMagic = "terrant-recovery 1";
const QByteArray kSha1 = "sha1:";
// Kept as they are in a value: the unreserved characters and "/", ":".
const QByteArray kKept = "/:";

// Writing and reading must use the same set of kept characters, so encoded, decodedValue and
// decodedText all pass kKept.
QByteArray encoded(const QString& text)
{
    return percentField(text, kKept);
}

// Allows no sign and no blank. The length cap keeps the later toLongLong in range: 18 digits reach
// at most 999999999999999999, which fits in 64 bits.
bool isDigits(const QByteArray& text, int most)
{
    if (text.isEmpty() || text.size() > most)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool decodedValue(const QByteArray& value, QByteArray* bytes)
{
    return decodePercentField(value, kKept, bytes);
}

// Text values are UTF-8 and hold no NUL.
bool decodedText(const QByteArray& value, QString* text)
{
    return decodePercentText(value, kKept, text);
}

// Keys hold no blank, so the first blank of a line surely ends its key.
bool validKey(const QByteArray& key, int most)
{
    if (key.isEmpty() || key.size() > most)
        return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-'))
            return false;
    return true;
}

// The result is false in every case, so a caller can set the reason and return in one statement. A
// null reason is allowed.
bool refuse(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return false;
}

} // namespace

QByteArray baseOf(const QByteArray& bytes)
{
    return kSha1 + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// Takes the raw digest, not its hex form; an empty digest gives the unknown base.
QByteArray baseOfDigest(const QByteArray& sha1)
{
    return sha1.isEmpty() ? QByteArray(unknownBase) : kSha1 + sha1.toHex();
}

// The prefix is tested first, which spares hashing the bytes for a base that cannot match.
bool baseMatches(const QByteArray& base, const QByteArray& bytes)
{
    return base.startsWith(kSha1) && base == baseOf(bytes);
}

// The Latin-1 and UTF-8 forms are equal only for ASCII text, so encodeCopy can write the key with
// toLatin1 and lose nothing.
bool validFieldKey(const QString& key)
{
    return validKey(key.toLatin1(), 64) && key.toLatin1() == key.toUtf8();
}

QByteArray encodeCopy(const RecoveryCopy& copy)
{
    QByteArray out;
    // Only a guess that saves regrowing: content plus 1024 bytes for the header, capped at
    // maxContentBytes.
    out.reserve(int(qMin<qint64>(copy.content.size() + 1024, maxContentBytes)));
    out += kMagic + '\n';
    out += "program " + encoded(copy.program) + '\n';
    out += "owner " + QByteArray::fromStdString(filesafety::ownerText(copy.owner)).toPercentEncoding(kKept) + '\n';
    out += "kind " + encoded(copy.kind) + '\n';
    out += "path " + encoded(copy.path) + '\n';
    out += "title " + encoded(copy.title) + '\n';
    out += "project " + encoded(copy.project) + '\n';
    out += "base " + copy.base.toPercentEncoding(kKept) + '\n';
    // A negative time is written as 0, because the decoder accepts digits only.
    out += "changed " + QByteArray::number(qMax<qint64>(0, copy.changed)) + '\n';
    int fields = 0;
    // Stops at maxFields because the decoder refuses a copy with more. Fields with an invalid key
    // are left out and do not count.
    for (auto field = copy.fields.cbegin(); field != copy.fields.cend() && fields < maxFields; ++field) {
        if (!validFieldKey(field.key()))
            continue;
        out += "field " + field.key().toLatin1() + ' ' + encoded(field.value()) + '\n';
        ++fields;
    }
    // Must be the last header line: the decoder ends the header here, and what follows is taken as
    // it is, newlines included.
    out += "content " + QByteArray::number(copy.content.size()) + '\n';
    out += copy.content;
    return out;
}

// Resets the header first and fills it line by line, so after a false return it may be partly
// filled and must not be used.
bool decodeHeader(const QByteArray& bytes, CopyHeader* header, QString* reason)
{
    *header = CopyHeader();
    RecoveryCopy& copy = header->copy;
    const int limit = qMin(bytes.size(), maxHeaderBytes);
    QSet<QByteArray> seen;
    int at = 0;
    int lineNumber = 0;
    for (;;) {
        const int end = bytes.indexOf('\n', at);
        // A line counts only if its newline lies within the limit, which bounds the work on a long
        // input without line ends.
        if (end < 0 || end >= limit)
            return refuse(reason, at == 0 ? QStringLiteral("not a recovery copy")
                                          : QStringLiteral("its header is cut or longer than %1 bytes").arg(maxHeaderBytes));
        const QByteArray line = bytes.mid(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (lineNumber == 1) {
            if (line != kMagic)
                return refuse(reason, QStringLiteral("not a recovery copy"));
            continue;
        }
        const int space = line.indexOf(' ');
        const QByteArray key = space < 0 ? line : line.left(space);
        const QByteArray value = space < 0 ? QByteArray() : line.mid(space + 1);
        const QString where = QStringLiteral("line %1: ").arg(lineNumber);
        if (space < 0 || !validKey(key, 32))
            return refuse(reason, where + QStringLiteral("not a line of a recovery copy"));
        // Only "field" may repeat; its names are checked for duplicates on their own below.
        if (key != "field" && seen.contains(key))
            return refuse(reason, where + QStringLiteral("\"%1\" a second time").arg(QString::fromLatin1(key)));
        seen.insert(key);
        bool read = true;
        if (key == "program") {
            read = decodedText(value, &copy.program) && !copy.program.isEmpty();
        } else if (key == "owner") {
            QByteArray text;
            read = decodedValue(value, &text) && filesafety::parseOwnerText(text.toStdString(), &copy.owner);
        } else if (key == "kind") {
            read = decodedText(value, &copy.kind) && !copy.kind.isEmpty();
        } else if (key == "path") {
            read = decodedText(value, &copy.path);
        } else if (key == "title") {
            read = decodedText(value, &copy.title);
        } else if (key == "project") {
            read = decodedText(value, &copy.project);
        } else if (key == "base") {
            read = decodedValue(value, &copy.base);
        } else if (key == "changed") {
            read = isDigits(value, 18);
            copy.changed = read ? value.toLongLong() : 0;
        } else if (key == "field") {
            const int split = value.indexOf(' ');
            const QByteArray name = split < 0 ? QByteArray() : value.left(split);
            QString text;
            // The value is a name, a blank and the text: "cursor 12" gives cursor and 12. "cursor
            // " is an empty text, but "cursor" without the blank is refused.
            read = split > 0 && validKey(name, 64) && decodedText(value.mid(split + 1), &text)
                   && !copy.fields.contains(QString::fromLatin1(name)) && copy.fields.size() < maxFields;
            if (read)
                copy.fields.insert(QString::fromLatin1(name), text);
        } else if (key == "content") {
            if (!isDigits(value, 10) || value.toLongLong() > maxContentBytes)
                return refuse(reason, where + QStringLiteral("no content length of at most %1 bytes").arg(maxContentBytes));
            // Path, title, project and base may be absent and then keep their defaults.
            for (const char* required : {"program", "owner", "kind", "changed"})
                if (!seen.contains(required))
                    return refuse(reason, QStringLiteral("the header names no %1").arg(QLatin1String(required)));
            // `at` is already past the newline, so it is also the offset of the first content
            // byte.
            header->headerBytes = at;
            header->contentBytes = value.toLongLong();
            return true;
        }
        // Keys of later versions are passed over.
        if (!read)
            return refuse(reason, where + QStringLiteral("\"%1\" cannot be read").arg(QString::fromLatin1(key)));
    }
}

// The length must match exactly, neither cut nor with bytes left over. `copy` is written only
// after all checks, so a failed call leaves it unchanged.
bool decodeCopy(const QByteArray& bytes, RecoveryCopy* copy, QString* reason)
{
    CopyHeader header;
    if (!decodeHeader(bytes, &header, reason))
        return false;
    const qint64 held = bytes.size() - header.headerBytes;
    if (held != header.contentBytes)
        return refuse(reason, held < header.contentBytes
                                  ? QStringLiteral("its content is cut (%1 of %2 bytes)").arg(held).arg(header.contentBytes)
                                  : QStringLiteral("it holds %1 bytes past its content").arg(held - header.contentBytes));
    *copy = header.copy;
    copy->content = bytes.mid(header.headerBytes);
    return true;
}

} // namespace recovery
