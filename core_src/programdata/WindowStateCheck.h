#pragma once

#include <QByteArray>

// Whether `state` reads as a main window's saved state of `version` in the
// form Qt 5 writes it (QMainWindow::saveState): the version mark and
// version, then sections of tool-bar lines, dock areas and floating tab
// groups, each read to its end, with nothing after the last. The check is
// stricter than Qt's own reading where that trusts the file: a dock area's
// number must name one of the four areas (Qt indexes its array with it),
// orientations, corners and counts must be values Qt writes.
bool isMainWindowState(const QByteArray& state, int version);
