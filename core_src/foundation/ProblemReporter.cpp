/*
 * Turns the light markup of a message box into plain sentences and prints them to standard error.
 * The reporter converts only the problem's text; title and details go out without that step. No
 * input is awaited: the default answer is returned at once.
 */
#include "foundation/ProblemReporter.h"

#include <QRegularExpression>

#include <cstdio>

QString terminalText(QString boxText)
{
    boxText.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
    // One match takes a whole run of breaks with the blanks around it, so the separator is chosen
    // once per run: "a<br>b" becomes "a; b", and "a<br><br>b", with two breaks in its match,
    // becomes "a. b".
    static const QRegularExpression breaks(QStringLiteral("\\s*(?:<br\\s*/?>\\s*)+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression oneBreak(QStringLiteral("<br"), QRegularExpression::CaseInsensitiveOption);
    QString plain;
    int from = 0;
    QRegularExpressionMatchIterator found = breaks.globalMatch(boxText);
    while (found.hasNext()) {
        const QRegularExpressionMatch match = found.next();
        plain += boxText.midRef(from, match.capturedStart() - from);
        // Moved on before the separator is chosen, so a break at either end is dropped even when
        // the loop continues early.
        from = match.capturedEnd();
        // Nothing to part at either end.
        if (plain.isEmpty() || from >= boxText.size())
            continue;
        // A sentence goes on after "; ", a new one starts after ". ".
        if (QStringLiteral(".:;!?,").contains(plain.back()))
            plain += QLatin1Char(' ');
        else if (match.captured().count(oneBreak) > 1 || boxText.at(from).isUpper())
            plain += QStringLiteral(". ");
        else
            plain += QStringLiteral("; ");
    }
    plain += boxText.midRef(from);
    plain.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // The ampersand comes last: "&amp;lt;" must end as the literal "&lt;", not be unescaped twice
    // into "<".
    return plain.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

int StderrReporter::report(const Problem& problem)
{
    // The box's text in plain words; the details are plain already.
    const QString text = terminalText(problem.text);
    QString line = problem.title.isEmpty() ? text : problem.title + QStringLiteral(": ") + text;
    if (!problem.details.isEmpty())
        line += QLatin1Char('\n') + problem.details.trimmed();
    // The text is passed as an argument, so a percent sign in it is not read as a format.
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    return problem.defaultButton;
}
