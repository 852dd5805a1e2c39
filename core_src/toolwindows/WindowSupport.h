#pragma once
// Small helpers shared by the tool and settings windows.

#include <QIcon>
#include <QPixmap>
#include <QPoint>

class Locale;
class ProgramData;
class QWidget;
struct ProgramIcons;

// The UI texts of `data` (the English set when there are none).
const Locale& textsOf(const ProgramData* data);

// A picture of the program's icon set (an empty one when not loaded).
QPixmap pictureOf(const ProgramData* data, QPixmap ProgramIcons::*member);
QIcon iconOf(const ProgramData* data, QPixmap ProgramIcons::*member);

// Moves `window` to the centre of the screen that holds `point` (of an empty
// rectangle at the origin when no screen holds it).
void centreOnScreenAt(QWidget* window, const QPoint& point);

// The centre of `widget`'s geometry, halves truncated toward zero.
QPoint centreOf(const QWidget* widget);

// Closes the window that holds a settings page (page -> stack -> window).
void closeHoldingWindow(QWidget* page);
