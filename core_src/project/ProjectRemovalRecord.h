#pragma once
// What a project lists outside its own folder, as the program last opened
// or saved it: one small file per project in the user's folder beside the
// history ("project-listings/<hash of the project file's path>"), so that
// Remove project keeps what a project of the history lists while that
// project cannot be read (a drive that is not connected). What a project
// lists inside its own folder is not kept: while the project cannot be
// read, neither can that folder. A project listing nothing outside its
// folder has no record.

#include <QString>
#include <QStringList>

class ProgramData;

namespace ProjectRemovalRecord {

// The records' folder of the user of `data`; empty without one.
QString folderOf(const ProgramData* data);

// Notes the files of `listed` (absolute paths) that lie outside the folder
// of `projectFile`; writes only when that changed, removes the record when
// there are none. Nothing without a folder. False with `*reason`.
bool note(const QString& folder, const QString& projectFile, const QStringList& listed,
          QString* reason = nullptr);
// The files of the record of `projectFile`; false when it has none or the
// record cannot be read.
bool read(const QString& folder, const QString& projectFile, QStringList* files);
// Drops the record of `projectFile` (the project is gone).
void forget(const QString& folder, const QString& projectFile);
// The path of the record of `projectFile` in `folder`.
QString recordPath(const QString& folder, const QString& projectFile);

} // namespace ProjectRemovalRecord
