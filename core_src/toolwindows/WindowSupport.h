#pragma once
// Small helpers shared by the tool and settings windows.

#include "sharedwindows/ProgramLook.h"

#include <QPoint>

class QWidget;

// Moves `window` to the centre of the screen that holds `point` (of an empty
// rectangle at the origin when no screen holds it).
void centreOnScreenAt(QWidget* window, const QPoint& point);

// The centre of `widget`'s geometry, halves truncated toward zero.
QPoint centreOf(const QWidget* widget);

// Closes the window that holds a settings page (page -> stack -> window).
void closeHoldingWindow(QWidget* page);
