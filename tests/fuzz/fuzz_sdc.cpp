// The constraint file reader and writer, through their file layer: any
// input file reads as entries that together are the file byte for byte,
// and every record reads back from its own line. The document is written as
// the editor saves it and read back: every row comes back as it was read
// (records in their written form, other lines byte for byte), with the line
// ends of the input (those of a record's last line) and its byte-order
// mark. A folder in place of the file is refused and leaves the document
// as it was.
#include "constraints/SdcDocument.h"
#include "constraints/SdcScanner.h"
#include "FuzzSupport.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The rows of every command: record or kept line, and its text.
QStringList rows(const SdcDocument& document)
{
    QStringList out;
    for (int k = 0; k < sdcCommandCount; ++k) {
        const SdcCommand command = sdcCommandAt(k);
        for (int row = 0; row < document.rowCount(command); ++row)
            out << QStringLiteral("%1 %2 %3")
                       .arg(k)
                       .arg(document.isVerbatim(command, row) ? QStringLiteral("kept") : QStringLiteral("record"))
                       .arg(document.rowText(command, row));
    }
    out << QStringLiteral("other %1").arg(document.otherCount());
    return out;
}

// The line ends of a text in order ("\r\n" or "\n").
QList<QByteArray> lineEnds(const QByteArray& bytes)
{
    QList<QByteArray> ends;
    for (int at = bytes.indexOf('\n'); at >= 0; at = bytes.indexOf('\n', at + 1))
        ends << (at > 0 && bytes.at(at - 1) == '\r' ? QByteArray("\r\n") : QByteArray("\n"));
    return ends;
}

// A record's lines are written as one: the written line ends are those of
// the input with some left out, never one of another kind.
bool keptInOrder(const QList<QByteArray>& written, const QList<QByteArray>& input)
{
    int at = 0;
    for (const QByteArray& end : written) {
        while (at < input.size() && input.at(at) != end)
            ++at;
        if (at == input.size())
            return false;
        ++at;
    }
    return true;
}

void fail(const char* what, const QStringList& read = {}, const QStringList& again = {})
{
    std::fprintf(stderr, "%s\n", what);
    for (int i = 0; i < qMax(read.size(), again.size()); ++i)
        if (read.value(i) != again.value(i)) {
            std::fprintf(stderr, "  read:       %s\n  read again: %s\n", qPrintable(read.value(i)),
                         qPrintable(again.value(i)));
            break;
        }
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::enterScratch(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QString path = QString::fromStdString(fuzz::scratchPath("in.sdc"));
    fuzz::writeFile(path.toStdString(), bytes.toStdString());
    SdcDocument document;
    QString error;
    QByteArray raw;
    if (!document.readFile(path, &error, &raw) || raw != bytes || document.sourceBytes() != bytes)
        fail("the file does not read as it is");
    for (int k = 0; k < sdcCommandCount; ++k) {
        const SdcCommand command = sdcCommandAt(k);
        for (int row = 0; row < document.rowCount(command); ++row) {
            const SdcRecord* record = document.record(command, row);
            if (!record)
                continue;
            const std::unique_ptr<SdcRecord> again = SdcRecord::parse(SdcScanner::split(record->command()));
            if (!again || again->kind() != command || again->command() != record->command())
                fail("a record does not read back from its own line");
        }
    }
    const QStringList read = rows(document);
    if (document.readFile(QString::fromStdString(fuzz::scratchDir()), &error) || rows(document) != read)
        fail("a folder read as a constraint file");

    const QString saved = QString::fromStdString(fuzz::scratchPath("saved.sdc"));
    if (!document.writeFile(saved, &error))
        fail("the document was not written");
    SdcDocument again;
    QByteArray written;
    if (!again.readFile(saved, &error, &written))
        fail("the written file does not read");
    if (rows(again) != read)
        fail("the written file reads back otherwise", read, rows(again));
    if (written.startsWith("\xef\xbb\xbf") != bytes.startsWith("\xef\xbb\xbf"))
        fail("the byte-order mark is not written as read");
    if (!keptInOrder(lineEnds(written), lineEnds(bytes)))
        fail("the written line ends are not those read");
    // Written again, the file stays as it is.
    if (again.toBytes() != written)
        fail("the written file is no fixed point");
    return 0;
}
