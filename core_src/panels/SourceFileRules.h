#pragma once
// Rules the file operations of the panels share: folder-kind patterns with
// the top-module placeholder, file-dialog filters, the path character rule
// and the file type of a new file.

#include "foundation/Enums.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// `text` with every "$TOP_MODULE$" replaced by `topName`.
QString replaceTopModule(QString text, const QString& topName);

// "(p);;" for a pattern starting with "*", else "p (p);;".
QString filterEntry(const QString& pattern);

// The pattern as an anchored-at-end expression: "*" matches any text, every
// other character stands for itself ("*.v" gives "(.*\.v$)").
QString extensionExpression(const QString& pattern);

// The folder's patterns (placeholders replaced) joined as alternatives; an
// empty list gives an expression that matches every path.
QRegularExpression folderExpression(const QStringList& patterns, const QString& topName);

// The paths that contain a match of `expression`, in order.
QStringList filterPaths(const QStringList& paths, const QRegularExpression& expression);

// Whether every character of `path` is an ASCII letter, a digit or one of
// _ / \ : . - ! @ # $ % & ( ) + = ; [ ].
bool pathCharactersAllowed(const QString& path);

// The file type of a new file by its suffix (case-sensitive).
FileType fileTypeBySuffix(const QString& path);
