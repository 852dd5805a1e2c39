/*
 * Puts a question before a save that would replace a changed file. askBeforeSaveOver compares the
 * disk with the noted copy; on a change it calls askSaveOver, which has saveOverQuestion build the
 * question and turns the reporter's button index back into an answer.
 */
#include "programdata/SaveOverQuestion.h"

#include "locale/Locale.h"

Problem saveOverQuestion(const Locale* texts, const QString& text, const QString& path,
                         const QList<SaveOverAnswer>& answers, SaveOverAnswer defaultAnswer)
{
    const Locale english;
    const Locale& t = texts ? *texts : english;
    Problem question;
    question.severity = Problem::Question;
    question.title = t.messages.Question;
    question.text = text.arg(path.toHtmlEscaped());
    // One button per answer, in the same order: askSaveOver uses the button's index to look up the
    // answer.
    for (SaveOverAnswer answer : answers) {
        switch (answer) {
        case SaveOverAnswer::SaveOver: question.buttons << t.buttons.SaveOverIt; break;
        case SaveOverAnswer::Reload: question.buttons << t.buttons.Reload; break;
        case SaveOverAnswer::Cancel: question.buttons << t.buttons.Cancel; break;
        }
    }
    // indexOf gives -1 for a default that is not offered; the first button then takes its place.
    question.defaultButton = qMax(0, answers.indexOf(defaultAnswer));
    question.escapeButton = answers.indexOf(SaveOverAnswer::Cancel);
    return question;
}

SaveOverAnswer askSaveOver(ProblemReporter& reporter, const Locale* texts, const QString& text, const QString& path,
                           const QList<SaveOverAnswer>& answers, SaveOverAnswer defaultAnswer)
{
    const int answer = reporter.report(saveOverQuestion(texts, text, path, answers, defaultAnswer));
    return answer >= 0 && answer < answers.size() ? answers.at(answer) : SaveOverAnswer::Cancel;
}

SaveOverAnswer askBeforeSaveOver(ProblemReporter& reporter, const Locale* texts, const DiskCopy& copy,
                                 const QString& path, const QString& text)
{
    if (copy.compare(path) != DiskCopy::State::Changed)
        return SaveOverAnswer::SaveOver;
    return askSaveOver(reporter, texts, text, path);
}
