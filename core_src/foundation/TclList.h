#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Tcl lists with Tcl's own rules (braces, quotes, backslashes), for the
// words of the Tcl files the programs read and write.

// The elements of `text`; false (and `elements` untouched) when `text` is no
// well-formed list.
bool splitTclList(const QString& text, QStringList* elements);
// The elements of `text`; a text that is no well-formed list is split at
// white space (or at `separators`) instead, empty parts dropped.
QStringList tclListElements(const QString& text);
QStringList tclListElements(const QString& text, const QRegularExpression& separators);
// The words as one Tcl list: each an element exactly as given.
QString mergeTclList(const QStringList& words);
