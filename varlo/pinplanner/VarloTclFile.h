#pragma once

#include <QDateTime>
#include <QString>

// The Tcl files Varlo writes: the "###" header block, and the whole text
// written at once (a temporary file renamed over the target).
namespace varlotclfile {

enum HeaderFileType { PlacementFile = 1, IpFile = 2, InoutFile = 3, MacroFile = 4 };

// The eleven header lines, each template padded to 60 characters before
// its value is filled in.
QString header(int fileType, const QString& circuitName, const QDateTime& when = QDateTime::currentDateTime());

// Writes `text` (UTF-8) to `path` atomically; false (and the old file kept)
// when it cannot be written.
bool writeAtomically(const QString& path, const QString& text);

} // namespace varlotclfile
