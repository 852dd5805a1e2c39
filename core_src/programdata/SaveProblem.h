#pragma once

#include "foundation/ProblemReporter.h"

#include <QString>

class Locale;

// What a failed save of a file (AtomicFileWriter::save: its reason and
// whether the file holds the new content) reports, with the path and the
// reason: a warning that the file was saved when it was written but its
// folder could not be synced; else an error that it could not be saved.
Problem saveProblem(const Locale& texts, const QString& path, const QString& reason, bool written);
