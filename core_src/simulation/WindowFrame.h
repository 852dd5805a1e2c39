#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class ProgramData;
class QFrame;
class QPlainTextEdit;
class QWidget;

// Pieces the simulation module's windows share.
namespace WindowFrame {

// A horizontal sunken line between parts of a window.
QFrame* sunkenLine(QWidget* parent);
// Shown over its parent: centred on the parent's frame, the parent disabled
// and the window enabled, so the window acts as a dialog of its own.
void beginQuasiModal(QWidget* window);
// Closed: the parent is enabled again.
void endQuasiModal(QWidget* window);
// Keeps `box` at `maxLength` characters: a longer text is cut, the cursor
// at its end (connected to the box's text changes).
void limitLength(QPlainTextEdit* box, int maxLength);
// The last piece of `path` split at "/" and "\".
QString lastPathPiece(const QString& path);
// The files of `dir` matching `patterns` (absolute paths, name order
// ignoring case); with `parent`, those of its parent folder follow, less the
// techmap and extract files.
QStringList libraryFiles(const QString& dir, const QStringList& patterns, bool parent);
// Output lines (a trailing line feed dropped), each preceded by `prefix`.
QString prefixedLines(QByteArray chunk, const QString& prefix);
// A configured program with a "$" expression evaluated.
QString evaluatedProgram(ProgramData* data, const QString& configured);
// The executable a configured program names: evaluated, then looked up as
// given (on the PATH) and against the configuration folder; empty when
// none is found.
QString foundProgram(ProgramData* data, const QString& configured);

} // namespace WindowFrame
