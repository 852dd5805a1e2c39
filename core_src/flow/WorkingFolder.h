#pragma once

#include <QString>

// The synthesis tool's working folder inside the project folder: emptied
// before every run, made when missing. Nothing is ever deleted unless the
// folder lies strictly inside the project folder, also after resolving
// links.
namespace WorkingFolder {

enum Result {
    Ready,      // `folder` exists and is empty
    Refused,    // not strictly inside the project folder; nothing touched
    NotCreated  // could not be made; the run uses the project folder
};

// `workingDir` relative to `projectDir` ("synth_out"); the resolved folder
// goes to `folder`.
Result prepare(const QString& projectDir, const QString& workingDir, QString* folder);

// Whether `path` lies strictly inside `root` (lexically, and after
// resolving the links of its existing part).
bool isStrictlyInside(const QString& path, const QString& root);

} // namespace WorkingFolder
