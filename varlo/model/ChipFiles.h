#pragma once

#include <QString>

// The files of a chip opened from disk, formed from the path of one of them:
// the file name's words between dots (empty ones dropped) without the last
// two make the base, which takes ".index.tcl", ".place.tcl" or ".ext.tcl".
// The folder is kept as it is.
struct ChipFiles {
    explicit ChipFiles(const QString& path);

    QString base;
    QString index;
    QString place;
    QString ext;
};
