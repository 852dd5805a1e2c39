#pragma once
// A recovery copy: the unsaved work of one document window, kept on disk so
// that a crash, a kill or a hang loses no more than the last seconds of it.
// The copy names the program and the process that wrote it (filesafety's
// owner record), the document (its real path, or an unnamed document's
// title and project, and whatever else the program needs to find it
// again), the file content it was based on (a digest), when the work last
// changed, and the work itself, as the window serialises it (an editor's
// text, a placement's Tcl).
//
// The file is a text header of "key value" lines (values percent-encoded),
// then the content, whose length the header's last line gives:
//     terrant-recovery 1
//     program terrant
//     owner <the owner record>
//     kind editor
//     path /home/u/p/src/top.v
//     title
//     project /home/u/p/demo.zkprj
//     base sha1:<40 hex digits>
//     changed <ms since the epoch, UTC>
//     field <key> <value>          (any number, keys [a-z0-9_.-])
//     content <bytes>
//     <the content>
// A reader refuses anything else: no header, a header past its bound, a
// line it cannot read, a key twice, a missing key, an owner that is no
// owner record, a content cut or longer than the header says.

#include "filesafety/ProcessOwner.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace recovery {

struct RecoveryCopy {
    QString program;               // "terrant", "varlo"
    filesafety::ProcessOwner owner; // the process that wrote it
    QString kind;                  // what window holds the work ("editor", "sdc", ...)
    QString path;                  // the document's file, links followed; empty when none
    QString title;                 // an unnamed document's title
    QString project;               // the project file it belongs to; empty for none
    // The file content the work was based on: "sha1:<hex>" (baseOf); empty
    // when the document had no file; unknownBase when it cannot be told.
    QByteArray base;
    qint64 changed = 0;            // last change, ms since the epoch (UTC)
    QMap<QString, QString> fields; // more of the document's identity, the program's own
    QByteArray content;
};

// The bounds a reader holds a copy to.
constexpr int maxHeaderBytes = 64 * 1024;
constexpr qint64 maxContentBytes = qint64(1) << 30;
constexpr int maxFields = 64;

// The base of a document whose file content cannot be digested (too large
// to keep a digest of).
extern const char* const unknownBase;
// The base of a document read from `bytes`.
QByteArray baseOf(const QByteArray& bytes);
// The base given a SHA-1 digest (raw bytes, as DiskCopy keeps it); the
// unknown base for an empty digest.
QByteArray baseOfDigest(const QByteArray& sha1);
// Whether `bytes` is the content `base` was taken of; false for an empty
// or unknown base.
bool baseMatches(const QByteArray& base, const QByteArray& bytes);

// Whether `key` may name a field.
bool validFieldKey(const QString& key);

QByteArray encodeCopy(const RecoveryCopy& copy);

struct CopyHeader {
    RecoveryCopy copy;        // everything but the content
    int headerBytes = 0;      // the header's length, its last line end included
    qint64 contentBytes = 0;  // the content's length the header gives
};
// Reads the header at the start of `bytes` (at most maxHeaderBytes are
// looked at); false with `*reason` when it is none.
bool decodeHeader(const QByteArray& bytes, CopyHeader* header, QString* reason);
// Reads a whole copy; false with `*reason` when `bytes` is none (also a
// content cut or longer than its header says).
bool decodeCopy(const QByteArray& bytes, RecoveryCopy* copy, QString* reason);

} // namespace recovery
