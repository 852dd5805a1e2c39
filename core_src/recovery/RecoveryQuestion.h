#pragma once
// The one question at a program's start (and at the opening of the project
// a copy belongs to) that offers back the work recovery copies kept: the
// documents with the time of their last change, each copy whose file
// changed on disk since marked so; Restore, Discard or Later (the default
// Restore, which replaces no file; Escape and closing the box: Later, which
// keeps everything). The model builds it as a Problem, the window shows it
// through the dialog seam.

#include "foundation/ProblemReporter.h"

#include <QList>
#include <QString>

class Locale;

namespace recovery {

struct OfferedCopy {
    QString document;          // how the program names it ("/p/src/top.v", "the style sheet")
    qint64 changed = 0;        // its last change, ms since the epoch
    bool changedOnDisk = false; // its file is not the content the work was based on
    // Said of a copy changed on disk in place of the side-by-side showing,
    // where the program shows it otherwise; empty for that.
    QString changeNote;
};

enum class OfferAnswer { Restore = 0, Discard = 1, Later = 2 };

Problem recoveryQuestion(const Locale& texts, const QList<OfferedCopy>& copies);
// The answer of the question's button `button`.
OfferAnswer offerAnswer(int button);

// When a change was made, as the question shows it (local time).
QString changeTime(qint64 changed);

} // namespace recovery
