// Uses of known units in Verilog and SystemVerilog sources.
#include "project/HierarchyScanFrame.h"

#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "foundation/HdlText.h"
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

// The runs between blanks, commas and parentheses (and colons), and each
// comma, parenthesis (colon) as a token of its own.
QStringList tokens(const QString& statement, bool cutAtColon)
{
    QStringList list;
    int start = 0;
    const int n = statement.size();
    for (int i = 0; i <= n; ++i) {
        const QChar c = i < n ? statement.at(i) : QLatin1Char(' ');
        if (c != QLatin1Char(' ') && c != QLatin1Char(',') && c != QLatin1Char('(') && c != QLatin1Char(')')
            && (!cutAtColon || c != QLatin1Char(':')))
            continue;
        if (i > start)
            list << statement.mid(start, i - start);
        if (c != QLatin1Char(' '))
            list << QString(c);
        start = i + 1;
    }
    return list;
}

// What follows each token somewhere in a token list: bit 0 a token other
// than "(", bit 1 "(", bit 2 ":".
QHash<QString, int> followers(const QStringList& list)
{
    QHash<QString, int> out;
    for (int i = 0; i + 1 < list.size(); ++i) {
        const QString& next = list.at(i + 1);
        int& bits = out[list.at(i)];
        bits |= next == QLatin1String("(") ? 2 : 1;
        if (next == QLatin1String(":"))
            bits |= 4;
    }
    return out;
}

// `text` without each whole word `keyword` (as removing "\bkeyword\b").
void removeKeyword(QString& text, const QString& keyword)
{
    int at = HdlText::findKeyword(text, keyword, 0);
    if (at < 0)
        return;
    QString kept;
    int copied = 0;
    for (; at >= 0; at = HdlText::findKeyword(text, keyword, copied)) {
        kept += text.midRef(copied, at - copied);
        copied = at + keyword.size();
    }
    kept += text.midRef(copied);
    text = kept;
}

} // namespace

// The token lists of one statement and what follows their tokens, made when
// first asked for.
struct HierarchyScan::Words {
    const QString& statement;
    bool plainSplit = false;
    bool colonSplit = false;
    QHash<QString, int> plain;
    QHash<QString, int> colon;

    explicit Words(const QString& statement)
        : statement(statement)
    {
    }
    int after(const QString& key, bool cutAtColon)
    {
        bool& split = cutAtColon ? colonSplit : plainSplit;
        QHash<QString, int>& list = cutAtColon ? colon : plain;
        if (!split) {
            list = followers(tokens(statement, cutAtColon));
            split = true;
        }
        return list.value(key);
    }
};

bool HierarchyScan::usesUnit(const QString& statement, int key, Words& words)
{
    const HdlConstruction* unit = unitOfKey.at(key);
    const QString& name = keys.at(key);
    if (unit->type == HdlConstruction::DEFINE)
        return statement.contains(QLatin1Char('`') + name);
    if (unit->type != HdlConstruction::MODULE && unit->type != HdlConstruction::INTERFACE
        && unit->type != HdlConstruction::FUNCTION && unit->type != HdlConstruction::PACKAGE
        && unit->type != HdlConstruction::LOCAL_PARAM)
        return false;
    // A plain key is tried only where it stands as a word run of the
    // statement, where its pattern "\bkey\b" (word characters are ASCII)
    // matches.
    if (!plainKey.at(key)) {
        auto pattern = wordPatterns.find(key);
        if (pattern == wordPatterns.end()) {
            const bool vhdl = unit->definitionFileData && unit->definitionFileData->type == VHDL;
            pattern = wordPatterns.insert(key, QRegularExpression(
                                                   QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)),
                                                   vhdl ? QRegularExpression::CaseInsensitiveOption
                                                        : QRegularExpression::NoPatternOption));
        }
        if (!statement.contains(name) || !pattern->match(statement).hasMatch())
            return false;
    }
    switch (unit->type) {
    case HdlConstruction::MODULE:
    case HdlConstruction::INTERFACE:
        return words.after(name, false) & 1;
    case HdlConstruction::FUNCTION:
        return words.after(name, false) & 2;
    case HdlConstruction::PACKAGE:
        return words.after(name, true) & 4;
    case HdlConstruction::LOCAL_PARAM: {
        // A use names the parameter as a word; its declaration does not count.
        const QRegularExpression declaration(
            QStringLiteral("(localparam)\\s+(\\[.*\\])*\\s*\\b%1\\b").arg(QRegularExpression::escape(name)));
        return !declaration.match(statement).hasMatch();
    }
    default:
        return false;
    }
}

bool HierarchyScan::prepareVerilog(Frame& frame)
{
    HDLFileData* data = frame.data;
    if (!data || cancelled())
        return false;
    // Each file is scanned once per rebuild: its units' children are linked
    // for every module of the file, and later level raises follow them.
    if (scanned.contains(data->absoluteFilePath))
        return false;
    bool ok = false;
    QString text = readUntilNul(data->absoluteFilePath, &ok);
    if (!ok)
        return false;
    scanned.insert(data->absoluteFilePath);

    static const QRegularExpression lineComment(QStringLiteral("//[^\\n]*"));
    text.remove(lineComment);
    // Closed block comments go; an unclosed one stays (no backtracking
    // search). One pass: the text after a comment is searched on.
    QString kept;
    int copied = 0;
    for (int from = text.indexOf(QLatin1String("/*")); from >= 0;) {
        const int close = text.indexOf(QLatin1String("*/"), from + 2);
        if (close < 0)
            break;
        kept += text.midRef(copied, from - copied);
        copied = close + 2;
        from = text.indexOf(QLatin1String("/*"), copied);
    }
    if (copied > 0) {
        kept += text.midRef(copied);
        text = kept;
    }
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String(" "));
    frame.statements = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return true;
}

bool HierarchyScan::stepVerilog(Frame& frame, Request* request)
{
    if (!frame.started) {
        frame.started = true;
        if (!prepareVerilog(frame))
            return false;
        for (const QString& statement : qAsConst(frame.statements))
            if (cancelled() || !verilogStatement(frame, statement))
                return false;
        frame.statements.clear();
        addToPath(frame, frame.data->absoluteFilePath);
        frame.descent = 0;
    }
    return nextDescent(frame, request);
}

bool HierarchyScan::verilogStatement(Frame& frame, QString statement)
{
    static const QString endModule = QStringLiteral("endmodule");
    if (HdlText::hasKeyword(statement, endModule) || HdlText::hasKeyword(statement, QStringLiteral("endmacromodule"))) {
        removeKeyword(statement, endModule);
        frame.current = nullptr;
    }
    for (const QString& keyword : {QStringLiteral("module"), QStringLiteral("macromodule")}) {
        if (!HdlText::hasKeyword(statement, keyword))
            continue;
        // The words before the first parenthesis.
        int head = statement.size();
        for (int i = 0; i < head; ++i)
            if (statement.at(i) == QLatin1Char('(') || statement.at(i) == QLatin1Char(')'))
                head = i;
        QStringList words;
        for (int i = 0; i < head;) {
            if (statement.at(i).isSpace()) {
                ++i;
                continue;
            }
            const int start = i;
            while (i < head && !statement.at(i).isSpace())
                ++i;
            words << statement.mid(start, i - start);
        }
        const int at = words.indexOf(keyword);
        if (at + 1 >= words.size())
            return false;
        // The file's first unit of the name, by hash: a file may hold
        // thousands of modules.
        if (!frame.unitsIndexed) {
            frame.unitsIndexed = true;
            for (HdlConstruction* unit : frame.data->modules)
                if (!frame.unitsByName.contains(unit->name))
                    frame.unitsByName.insert(unit->name, unit);
        }
        if (HdlConstruction* unit = frame.unitsByName.value(words.at(at + 1)))
            frame.current = unit;
    }
    if (!frame.current || statement.contains(QLatin1String("`define")))
        return true;

    // The keys the statement can use: its words, the names after its
    // grave accents (a define is found as a prefix), the other keys that
    // stand in it between word boundaries and the rest of the keys that are
    // no plain word; tried in key order.
    const QSet<QString> names = scanwords::runs(statement);
    QSet<QString> defines;
    if (!defineLengths.isEmpty())
        for (int tick = statement.indexOf(QLatin1Char('`')); tick >= 0;
             tick = statement.indexOf(QLatin1Char('`'), tick + 1)) {
            int end = tick + 1;
            while (end < statement.size() && HdlText::isWordChar(statement.at(end)))
                ++end;
            for (int length : qAsConst(defineLengths))
                if (length <= end - tick - 1)
                    defines.insert(statement.mid(tick + 1, length));
        }
    Words words(statement);
    QVector<int> always = otherKeys;
    if (!spanLengths.isEmpty())
        HdlText::forEachBoundedSpan(statement, spanLengths, longestSpan, [&](int start, int end) {
            const auto it = keysBySpan.constFind(statement.mid(start, end - start));
            if (it != keysBySpan.cend())
                always += *it;
        });
    QVector<int> candidates = scanwords::positions(keysByWord, names, always);
    if (!defines.isEmpty())
        candidates = scanwords::positions(keysByDefine, defines, candidates);
    for (int key : qAsConst(candidates)) {
        HdlConstruction* unit = unitOfKey.at(key);
        if (!unit || unit == frame.current || !usesUnit(statement, key, words))
            continue;
        link(frame.current, unit);
        collect(frame, unit->descriptionFileData);
    }
    return true;
}
