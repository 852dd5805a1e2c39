#pragma once

#include <QList>

class HDLFileData;
class HdlConstruction;

// The top-module candidates among the units of `files`: the units that no
// other module or entity body names, in file order. The search stops after a
// file that leaves fewer than two candidates.
QList<HdlConstruction*> findTopModuleCandidates(const QList<HDLFileData*>& files);
