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
        if (length > 0 && bytes.at(end - 1) == '\r' && end < bytes.size())
            --length;
        ++number;
        const char* data = bytes.constData() + start;
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        lines << utf8->toUnicode(data, length, &state);
        if (damage && damage->size() < maxDamage) {
            if (memchr(data, '\0', size_t(length)))
                damage->append({file, number, FileProblem::NulByte, QString()});
            else if (state.invalidChars > 0 || state.remainingChars > 0)
                damage->append({file, number, FileProblem::NotUtf8, QString()});
        }
        start = next;
    }
    return lines;
}
