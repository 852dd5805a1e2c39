/*
 * Turns the outcome of a failed save into a warning or an error for the reporter.
 */
#include "programdata/SaveProblem.h"

#include "locale/Locale.h"

Problem saveProblem(const Locale& texts, const QString& path, const QString& reason, bool written)
{
    const LocaleMessages& m = texts.messages;
    Problem problem;
    problem.severity = written ? Problem::Warning : Problem::Critical;
    problem.title = written ? m.Warning : m.Error;
    // Both arguments go in at once, so a "%2" in the path is not replaced by the reason.
    problem.text = (written ? m.FileSavedWithWarning12 : m.FileCannotBeSaved12)
                       .arg(path.toHtmlEscaped(), reason.toHtmlEscaped());
    problem.buttons = QStringList{texts.buttons.Ok};
    return problem;
}
