#pragma once

#include <QList>
#include <QString>

// One built-in application style sheet.
struct StyleData {
    QString name;       // file name without ".qss", as the user settings store it
    QString filename;   // file name with its extension
    QString fullpath;   // stylesDir + "/" + filename
    QString baseStyle;  // Qt widget style installed under the sheet
};

// New records (owned by the caller) for the "*.qss" files of `stylesDir`,
// sorted by name without regard to case. Empty when the folder is missing
// or unreadable.
QList<StyleData*> loadStyles(const QString& stylesDir);
