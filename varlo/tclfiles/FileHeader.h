#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// The kind named in line 8 of the header.
enum HeaderFileType { HEADER_PLACEMENT = 1, HEADER_IP = 2, HEADER_INOUT = 3, HEADER_MACRO = 4 };

// The clock the headers take their date and time from; tests put a fixed
// one in its place.
using FileClock = std::function<QDateTime()>;
FileClock systemFileClock();

// The eleven-line "###" comment block every Varlo Tcl file starts with:
// program version, date and time, file kind (empty for an unknown number)
// and circuit name, each line a newline-ended template of 60 characters.
QString fileHeader(int type, const QString& circuitName, const QDateTime& when);
