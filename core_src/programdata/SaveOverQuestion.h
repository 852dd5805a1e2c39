#pragma once

#include "foundation/ProblemReporter.h"
#include "foundation/RegularFile.h"

#include <QList>
#include <QString>

class Locale;

// A save over a file that changed on disk since this program last read or
// wrote it (DiskCopy) asks first. The answers; a question offers them in
// this order.
enum class SaveOverAnswer { SaveOver = 0, Reload = 1, Cancel = 2 };

inline QList<SaveOverAnswer> allSaveOverAnswers()
{
    return {SaveOverAnswer::SaveOver, SaveOverAnswer::Reload, SaveOverAnswer::Cancel};
}

// The question: `text` with its %1 the path, and a button for each of
// `answers` (Save over it, Reload, Cancel). Enter gives `defaultAnswer`;
// Escape and closing the box give Cancel, which loses nothing. Without
// texts the English set is used.
Problem saveOverQuestion(const Locale* texts, const QString& text, const QString& path,
                         const QList<SaveOverAnswer>& answers = allSaveOverAnswers(),
                         SaveOverAnswer defaultAnswer = SaveOverAnswer::Cancel);

// Asks saveOverQuestion through `reporter`; Cancel for an answer that is
// none of `answers`.
SaveOverAnswer askSaveOver(ProblemReporter& reporter, const Locale* texts, const QString& text, const QString& path,
                           const QList<SaveOverAnswer>& answers = allSaveOverAnswers(),
                           SaveOverAnswer defaultAnswer = SaveOverAnswer::Cancel);

// Before writing `path`: SaveOver when the disk still holds what `copy`
// noted, when nothing was noted, or when the file is gone (writing it anew
// loses nothing); else the reporter's answer to saveOverQuestion.
SaveOverAnswer askBeforeSaveOver(ProblemReporter& reporter, const Locale* texts, const DiskCopy& copy,
                                 const QString& path, const QString& text);
