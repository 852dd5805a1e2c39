#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class ClockRecord;

// The clocks of a constraint file as the editors offer and draw them.

// A clock of the file: a create_clock line, read into a record or kept as
// written (then its period or edges may be no numbers).
struct SdcClock {
    // The "-name" word, else (as SDC names such a clock) its first source
    // object as a Tcl word ("clk", "{clk[0]}"); empty when it has neither.
    QString name;
    // The names of its source objects.
    QStringList objects;
    double rise = 0;
    double fall = 0;
    double period = 0;
    // Period and edges are numbers.
    bool known = false;

    static SdcClock of(const ClockRecord& record);
    // Of the words of a line kept as written (command word first).
    static SdcClock ofWords(const QStringList& words);
};

// The names an object word stands for: "[get_ports {a b}]" gives a and b,
// "[get_pins u1/q]" u1/q, "{a b}" a and b, "clk" clk. Empty for a query of
// another kind ("[all_inputs]") and for items with substitutions.
// `clockQuery` tells whether the word is a "get_clocks" query.
QStringList sdcObjectNames(const QString& word, bool* clockQuery = nullptr);

// The value Tcl gives a word without substitutions: braces or quotes
// around it removed.
QString sdcWordValue(const QString& word);

// The clock a generated clock derives from: the clock its master clock
// names, else the clock its source names, else the first clock among whose
// objects the source's first object is; -1 when none.
int sdcSourceClock(const QVector<SdcClock>& clocks, const QString& source, const QString& masterClock);
