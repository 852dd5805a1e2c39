/*
 * Gives windows usable texts and pictures even when the program data, its locale or its icons are
 * missing.
 */
#include "sharedwindows/ProgramLook.h"

#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "resources/ProgramIcons.h"

const Locale& textsOf(const ProgramData* data)
{
    if (data && data->getLocale())
        return *data->getLocale();
    // Static because a reference to it is returned; it is built once, on the first call that needs
    // it.
    static const Locale english;
    return english;
}

QPixmap pictureOf(const ProgramData* data, QPixmap ProgramIcons::*member)
{
    if (!data || !data->getIcons())
        return QPixmap();
    return data->getIcons()->*member;
}

QIcon iconOf(const ProgramData* data, QPixmap ProgramIcons::*member)
{
    const QPixmap picture = pictureOf(data, member);
    return picture.isNull() ? QIcon() : QIcon(picture);
}
