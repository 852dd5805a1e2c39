#pragma once
// Helpers that show a window or paint: the unreadable-files warning, opening
// a folder in the file browser, reading a picture or an icon and two style
// helpers.

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// When any of `files` is unreadable, shows one warning dialog listing them
// (modal, no parent) and returns 1; otherwise shows nothing and returns 0.
int checkFilesAccessible(QStringList files, QString errorHeader, QString errorMessage,
                         QString button0, QString buttonDetails);

// Opens an existing folder in the system file browser.
void OpenDirectory(QString dir);

// ---- Style ----------------------------------------------------------------

// The picture in the file `path` (read as every file is, RegularFile.h; a
// Qt resource too), converted with `flags`; null when it cannot be read.
QPixmap pictureFromFile(const QString& path, Qt::ImageConversionFlags flags = Qt::AutoColor);
// The icon in the file `path`, read as pictureFromFile reads: every size an
// icon file holds (.ico), an SVG file (".svg", ".svgz") drawn at any size
// where Qt's SVG icon engine is installed; null when it cannot be read.
QIcon iconFromFile(const QString& path);
// The centred square of `pic` cut to a circle, `size` logical pixels wide.
QPixmap roundPixmap(const QPixmap& pic, int size);
// Style-sheet font declaration, e.g. `font:  normal 10pt "Courier"`.
QString fontToQss(QFont f);
