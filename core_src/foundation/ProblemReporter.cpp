#include "foundation/ProblemReporter.h"

#include <cstdio>

QString terminalText(QString boxText)
{
    boxText.replace(QStringLiteral("<br>"), QStringLiteral(" "));
    boxText.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
    boxText.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return boxText.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

int StderrReporter::report(const Problem& problem)
{
    // The box's text in plain words; the details are plain already.
    const QString text = terminalText(problem.text);
    QString line = problem.title.isEmpty() ? text : problem.title + QStringLiteral(": ") + text;
    if (!problem.details.isEmpty())
        line += QLatin1Char('\n') + problem.details.trimmed();
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    return problem.defaultButton;
}
