#pragma once
// The UI texts and pictures of the program data, for windows that may be
// built without one (tests, nested boxes).

#include <QIcon>
#include <QPixmap>

class Locale;
class ProgramData;
struct ProgramIcons;

// The UI texts of `data` (the English set when there are none).
const Locale& textsOf(const ProgramData* data);

// A picture of the program's icon set (an empty one when not loaded).
QPixmap pictureOf(const ProgramData* data, QPixmap ProgramIcons::*member);
QIcon iconOf(const ProgramData* data, QPixmap ProgramIcons::*member);
