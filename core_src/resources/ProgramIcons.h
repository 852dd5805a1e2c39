#pragma once

#include <QPixmap>
#include <QString>
#include <QVector>

// The fixed set of icons that every window takes its menu, tool-bar, tree
// and window icons from. A plain record: a new one holds null images only.
// The members and their image names are listed in ProgramIcons.def.
#define PROGRAM_ICON(member, image) QPixmap member;
struct ProgramIcons {
#include "resources/ProgramIcons.def"
};
#undef PROGRAM_ICON

// One member of ProgramIcons with the base name of its image.
struct ProgramIconFile {
    QPixmap ProgramIcons::*member;
    const char* image;
};

// Every member in declared order.
const QVector<ProgramIconFile>& programIconFiles();

// A new icon set (owned by the caller) with each member loaded as PNG from
// "<iconsDir>/<image>.png". A missing or undecodable image leaves its member
// null; the result is never null.
ProgramIcons* loadProgramIcons(const QString& iconsDir);
