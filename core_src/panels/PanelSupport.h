#pragma once
// Small look-ups the panels share.

#include <QList>
#include <QPair>
#include <QString>

#include <mutex>

class QTreeWidgetItem;

class ProgramData;
class ProjectData;
class HdlSubDirectory;
class SubDirectory;
struct ProgramIcons;

// The program's icons, or an empty set when none were loaded.
const ProgramIcons& panelIcons(const ProgramData* programData);

// The name of the folder's kind ("hdl", "synth", ...); empty without one.
QString folderKindName(const SubDirectory* dir);

// Whether `path` is one of the cell-library Tcl files of the project's core.
bool isCoreLibraryFile(const ProjectData* project, const QString& path);

// Holds the open project's lock through its session (nothing without one).
std::unique_lock<std::recursive_mutex> lockProject(const ProgramData* programData);

// The open project's "hdl" folder; null without one.
HdlSubDirectory* hdlFolderOf(const ProgramData* programData);

// Text and expanded flag of items, in the order given.
using ExpandedStates = QList<QPair<QString, bool>>;
ExpandedStates expandedStates(const QList<QTreeWidgetItem*>& items);
// Gives each item the state of the first unused saved pair with its text.
void restoreExpandedStates(const QList<QTreeWidgetItem*>& items, ExpandedStates states);
