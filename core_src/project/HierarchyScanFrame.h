#pragma once
// What the three instance scans share inside HierarchyScan: the frame of one
// file's scan and the words of a statement.

#include "project/HierarchyScan.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

class HdlLibrary;

namespace scanwords {

// `text` with every character case-folded on its own, as a case-insensitive
// comparison of two texts folds them.
QString folded(const QString& text);
// The maximal runs of ASCII letters, digits and "_" in `text`, each once
// (HdlText::forEachWord).
QSet<QString> runs(const QString& text);
// The positions `keys` lists under any of `words`, ascending, each once.
QVector<int> positions(const QHash<QString, QVector<int>>& keys, const QSet<QString>& words,
                       const QVector<int>& always);

} // namespace scanwords

struct HierarchyScan::Frame {
    Kind kind = Kind::Verilog;
    HDLFileData* data = nullptr;
    // The lowest frame whose path this frame's path continues (itself when
    // it starts a path of its own).
    int root = 0;
    // What this frame put on the path.
    QStringList own;
    bool started = false;
    QStringList statements;
    int next = 0;
    // The statement next - 1 goes on here after a definition scan of
    // `definition` for `waiting`.
    Resume resume = Resume::None;
    HdlConstruction* waiting = nullptr;
    QString definition;
    HdlConstruction* current = nullptr;
    // The file's units by name (the first of each), made at its first header.
    QHash<QString, HdlConstruction*> unitsByName;
    bool unitsIndexed = false;
    QList<HdlLibrary*> usedLibrary;
    QString archName;
    QRegularExpression archEnd;
    QList<HDLFileData*> collected;
    QSet<HDLFileData*> collectedSet;
    // The next collected file to scan; -1 while statements are read.
    int descent = -1;
};
