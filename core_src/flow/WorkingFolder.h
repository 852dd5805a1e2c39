#pragma once

#include <QString>
#include <QStringList>

class MadeFiles;

// The synthesis tool's working folder inside the project folder, made when
// missing. Before every run it loses what the flow made there, as the
// project's record of made files tells (`MadeFiles`), and nothing else: a
// working folder that also holds the user's files (one set to "src") keeps
// them. Nothing is ever deleted unless the folder lies strictly inside the
// project folder, also after resolving links.
namespace WorkingFolder {

enum Result {
    Ready,      // `folder` exists, without what the flow made there
    Refused,    // not strictly inside the project folder; nothing touched
    NotCreated  // could not be made; the run uses the project folder
};

// `workingDir` relative to `projectDir` ("synth_out"); the resolved folder
// goes to `folder`. `made` is the project's record (read): the entries it
// holds in the folder go when unchanged since they were made, except the
// project's own files (`keep`), and leave the record; folders made here are
// noted in it. The caller saves the record.
Result prepare(const QString& projectDir, const QString& workingDir, QString* folder, MadeFiles& made,
               const QStringList& keep = QStringList());

// Whether `path` lies strictly inside `root` (lexically, and after
// resolving the links of its existing part).
bool isStrictlyInside(const QString& path, const QString& root);

} // namespace WorkingFolder
