#pragma once
// Lines of a text file read as UTF-8, with the damage found on the way, and
// the problems that readers of installation files report with a file and a
// line.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One problem found in a file: where, and why. The readers fill it; the
// program data turns it into a message line in the user's language.
struct FileProblem {
    enum Kind {
        Unreadable,       // `detail`: the system's reason
        NulByte,          // the line holds a NUL byte; `detail`: its key, if any
        NotUtf8,          // the line is not UTF-8 text
        BlockNotClosed,   // `detail`: the block's first line; the file ends inside it
        TclError,         // `detail`: the interpreter's message
        NoCore,           // the configuration defines no core
    };
    QString file;
    int line = 0;         // 1-based; 0 for the file as a whole
    Kind kind = Unreadable;
    QString detail;
};

// The lines of `bytes` decoded as UTF-8, split at "\n" with a "\r" before it
// removed (a last line without a line end counts; a final line end adds no
// empty line). Lines that hold a NUL byte or are not valid UTF-8 are added
// to `*damage` (at most `maxDamage` of them) with `file`.
// A line that holds a NUL byte is left out: it comes back empty, whether
// it is recorded or not, so no reader ever takes a value from it; its
// record's `detail` names its key (nulLineKey).
QStringList splitTextLines(const QByteArray& bytes, const QString& file, QList<FileProblem>* damage,
                           int maxDamage = 20);

// The key of a "key = value" line that holds NUL bytes, for the reader's
// message: the text before the first "=" outside a "#" comment, blanks
// simplified, each NUL shown as U+2400 (␀); empty when the line has no key
// or one longer than a key can be (64 characters).
QString nulLineKey(const QByteArray& line);
