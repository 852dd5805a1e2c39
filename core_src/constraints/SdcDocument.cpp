/*
 * Splits a constraint file into an ordered list of entries and turns that list back into bytes.
 * parse cuts the text into lines, lets an SdcScanner decide where each command ends, and hands
 * each finished group to addEntry, which keeps the raw bytes and, where possible, a record.
 * toBytes walks the same list. Callers address entries by command and row; entryOf translates that
 * through lists of entry positions rebuilt on demand, so a change to the order or number of
 * entries must clear `indexed`.
 */
#include "constraints/SdcDocument.h"

#include "foundation/AtomicFileWriter.h"
#include "foundation/RegularFile.h"

#include "constraints/ClockRecord.h"
#include "constraints/SdcScanner.h"

#include <QFileInfo>

namespace {

// Bytes that do not survive decoding and encoding again, such as a lone 0xFF, could not be written
// back from a QString, so their entry stays raw.
bool validLine(const QByteArray& bytes)
{
    return !bytes.contains('\0') && QString::fromUtf8(bytes).toUtf8() == bytes;
}

} // namespace

void SdcDocument::clear()
{
    entries.clear();
    lineEnding = "\n";
    byteOrderMark = false;
    indexed = false;
}

void SdcDocument::parse(const QByteArray& input)
{
    clear();
    QByteArray bytes = input;
    if (bytes.startsWith("\xef\xbb\xbf")) {
        byteOrderMark = true;
        bytes.remove(0, 3);
    }
    QVector<QByteArray> lines;
    QVector<QByteArray> ends;
    int start = 0;
    while (start < bytes.size()) {
        int end = bytes.indexOf('\n', start);
        if (end < 0) {
            lines.append(bytes.mid(start));
            ends.append(QByteArray());
            break;
        }
        int contentEnd = end;
        // The CR of a CR LF pair goes with the line end, so it reaches neither the scanner nor a
        // word.
        if (contentEnd > start && bytes.at(contentEnd - 1) == '\r')
            --contentEnd;
        lines.append(bytes.mid(start, contentEnd - start));
        ends.append(bytes.mid(contentEnd, end + 1 - contentEnd));
        start = end + 1;
    }
    for (const QByteArray& end : ends) {
        if (!end.isEmpty()) {
            lineEnding = end;
            break;
        }
    }

    SdcScanner scanner;
    int first = 0;
    bool valid = true;
    for (int i = 0; i < lines.size(); ++i) {
        valid = validLine(lines.at(i)) && valid;
        scanner.feedLine(QString::fromUtf8(lines.at(i)));
        // A command still open at the end of the file is closed with the last line; the scanner is
        // then not complete, so it gets no record.
        if (!scanner.complete() && i + 1 < lines.size())
            continue;
        const bool regular = valid && scanner.complete() && !scanner.irregular() && !scanner.comment();
        addEntry(lines, ends, first, i, scanner.words(), regular);
        scanner.reset();
        first = i + 1;
        valid = true;
    }
}

void SdcDocument::addEntry(const QVector<QByteArray>& lines, const QVector<QByteArray>& ends, int first, int last,
                           const QStringList& words, bool regular)
{
    Entry entry;
    for (int i = first; i <= last; ++i)
        entry.raw += lines.at(i) + ends.at(i);
    entry.lineEnd = ends.at(last);
    // The kind is set even when no record follows, so an irregular create_clock line still counts
    // as a row of its command.
    if (!words.isEmpty())
        entry.kind = sdcCommandFromWord(words.first());
    if (entry.kind != SdcCommand::None && regular)
        entry.record = SdcRecord::parse(words);
    if (entry.record)
        entry.readForm = entry.record->compose();
    entries.push_back(std::move(entry));
    indexed = false;
}

QByteArray SdcDocument::toBytes(Form form) const
{
    QByteArray out;
    if (byteOrderMark)
        out = "\xef\xbb\xbf";
    bool open = false; // the last entry written has no line end
    for (const Entry& entry : entries) {
        // The file may have ended without a line end; when a record was appended since, the
        // missing end is written first, or both commands would share a line.
        if (open)
            out += lineEnding;
        QByteArray text = entry.raw;
        if (entry.record) {
            const QString line = entry.record->compose();
            // What counts is the written line, not whether a value was set. A record that differs
            // replaces all its lines, so a command continued over two lines comes out as one.
            if (form == Form::Recomposed || line != entry.readForm)
                text = line.toUtf8() + entry.lineEnd;
        }
        out += text;
        open = !text.endsWith('\n');
    }
    return out;
}

QByteArray SdcDocument::sourceBytes() const
{
    QByteArray out;
    if (byteOrderMark)
        out = "\xef\xbb\xbf";
    for (const Entry& entry : entries)
        out += entry.raw;
    return out;
}

bool SdcDocument::readFile(const QString& path, QString* error, QByteArray* raw)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("No such file");
        return false;
    }
    if (!info.isFile()) {
        *error = QStringLiteral("Not a regular file");
        return false;
    }
    if (info.size() > maxFileSize) {
        *error = QStringLiteral("The file is larger than %1 bytes").arg(maxFileSize);
        return false;
    }
    // Read as large as the file is, not as the bound: a buffer of the bound
    // would be made (and zeroed) for every file. A file that grew past the
    // bound meanwhile is refused too ("File too large").
    QByteArray bytes;
    if (!readRegularFile(path, maxFileSize, &bytes, error))
        return false;
    parse(bytes);
    if (raw)
        *raw = bytes;
    return true;
}

bool SdcDocument::writeFile(const QString& path, QString* error, bool* written) const
{
    return AtomicFileWriter::save(path, toBytes(), error, written);
}

// Collects the ascending entry positions of each command's rows. With the entries comment,
// create_clock, set_false_path, create_clock, the list of CreateClock is {1, 3} and that of
// SetFalsePath {2}; the comment, of kind None, goes into no list. Const methods call this, hence
// the mutable members.
void SdcDocument::index() const
{
    if (indexed)
        return;
    for (QVector<int>& list : rows)
        list.clear();
    for (int i = 0; i < int(entries.size()); ++i) {
        const int command = sdcIndex(entries[i].kind);
        if (command >= 0 && command < sdcCommandCount)
            rows[command].append(i);
    }
    indexed = true;
}

// Gives -1 for None, a negative row or one past the end; callers test for that before they touch
// `entries`. A position holds only until entries are added or removed.
int SdcDocument::entryOf(SdcCommand command, int row) const
{
    const int k = sdcIndex(command);
    if (k < 0 || k >= sdcCommandCount)
        return -1;
    index();
    return row >= 0 && row < rows[k].size() ? rows[k].at(row) : -1;
}

int SdcDocument::rowCount(SdcCommand command) const
{
    const int k = sdcIndex(command);
    if (k < 0 || k >= sdcCommandCount)
        return 0;
    index();
    return rows[k].size();
}

SdcRecord* SdcDocument::record(SdcCommand command, int row) const
{
    const int i = entryOf(command, row);
    return i < 0 ? nullptr : entries[i].record.get();
}

QString SdcDocument::rowText(SdcCommand command, int row) const
{
    const int i = entryOf(command, row);
    if (i < 0)
        return QString();
    const Entry& entry = entries[i];
    if (entry.record)
        return entry.record->compose();
    return QString::fromUtf8(entry.raw.left(entry.raw.size() - entry.lineEnd.size()));
}

QByteArray SdcDocument::rowSource(SdcCommand command, int row) const
{
    const int i = entryOf(command, row);
    return i < 0 ? QByteArray() : entries[i].raw;
}

SdcRecord* SdcDocument::append(std::unique_ptr<SdcRecord> record)
{
    if (!record || record->kind() == SdcCommand::None)
        return nullptr;
    index();
    const int k = sdcIndex(record->kind());
    int position = int(entries.size());
    if (!rows[k].isEmpty()) {
        position = rows[k].last() + 1;
    } else {
        int after = -1;
        int before = position;
        // The first row of its command goes behind the last row of the earlier commands, else in
        // front of the first row of the later ones. With create_clock at 0 and 4 and set_max_delay
        // at 2, a set_false_path gets position 5; without the clocks it gets 2; with no rows at
        // all it goes to the end.
        for (int other = 0; other < sdcCommandCount; ++other) {
            if (rows[other].isEmpty())
                continue;
            if (other < k)
                after = qMax(after, rows[other].last() + 1);
            else
                before = qMin(before, rows[other].first());
        }
        position = after >= 0 ? after : before;
    }
    Entry entry;
    entry.kind = record->kind();
    entry.lineEnd = lineEnding;
    entry.record = std::move(record);
    // The record lives on the heap, so this pointer stays good when the entry is moved and the
    // vector grows.
    SdcRecord* added = entry.record.get();
    entries.insert(entries.begin() + position, std::move(entry));
    indexed = false;
    return added;
}

void SdcDocument::removeRows(SdcCommand command, const QList<int>& rows)
{
    // Marks first and removes afterwards, because entryOf needs the positions from before the
    // removal; a row listed twice or out of range changes nothing.
    std::vector<bool> dropped(entries.size(), false);
    bool any = false;
    for (int row : rows) {
        const int i = entryOf(command, row);
        if (i >= 0) {
            dropped[i] = true;
            any = true;
        }
    }
    if (!any)
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (dropped[i])
            continue;
        // Kept entries slide down over the gaps: dropping the second of four moves the third to
        // slot 1 and the fourth to slot 2. Pointers to kept records stay valid, those to dropped
        // ones do not.
        if (kept != i)
            entries[kept] = std::move(entries[i]);
        ++kept;
    }
    entries.resize(kept);
    indexed = false;
}

QVector<QPair<SdcCommand, int>> SdcDocument::search(const QString& text) const
{
    QVector<QPair<SdcCommand, int>> found;
    for (int k = 0; k < sdcCommandCount; ++k) {
        const SdcCommand command = sdcCommandAt(k);
        for (int row = 0; row < rowCount(command); ++row) {
            if (rowText(command, row).contains(text, Qt::CaseSensitive))
                found.append({command, row});
        }
    }
    return found;
}

QVector<SdcClock> SdcDocument::clocks() const
{
    QVector<SdcClock> found;
    for (int row = 0; row < rowCount(SdcCommand::CreateClock); ++row) {
        const auto* read = dynamic_cast<const ClockRecord*>(record(SdcCommand::CreateClock, row));
        // A row kept as written has no record, so its clock is taken from its words instead.
        const SdcClock clock = read ? SdcClock::of(*read)
                                      : SdcClock::ofWords(SdcScanner::split(rowText(SdcCommand::CreateClock, row)));
        if (!clock.name.isEmpty())
            found.append(clock);
    }
    return found;
}

QStringList SdcDocument::clockNames() const
{
    QStringList names;
    for (const SdcClock& clock : clocks()) {
        if (!names.contains(clock.name))
            names.append(clock.name);
    }
    return names;
}

int SdcDocument::otherCount() const
{
    int count = 0;
    for (const Entry& entry : entries)
        count += entry.kind == SdcCommand::None ? 1 : 0;
    return count;
}
