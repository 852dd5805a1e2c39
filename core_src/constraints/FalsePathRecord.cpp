/*
 * Reads and writes set_false_path, where every part is optional. Each of the three points is a
 * pair of fields, the path and its edge, which SdcPathPoint fills and writes for the base words
 * from, through and to. The neutral texts "setup/hold" and "rise/fall" stand for an option that
 * was not given and never reach the line.
 */
#include "constraints/FalsePathRecord.h"

#include "constraints/SdcArguments.h"
#include "constraints/SdcPathPoint.h"

namespace {
const QStringList setupHold = {QStringLiteral("-setup"), QStringLiteral("-hold")};
const QStringList riseFallOptions = {QStringLiteral("-rise"), QStringLiteral("-fall")};
} // namespace

QString FalsePathRecord::compose() const
{
    QString line = QStringLiteral("set_false_path");
    if (setuphold != QLatin1String("setup/hold"))
        line += QLatin1Char(' ') + setuphold;
    if (riseFall != QLatin1String("rise/fall"))
        line += QLatin1Char(' ') + riseFall;
    line += SdcPathPoint::written(QStringLiteral("from"), fromPath, transit1);
    line += SdcPathPoint::written(QStringLiteral("through"), throughPath, transit2);
    line += SdcPathPoint::written(QStringLiteral("to"), toPath, transit3);
    if (resetPathCheck)
        line += QStringLiteral(" -reset_path");
    return line;
}

const SdcSyntax& FalsePathRecord::syntax() const
{
    // Built once, on the first call, and shared by all records.
    static const SdcSyntax s = [] {
        SdcSyntax syntax;
        syntax.flags = setupHold + riseFallOptions + QStringList{QStringLiteral("-reset_path")};
        for (const QString& base : {QStringLiteral("from"), QStringLiteral("through"), QStringLiteral("to")}) {
            // The options are added one by one to the flat list of value options, but as one group
            // to the exclusive list, so a line can give a single form of each point. The
            // positional count stays 0, so a stray plain word is refused.
            syntax.valueOptions += SdcPathPoint::options(base);
            syntax.exclusive.append(SdcPathPoint::options(base));
        }
        syntax.exclusive.append(setupHold);
        syntax.exclusive.append(riseFallOptions);
        return syntax;
    }();
    return s;
}

// Has nothing to refuse itself: unknown, clashing and positional words already fail when the line
// is split by syntax().
bool FalsePathRecord::read(const SdcArguments& args)
{
    SdcPathPoint::read(args, QStringLiteral("from"), &fromPath, &transit1);
    SdcPathPoint::read(args, QStringLiteral("through"), &throughPath, &transit2);
    SdcPathPoint::read(args, QStringLiteral("to"), &toPath, &transit3);
    setuphold = args.choice(setupHold, QStringLiteral("setup/hold"));
    riseFall = args.choice(riseFallOptions, QStringLiteral("rise/fall"));
    resetPathCheck = args.flags.contains(QStringLiteral("-reset_path"));
    return true;
}
