/*
 * Fills an icon record from a folder of images by walking one table of member pointers, generated
 * from ProgramIcons.def.
 */
#include "resources/ProgramIcons.h"

const QVector<ProgramIconFile>& programIconFiles()
{
#define PROGRAM_ICON(member, image) {&ProgramIcons::member, image},
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QVector<ProgramIconFile> files = {
#include "resources/ProgramIcons.def"
    };
#undef PROGRAM_ICON
    return files;
}

ProgramIcons* loadProgramIcons(const QString& iconsDir)
{
    const QString prefix = iconsDir + "/";
    auto* icons = new ProgramIcons;
    for (const ProgramIconFile& f : programIconFiles())
        icons->*f.member = QPixmap(prefix + f.image + ".png", "PNG",
                                   Qt::DiffuseAlphaDither | Qt::PreferDither);
    return icons;
}
