#pragma once
// Free helpers without any widget: paths and files, command-line splitting,
// numbers and enumeration texts.

#include "foundation/Enums.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// ---- Paths and files ------------------------------------------------------

// `path` made absolute against the folder `additionalPath`. Empty stays
// empty; a relative path is resolved and cleaned; an absolute path comes back
// cleaned when it exists, unchanged otherwise.
QString absolutePath(QString path, QString additionalPath);

// The executable `path` names, or empty. A path with a slash or backslash is
// taken as a location; a bare name is looked up in the folders of PATH.
// The ".exe" suffix is tried on Windows only.
QString checkExecPath(QString path);
// The first of up to three candidates that names an executable; empty
// candidates are skipped.
QString checkExecPath(QString sourcePath, QString alternativePath, QString alternativePath2);

// The folder `path` names, or empty. A bare name is looked for among the
// sub-folders of the PATH folders.
QString checkDirPath(QString path);

// Runs of slashes/backslashes become one "/", one trailing "/" is dropped.
QString beautifyPath(const QString& path);

// The entries of `dir` (sorted by name, ignoring case). With `recursively`,
// every sub-folder is replaced by its files, recursively.
QStringList getFiles(QDir dir, bool recursively);

// 0 readable, 1 empty name, 2 nothing there, 3 there but not readable (a
// FIFO, device or folder counts as not readable; none is opened).
int isFileAccessible(QString file);

// Whether `path` (relative ones taken from `root`) lies strictly inside the
// folder `root`: lexically, and with the links of its longest existing part
// resolved.
bool pathIsStrictlyInside(const QString& path, const QString& root);

// Whether `a` and `b` name one file or folder: the same target, links
// resolved, when both exist; else the same cleaned absolute path.
bool sameLocation(const QString& a, const QString& b);
// The key that tells files apart: what `path` leads to, links resolved,
// when something is there; else the cleaned absolute path. Two names of one
// file (a link, "..", another spelling) give one key.
QString fileIdentity(const QString& path);

// For the files of `files` that cannot be read, "name:\npath\n\n" each,
// in order; empty when all can be read.
QString unreadableFilesDetails(const QStringList& files);

// ---- Strings --------------------------------------------------------------

// The arguments of a command-line text. A double quote opens a quoted
// argument up to the next quote (quotes kept unless `forUser`); an unclosed
// quote runs to the end. Empty arguments are dropped.
QStringList splitCallString(const QString& str, bool forUser);

// `text` in double quotes, with a backslash before a backslash or a quote
// and "\n", "\r" for line breaks.
QString quotedText(const QString& text);
// The text that quotedText wrote from the double quote at `text[at]` on,
// unescaped; `*end` is the position after its closing quote, or -1 when it
// has none (then the text runs to the end).
QString unquotedText(const QString& text, int at, int* end);

bool stringIsNumber(QString str);
bool charIsWord(const QChar& c);

// A sized literal such as 8'hFF as base-2 digits ("11111111", bitsCount 8).
// Any width is converted. Digits that do not belong to the base give "0".
// Text that is no sized literal comes back unchanged, bitsCount untouched.
QString pinValueToIntStr(QString val, int& bitsCount);

// The whole matches of `rx` in `source`, in order.
QStringList splitAndKeepDelimiters(QString source, QRegularExpression rx, bool removeEmpty);

// ---- Enumeration texts ----------------------------------------------------

QString FlowToString(FlowType flow);
FlowType FlowFromString(const QString& flow);
QString cellTypeToString(CellType type);
QString portTypeToString(PortType ioType);
QString toolTypeToString(ToolType type);
QString pocessErrorEnumToString(QProcess::ProcessError value);
