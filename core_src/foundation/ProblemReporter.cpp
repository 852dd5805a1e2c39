#include "foundation/ProblemReporter.h"

#include <cstdio>

int StderrReporter::report(const Problem& problem)
{
    QString line = problem.title.isEmpty() ? problem.text : problem.title + QStringLiteral(": ") + problem.text;
    if (!problem.details.isEmpty())
        line += QLatin1Char('\n') + problem.details.trimmed();
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    return problem.defaultButton;
}
