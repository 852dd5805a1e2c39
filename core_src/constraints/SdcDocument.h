#pragma once

#include "constraints/SdcClocks.h"
#include "constraints/SdcCommand.h"
#include "constraints/SdcRecord.h"

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <memory>
#include <vector>

// A constraint file as the editors see it. Every line is kept in its place:
// a command of the twelve that a record can hold becomes a record; every
// other line (comments, blank lines, other commands, and commands of the
// twelve that use variables, expressions, unknown options or several lines
// per word) is kept as written. A record is written in its written form
// once it differs from what was read; until then its lines are written back
// byte for byte, as is everything else. A command that runs over several
// lines counts as one entry. The rows of a command are its records and its
// lines kept as written, in file order.
class SdcDocument
{
public:
    // Files larger than this are refused.
    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;

    SdcDocument() = default;
    SdcDocument(const SdcDocument&) = delete;
    SdcDocument& operator=(const SdcDocument&) = delete;
    SdcDocument(SdcDocument&&) = default;
    SdcDocument& operator=(SdcDocument&&) = default;

    // Replaces the content by the file text `bytes`.
    void parse(const QByteArray& bytes);
    enum class Form {
        AsRead,     // records that still read as they did written as read
        Recomposed, // every record in its written form
    };
    // The file text.
    QByteArray toBytes(Form form = Form::AsRead) const;
    // The bytes the entries were read from, in order (records added later
    // contribute nothing): the text parsed, byte for byte.
    QByteArray sourceBytes() const;
    void clear();

    // Reads a regular file of at most maxFileSize bytes (its bytes also go
    // to `bytes` when given). On failure the content stays and `error` gets
    // the reason.
    bool readFile(const QString& path, QString* error, QByteArray* bytes = nullptr);
    // Replaces the file with toBytes() through a temporary file and a
    // rename; on failure the old file stays and `error` gets the reason,
    // unless `*written` (when given) tells that the file holds the new
    // content but its folder could not be synced.
    bool writeFile(const QString& path, QString* error, bool* written = nullptr) const;

    int rowCount(SdcCommand command) const;
    // The record of a row; null for a row kept as written.
    SdcRecord* record(SdcCommand command, int row) const;
    bool isVerbatim(SdcCommand command, int row) const { return !record(command, row); }
    // The record's command line, or the text kept as written (without its
    // final line end).
    QString rowText(SdcCommand command, int row) const;
    // The bytes the row was read from, line ends included; empty for a
    // record added since.
    QByteArray rowSource(SdcCommand command, int row) const;
    // Adds a record after the last row of its command, or, for the first of
    // its command, after the rows of the commands before it in the command
    // order (before those after it when there are none); returns it.
    SdcRecord* append(std::unique_ptr<SdcRecord> record);
    // Removes and destroys a row.
    void remove(SdcCommand command, int row) { removeRows(command, {row}); }
    // Removes and destroys rows of a command (indices before the removal).
    void removeRows(SdcCommand command, const QList<int>& rows);

    // The rows whose text contains `text` (case-sensitive), commands in
    // order, rows in file order.
    QVector<QPair<SdcCommand, int>> search(const QString& text) const;
    // The create_clock lines, records and lines kept as written, in file
    // order; a clock with neither a name nor objects is left out.
    QVector<SdcClock> clocks() const;
    // Their names, each once.
    QStringList clockNames() const;
    // Entries kept as written that belong to none of the twelve commands.
    int otherCount() const;

private:
    struct Entry {
        QByteArray raw;     // the lines as read, line ends included
        QByteArray lineEnd; // the line end written after a record
        SdcCommand kind = SdcCommand::None;
        std::unique_ptr<SdcRecord> record;
        QString readForm;   // the record's written form when it was read
    };

    void index() const;
    int entryOf(SdcCommand command, int row) const;
    void addEntry(const QVector<QByteArray>& lines, const QVector<QByteArray>& ends, int first, int last,
                  const QStringList& words, bool regular);

    std::vector<Entry> entries;
    QByteArray lineEnding = "\n";
    bool byteOrderMark = false;
    mutable std::array<QVector<int>, sdcCommandCount> rows;
    mutable bool indexed = false;
};
