// The constraint file reader and writer, through their file layer: any
// input file reads as entries that together are the file byte for byte,
// and every record reads back from its own line, whose every word its
// written form carries. The document is written as the editor saves it and
// read back: every row comes back as it was read (records in their written
// form, other lines byte for byte), with the line ends of the input (those
// of a record's last line) and its byte-order mark. A folder in place of
// the file is refused and leaves the document as it was. A save refused
// only because its folder could not be synced (the file written; the
// editor reports it) wrote the file all the same: it is read back too.
// Then one field of each record is changed as the editors change it (a
// number, a name or a flag, chosen by the record's bytes) and the document
// written again: each changed line keeps every other word of the line read,
// and reads back as a record with the value set and every other value kept.
#include "constraints/ClockLatencyRecord.h"
#include "constraints/ClockRecord.h"
#include "constraints/ClockUncertaintyRecord.h"
#include "constraints/FalsePathRecord.h"
#include "constraints/GeneratedClockRecord.h"
#include "constraints/IoDelayRecord.h"
#include "constraints/MulticyclePathRecord.h"
#include "constraints/PathDelayRecord.h"
#include "constraints/SdcDocument.h"
#include "constraints/SdcNumber.h"
#include "constraints/SdcScanner.h"
#include "constraints/TransitionRecord.h"
#include "FuzzSupport.h"

#include <QFile>
#include <QSet>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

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

// The words of a command's lines (line ends taken off as the document
// does), each in one form where a record may write the same Tcl word in
// another: a braced list of numbers ("{ 0 5.0 }") as its items with single
// blanks, a word in braces that a record braces ("{#a}" for "#a") without.
template <class Words>
QSet<QString> normalWords(const Words& words)
{
    QSet<QString> out;
    for (const QString& word : words) {
        QVector<double> values;
        QStringList items;
        const QString inner = word.mid(1, word.size() - 2);
        if (parseSdcNumberList(word, &values, &items))
            out.insert(QLatin1Char('{') + items.join(QLatin1Char(' ')) + QLatin1Char('}'));
        else if (word.startsWith(QLatin1Char('{')) && SdcScanner::quoted(inner) == word)
            out.insert(inner);
        else
            out.insert(word);
    }
    return out;
}

QSet<QString> wordSet(const QString& text)
{
    SdcScanner scanner;
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        scanner.feedLine(line);
    }
    return normalWords(scanner.words());
}

QString joined(const QSet<QString>& words)
{
    QStringList list = words.values();
    list.sort();
    return list.join(QStringLiteral(" | "));
}

// A seed of a record's bytes (FNV-1a): the same input makes the same change.
quint32 seedOf(const QByteArray& bytes)
{
    quint32 h = 2166136261u;
    for (const char c : bytes)
        h = (h ^ quint8(c)) * 16777619u;
    return h;
}

// A time as the editors set one (six significant digits), at times halved
// as the clock editor's default falling edge is.
double decimalFrom(quint32 seed)
{
    double value = roundSdcNumber(double(seed % 9999991u) / std::pow(10.0, int((seed >> 24) % 7)));
    if (seed & 0x800000u)
        value /= 2;
    return value;
}

// What a change does to the words of a line: words of the field as read
// (which may go) and the words its new value may bring.
struct Change {
    QSet<QString> before;
    QSet<QString> after;
    double number = std::nan(""); // a number field: each new word reads as this
};

// One field of a record type, as the editors change it.
struct Field {
    const char* name;
    std::function<bool(const SdcRecord&)> applies; // it is written, so a change shows
    std::function<Change(SdcRecord&, quint32)> change;
    std::function<QString(const SdcRecord&)> value;
};

template <class R>
const R& as(const SdcRecord& record)
{
    return static_cast<const R&>(record);
}

template <class R>
std::function<bool(const SdcRecord&)> when(bool (*test)(const R&))
{
    if (!test)
        return [](const SdcRecord&) { return true; };
    return [test](const SdcRecord& record) { return test(as<R>(record)); };
}

// A number written as a word of its own or, with `list`, as an item of the
// list word `list` gives (its new word is then the record's own: the value
// read back is the check).
template <class R, class T>
Field number(const char* name, SdcValue<T> R::*member, std::function<T(quint32)> make, bool (*test)(const R&),
             QString (*list)(const R&))
{
    return {name, when<R>(test),
            [member, make, list](SdcRecord& record, quint32 seed) {
                R& typed = static_cast<R&>(record);
                SdcValue<T>& field = typed.*member;
                Change change;
                change.before.insert(list ? list(typed) : field.written());
                field = make(seed);
                if (list)
                    change.after.insert(list(typed));
                else
                    change.number = double(field.value);
                return change;
            },
            [member](const SdcRecord& record) { return QString::number(as<R>(record).*member, 'g', 17); }};
}

template <class R>
Field decimal(const char* name, SdcDecimal R::*member, bool (*test)(const R&) = nullptr,
              QString (*list)(const R&) = nullptr)
{
    return number<R, double>(name, member, decimalFrom, test, list);
}

// A whole number of at least `least`.
template <class R>
Field whole(const char* name, SdcWhole R::*member, int least, bool (*test)(const R&) = nullptr,
            QString (*list)(const R&) = nullptr)
{
    return number<R, int>(name, member, [least](quint32 seed) { return least + int(seed % 100000u); }, test, list);
}

QString waveform(const ClockRecord& r)
{
    return QStringLiteral("{%1 %2}").arg(r.rise.written(), r.fall.written());
}

QString edges(const GeneratedClockRecord& r)
{
    return QStringLiteral("{%1 %2 %3}").arg(r.shiftEdge1.written(), r.shiftEdge2.written(), r.shiftEdge3.written());
}

// A name or object list that the line gives (empty ones are not written);
// the new text at times needs quoting.
template <class R>
Field text(const char* name, QString R::*member, bool (*test)(const R&) = nullptr)
{
    return {name,
            [member, test](const SdcRecord& record) {
                return !(as<R>(record).*member).isEmpty() && (!test || test(as<R>(record)));
            },
            [member](SdcRecord& record, quint32 seed) {
                QString& field = static_cast<R&>(record).*member;
                const QString now = QStringLiteral("n%1%2").arg(seed & 1 ? QStringLiteral(" ") : QString()).arg(seed >> 1);
                Change change{{SdcScanner::quoted(field)}, {SdcScanner::quoted(now)}};
                field = now;
                return change;
            },
            [member](const SdcRecord& record) { return SdcScanner::quoted(as<R>(record).*member); }};
}

template <class R>
Field flag(const char* name, bool R::*member, const char* word, bool (*test)(const R&) = nullptr)
{
    return {name, when<R>(test),
            [member, word](SdcRecord& record, quint32) {
                bool& field = static_cast<R&>(record).*member;
                Change change;
                (field ? change.before : change.after).insert(QString::fromLatin1(word));
                field = !field;
                return change;
            },
            [member](const SdcRecord& record) { return QString::number(as<R>(record).*member); }};
}

// The fields the harness changes, of each command's record type.
const std::vector<Field>& fieldsOf(SdcCommand command)
{
    using C = ClockRecord;
    using G = GeneratedClockRecord;
    using I = IoDelayRecord;
    using L = ClockLatencyRecord;
    using U = ClockUncertaintyRecord;
    using F = FalsePathRecord;
    using M = MulticyclePathRecord;
    using P = PathDelayRecord;
    using T = TransitionRecord;
    static const std::vector<Field> clock{
        decimal<C>("period", &C::period),
        decimal<C>("rise", &C::rise, [](const C& r) { return r.changeFR; }, waveform),
        decimal<C>("fall", &C::fall, [](const C& r) { return r.changeFR; }, waveform),
        text<C>("name", &C::name),
        text<C>("targets", &C::targets),
        flag<C>("add", &C::addChecked, "-add"),
    };
    static const std::vector<Field> generated{
        text<G>("name", &G::name),
        text<G>("source", &G::source),
        text<G>("master", &G::masterClock),
        text<G>("objects", &G::objects),
        whole<G>("divide", &G::devide, 1, [](const G& r) { return !r.groupBoxCheck && r.divideGiven; }),
        whole<G>("multiply", &G::multiply, 1, [](const G& r) { return !r.groupBoxCheck && r.multiplyGiven; }),
        decimal<G>("duty", &G::dutyCycle, [](const G& r) { return !r.groupBoxCheck && r.dutyGiven; }),
        whole<G>("edge 1", &G::shiftEdge1, 1, [](const G& r) { return r.groupBoxCheck; }, edges),
        whole<G>("edge 2", &G::shiftEdge2, 1, [](const G& r) { return r.groupBoxCheck; }, edges),
        whole<G>("edge 3", &G::shiftEdge3, 1, [](const G& r) { return r.groupBoxCheck; }, edges),
        flag<G>("invert", &G::invert, "-invert", [](const G& r) { return !r.groupBoxCheck; }),
        flag<G>("add", &G::add, "-add"),
    };
    static const std::vector<Field> ioDelay{
        decimal<I>("delay", &I::delayValue),
        text<I>("clock", &I::clockEdge),
        text<I>("objects", &I::objects),
        flag<I>("add delay", &I::addDelay, "-add_delay"),
        flag<I>("network latency", &I::networkLatency, "-network_latency_included"),
        flag<I>("source latency", &I::sourceLatency, "-source_latency_included"),
    };
    static const std::vector<Field> latency{
        decimal<L>("delay", &L::delayValue),
        text<L>("clock", &L::clockValue),
        text<L>("objects", &L::objects),
        flag<L>("source", &L::sourceCheck, "-source"),
    };
    static const std::vector<Field> uncertainty{
        decimal<U>("uncertainty", &U::uncertaintyValue),
        text<U>("objects", &U::objects, [](const U& r) { return r.uncertaintyTypeCheck; }),
        text<U>("from", &U::from, [](const U& r) { return !r.uncertaintyTypeCheck; }),
        text<U>("to", &U::to, [](const U& r) { return !r.uncertaintyTypeCheck; }),
    };
    static const std::vector<Field> falsePath{
        text<F>("from", &F::fromPath),
        text<F>("through", &F::throughPath),
        text<F>("to", &F::toPath),
        flag<F>("reset path", &F::resetPathCheck, "-reset_path"),
    };
    static const std::vector<Field> multicycle{
        whole<M>("cycles", &M::ncycles, 1),
        text<M>("from", &M::from),
        text<M>("through", &M::through),
        text<M>("to", &M::to),
        flag<M>("reset path", &M::resetPath, "-reset_path"),
    };
    static const std::vector<Field> pathDelay{
        decimal<P>("delay", &P::delayValue),
        text<P>("from", &P::from),
        text<P>("through", &P::through),
        text<P>("to", &P::to),
        flag<P>("reset path", &P::resetPath, "-reset_path"),
        flag<P>("ignore latency", &P::ignoreLatency, "-ignore_clock_latency"),
    };
    static const std::vector<Field> transition{
        decimal<T>("transition", &T::transitionValue),
        text<T>("objects", &T::objects),
    };
    static const std::vector<Field> none;
    switch (command) {
    case SdcCommand::CreateClock:
        return clock;
    case SdcCommand::CreateGeneratedClock:
        return generated;
    case SdcCommand::SetInputDelay:
    case SdcCommand::SetOutputDelay:
        return ioDelay;
    case SdcCommand::SetClockLatency:
        return latency;
    case SdcCommand::SetClockUncertainty:
        return uncertainty;
    case SdcCommand::SetFalsePath:
        return falsePath;
    case SdcCommand::SetMulticyclePath:
        return multicycle;
    case SdcCommand::SetMaxDelay:
    case SdcCommand::SetMinDelay:
        return pathDelay;
    case SdcCommand::SetInputTransition:
    case SdcCommand::SetClockTransition:
        return transition;
    case SdcCommand::None:
        break;
    }
    return none;
}

[[noreturn]] void lost(const char* what, const QString& read, const QString& written, const QString& detail = {})
{
    std::fprintf(stderr, "%s\n  read:    %s\n  written: %s\n", what, qPrintable(read), qPrintable(written));
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", qPrintable(detail));
    std::abort();
}

// Every record's written form carries every word of the line it was read
// from, and no other.
void checkWrittenForms(const SdcDocument& document)
{
    for (int k = 0; k < sdcCommandCount; ++k) {
        const SdcCommand command = sdcCommandAt(k);
        for (int row = 0; row < document.rowCount(command); ++row) {
            const SdcRecord* record = document.record(command, row);
            if (!record)
                continue;
            const QString source = QString::fromUtf8(document.rowSource(command, row));
            const QSet<QString> read = wordSet(source);
            const QSet<QString> written = wordSet(record->compose());
            if (read != written)
                lost("a record's written form does not carry the words of its line", source.trimmed(),
                     record->compose(),
                     QStringLiteral("lost: %1; added: %2")
                         .arg(joined(QSet<QString>(read).subtract(written)), joined(QSet<QString>(written).subtract(read))));
        }
    }
}

// A record as read, the field changed, the change and the values set.
struct Edit {
    SdcCommand command;
    int row;
    const Field* field;
    QString source;
    Change change;
    std::unique_ptr<SdcRecord> edited;
};

// Changes one field of each record (where one of its fields is written).
std::vector<Edit> editRecords(SdcDocument& document)
{
    std::vector<Edit> edits;
    for (int k = 0; k < sdcCommandCount; ++k) {
        const SdcCommand command = sdcCommandAt(k);
        for (int row = 0; row < document.rowCount(command); ++row) {
            SdcRecord* record = document.record(command, row);
            if (!record)
                continue;
            std::vector<const Field*> open;
            for (const Field& field : fieldsOf(command))
                if (field.applies(*record))
                    open.push_back(&field);
            if (open.empty())
                continue;
            const QByteArray source = document.rowSource(command, row);
            const quint32 seed = seedOf(source);
            const Field* field = open.at(seed % open.size());
            Change change = field->change(*record, seed * 2654435761u);
            edits.push_back({command, row, field, QString::fromUtf8(source), std::move(change), record->clone()});
        }
    }
    return edits;
}

// Each changed line keeps every other word of the line read; it reads back
// as a record with every value as set.
void checkEdits(const std::vector<Edit>& edits, const SdcDocument& again)
{
    for (const Edit& edit : edits) {
        const QString written = again.rowText(edit.command, edit.row);
        const QString what = QStringLiteral("%1 changed").arg(QLatin1String(edit.field->name));
        const QSet<QString> read = wordSet(edit.source);
        const QSet<QString> now = wordSet(written);
        const QSet<QString> gone = QSet<QString>(read).subtract(now).subtract(normalWords(edit.change.before));
        if (!gone.isEmpty())
            lost("a changed line loses words of the line read", edit.source.trimmed(), written,
                 what + QStringLiteral(", lost: ") + joined(gone));
        QSet<QString> added = QSet<QString>(now).subtract(read).subtract(normalWords(edit.change.after));
        if (!std::isnan(edit.change.number)) {
            for (auto word = added.begin(); word != added.end();) {
                double value = 0;
                if (parseSdcNumber(*word, &value) && value == edit.change.number)
                    word = added.erase(word);
                else
                    ++word;
            }
        }
        if (!added.isEmpty())
            lost("a changed line has words of no value set", edit.source.trimmed(), written,
                 what + QStringLiteral(" to ") + edit.field->value(*edit.edited) + QStringLiteral(", added: ")
                     + joined(added));
        const SdcRecord* back = again.record(edit.command, edit.row);
        if (!back)
            lost("a changed record does not read back as a record", edit.source.trimmed(), written, what);
        for (const Field& field : fieldsOf(edit.command))
            if (field.applies(*edit.edited) && field.value(*back) != field.value(*edit.edited))
                lost("a changed record reads back with another value", edit.source.trimmed(), written,
                     what + QStringLiteral("; %1: set %2, read back %3")
                                .arg(QLatin1String(field.name), field.value(*edit.edited), field.value(*back)));
    }
}

// Writes the document as the editor saves it. The writer refuses a save
// whose folder it could not sync after the file was put in place, and says
// the file was written: then the file must hold the document.
void save(const SdcDocument& document, const QString& path, const char* what)
{
    QString error;
    if (document.writeFile(path, &error))
        return;
    QFile file(path);
    if (!error.contains(QLatin1String("folder could not be synced")) || !file.open(QIODevice::ReadOnly)
        || file.readAll() != document.toBytes())
        fail(qPrintable(QString::fromLatin1(what) + error));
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
    save(document, saved, "the document was not written: ");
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

    checkWrittenForms(document);
    const std::vector<Edit> edits = editRecords(document);
    if (edits.empty())
        return 0;
    const QStringList edited = rows(document);
    save(document, saved, "the changed document was not written: ");
    SdcDocument changed;
    if (!changed.readFile(saved, &error))
        fail("the changed file does not read");
    if (rows(changed) != edited)
        fail("the changed file reads back otherwise", edited, rows(changed));
    checkEdits(edits, changed);
    return 0;
}
