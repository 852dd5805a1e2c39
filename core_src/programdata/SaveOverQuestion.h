#pragma once

#include "foundation/ProblemReporter.h"
#include "foundation/RegularFile.h"

#include <QString>

class Locale;

// A save over a file that changed on disk since this program last read or
// wrote it (DiskCopy) asks first. The answers, in the order of the
// question's buttons.
enum class SaveOverAnswer { SaveOver = 0, Reload = 1, Cancel = 2 };

// The question: `text` with its %1 the path, and the buttons Save over it,
// Reload and Cancel; Cancel, which loses nothing, is the default. Without
// texts the English set is used.
Problem saveOverQuestion(const Locale* texts, const QString& text, const QString& path);

// Before writing `path`: SaveOver when the disk still holds what `copy`
// noted, when nothing was noted, or when the file is gone (writing it anew
// loses nothing); else the reporter's answer to saveOverQuestion.
SaveOverAnswer askBeforeSaveOver(ProblemReporter& reporter, const Locale* texts, const DiskCopy& copy,
                                 const QString& path, const QString& text);
