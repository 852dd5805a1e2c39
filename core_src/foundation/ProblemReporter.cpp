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
    QString line = problem.title.isEmpty() ? problem.text : problem.title + QStringLiteral(": ") + problem.text;
    if (!problem.details.isEmpty())
        line += QLatin1Char('\n') + problem.details.trimmed();
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    return problem.defaultButton;
}
