#include "programdata/SaveOverQuestion.h"

#include "locale/Locale.h"

Problem saveOverQuestion(const Locale* texts, const QString& text, const QString& path)
{
    const Locale english;
    const Locale& t = texts ? *texts : english;
    Problem question;
    question.severity = Problem::Question;
    question.title = t.messages.Question;
    question.text = text.arg(path.toHtmlEscaped());
    question.buttons = QStringList{t.buttons.SaveOverIt, t.buttons.Reload, t.buttons.Cancel};
    question.defaultButton = int(SaveOverAnswer::Cancel);
    return question;
}

SaveOverAnswer askBeforeSaveOver(ProblemReporter& reporter, const Locale* texts, const DiskCopy& copy,
                                 const QString& path, const QString& text)
{
    if (copy.compare(path) != DiskCopy::State::Changed)
        return SaveOverAnswer::SaveOver;
    const int answer = reporter.report(saveOverQuestion(texts, text, path));
    return answer == 0 || answer == 1 ? SaveOverAnswer(answer) : SaveOverAnswer::Cancel;
}
