#pragma once

#include "hdl/HdlParam.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

// The positions of the entries of a parameter list by name. The list is only
// appended to (the index starts again from the start when it shrank).
class ParameterIndex
{
public:
    explicit ParameterIndex(const QList<HdlParam>& params)
        : params(params)
    {
    }
    ParameterIndex(const ParameterIndex&) = delete;
    ParameterIndex& operator=(const ParameterIndex&) = delete;

    // The first position of `name`, or -1.
    int first(const QString& name) const;
    bool contains(const QString& name) const { return first(name) >= 0; }

    // Replaces in `text`, for each entry in order, every whole identifier of
    // its name by its value (HdlText::replaceIdentifier, the entries one
    // after another), and returns `text`. Only the entries whose names stand
    // in the text, or in a value put in, are tried: a text pays for the
    // names it holds, not for the length of the list. An entry whose
    // occurrences would make the text longer than
    // HdlText::MaxSubstitutedLength is left out and sets `cut`.
    QString substitute(QString text, bool* cut = nullptr) const;

private:
    void update() const;

    const QList<HdlParam>& params;
    // The first and the last position of each name; each position's
    // earlier one of the same name (-1 for the first).
    struct Positions {
        int first;
        int last;
    };
    mutable QHash<QString, Positions> byName;
    mutable QVector<int> earlier;
    // Entries of names that are no identifier: tried on every text.
    mutable QVector<int> others;
    mutable int size = 0;
};
