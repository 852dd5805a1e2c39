#pragma once

#include "foundation/Enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The comment banner for the top of a new source file: seven lines, each with
// its line feed; none for UnknownFileType.
QStringList headerBannerLines(FileType syntax, const QDateTime& now);

// The skeleton of a new module or entity named `entityName` ("Top" when
// empty); empty for Tcl and UnknownFileType.
QString codeTemplateText(FileType syntax, const QString& entityName);
