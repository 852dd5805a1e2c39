// Uses of known units in Verilog and SystemVerilog sources.
#include "project/ProjectData.h"

#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "foundation/RegularFile.h"

#include <QFile>
#include <QRegularExpression>

namespace {

QString readUntilNul(const QString& path, bool* ok)
{
    QFile file;
    QString reason;
    *ok = openRegularFile(file, path, &reason, QIODevice::Text);
    if (!*ok)
        return QString();
    QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

QStringList tokens(const QString& statement, bool cutAtColon)
{
    static const QRegularExpression plain(QStringLiteral("(?=[ ,\\(\\)])|(?<=[ ,\\(\\)])"));
    static const QRegularExpression colon(QStringLiteral("(?=[ ,\\(\\):])|(?<=[ ,\\(\\):])"));
    QStringList list = statement.split(cutAtColon ? colon : plain, Qt::SkipEmptyParts);
    list.removeAll(QStringLiteral(" "));
    return list;
}

// Some token but the last equals `key` and its follower passes `next`; an
// equal token whose follower fails does not end the search.
template <typename Pred>
bool tokenFollowedBy(const QStringList& list, const QString& key, Pred next)
{
    for (int i = 0; i + 1 < list.size(); ++i)
        if (list.at(i) == key && next(list.at(i + 1)))
            return true;
    return false;
}

bool holdsWord(const QString& statement, const QString& word)
{
    return statement.contains(word)
           && QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(word)))
                  .match(statement)
                  .hasMatch();
}

bool usesUnit(const QString& statement, const QString& key, const HdlConstruction* unit)
{
    const bool vhdl = unit->definitionFileData && unit->definitionFileData->type == VHDL;
    const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(key)),
                                  vhdl ? QRegularExpression::CaseInsensitiveOption
                                       : QRegularExpression::NoPatternOption);
    const bool named = statement.contains(key) && word.match(statement).hasMatch();
    switch (unit->type) {
    case HdlConstruction::MODULE:
    case HdlConstruction::INTERFACE:
        return named && tokenFollowedBy(tokens(statement, false), key,
                                        [](const QString& t) { return t != QLatin1String("("); });
    case HdlConstruction::FUNCTION:
        return named && tokenFollowedBy(tokens(statement, false), key,
                                        [](const QString& t) { return t == QLatin1String("("); });
    case HdlConstruction::PACKAGE:
        return named && tokenFollowedBy(tokens(statement, true), key,
                                        [](const QString& t) { return t == QLatin1String(":"); });
    case HdlConstruction::DEFINE:
        return statement.contains(QLatin1Char('`') + key);
    case HdlConstruction::LOCAL_PARAM: {
        // A use names the parameter as a word; its declaration does not count.
        const QRegularExpression declaration(
            QStringLiteral("(localparam)\\s+(\\[.*\\])*\\s*\\b%1\\b").arg(QRegularExpression::escape(key)));
        return named && !declaration.match(statement).hasMatch();
    }
    default:
        return false;
    }
}

} // namespace

void ProjectData::linkChild(HdlConstruction* parent, HdlConstruction* unit)
{
    if (!parent->children.contains(unit))
        parent->children.append(unit);
    if (parent->level >= unit->level)
        unit->setLevel(parent->level + 1, {});
}

void ProjectData::parseSystemVerilogForModules(HDLFileData* data, ModulesHash& modulesHashMap, QStringList parsedFiles)
{
    parseVerilogForModules(data, modulesHashMap, parsedFiles);
}

void ProjectData::parseVerilogForModules(HDLFileData* data, ModulesHash& modulesHashMap, QStringList parsedFiles)
{
    if (!data || cancelRebuild)
        return;
    // Each file is scanned once per rebuild: its units' children are linked
    // for every module of the file, and later level raises follow them.
    if (scannedFiles.contains(data->absoluteFilePath))
        return;
    bool ok = false;
    QString text = readUntilNul(data->absoluteFilePath, &ok);
    if (!ok)
        return;
    scannedFiles << data->absoluteFilePath;

    static const QRegularExpression lineComment(QStringLiteral("//[^\\n]*"));
    text.remove(lineComment);
    // Closed block comments go; an unclosed one stays (no backtracking search).
    for (int from = text.indexOf(QLatin1String("/*")); from >= 0; from = text.indexOf(QLatin1String("/*"), from)) {
        const int close = text.indexOf(QLatin1String("*/"), from + 2);
        if (close < 0)
            break;
        text.remove(from, close + 2 - from);
    }
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String(" "));
    const QStringList statements = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);

    static const QRegularExpression endModule(QStringLiteral("\\bendmodule\\b"));
    static const QRegularExpression parens(QStringLiteral("[()]"));
    static const QRegularExpression blanks(QStringLiteral("[\\s]+"));
    const QStringList keys = indexKeys(modulesHashMap);
    HdlConstruction* current = nullptr;
    QList<HDLFileData*> collected;
    for (QString statement : statements) {
        if (holdsWord(statement, QStringLiteral("endmodule")) || holdsWord(statement, QStringLiteral("endmacromodule"))) {
            statement.remove(endModule);
            current = nullptr;
        }
        for (const QString& keyword : {QStringLiteral("module"), QStringLiteral("macromodule")}) {
            if (!holdsWord(statement, keyword))
                continue;
            const QStringList parts = statement.split(parens);
            if (parts.isEmpty())
                continue;
            const QStringList words = parts.first().split(blanks, Qt::SkipEmptyParts);
            const int at = words.indexOf(keyword);
            if (at + 1 >= words.size())
                return;
            for (HdlConstruction* unit : data->modules)
                if (unit->name == words.at(at + 1)) {
                    current = unit;
                    break;
                }
        }
        if (!current || statement.contains(QLatin1String("`define")))
            continue;
        for (const QString& key : keys) {
            HdlConstruction* unit = modulesHashMap.value(key);
            if (!unit || unit == current || !usesUnit(statement, key, unit))
                continue;
            linkChild(current, unit);
            if (unit->descriptionFileData && !collected.contains(unit->descriptionFileData))
                collected << unit->descriptionFileData;
        }
    }

    parsedFiles << data->absoluteFilePath;
    for (HDLFileData* file : collected)
        if (!parsedFiles.contains(file->absoluteFilePath))
            scanFile(file, modulesHashMap, parsedFiles);
}
