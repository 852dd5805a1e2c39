/*
 * Finds the candidate files a test bench depends on and puts a file after the files it uses. Unit
 * names are first indexed per language from the project's records, under the session lock, along
 * with links between files taken from each unit's children. A depth-first walk then starts at the
 * test bench and, for a file it reaches, joins these links with the unit names found in the file's
 * text. Names are found by a small lexer and a sliding window of tokens, so a name is judged by
 * its neighbours and no full parse is needed.
 */
#include "simulation/TestBenchUses.h"

#include "foundation/HdlText.h"
#include "foundation/RegularFile.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "project/ProjectData.h"
#include "project/ProjectSession.h"

#include <QHash>
#include <QSet>

#include <mutex>

namespace {

// Larger sources are not read for their uses.
constexpr qint64 maxSourceBytes = 32 << 20;

// `word` separates names from marks. Only words are looked up among the units, so a number or a
// Verilog directive cannot match one.
struct Token {
    QString text;
    bool word = false;
};

// Without an end mark the result is the text size, so an unclosed comment runs to the end of the
// text.
int skipPast(const QString& text, int from, const QString& end)
{
    const int at = text.indexOf(end, from);
    return at < 0 ? text.size() : at + end.size();
}

// Hands the words and marks of `text` to `out` one by one, comments and
// strings left out, a number as the mark "0"; VHDL words in lower case. A
// Verilog directive ("`define") is one mark, an escaped name one word.
template <class Out>
void tokenize(const QString& text, bool vhdl, Out out)
{
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        if (c.isSpace()) {
            ++i;
        } else if ((!vhdl && c == QLatin1Char('/') && next == QLatin1Char('/'))
                   || (vhdl && c == QLatin1Char('-') && next == QLatin1Char('-'))) {
            i = skipPast(text, i + 2, QStringLiteral("\n"));
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            i = skipPast(text, i + 2, QStringLiteral("*/"));
        } else if (c == QLatin1Char('"')) {
            ++i;
            // A string also stops at the line end, so a missing quote does not swallow the lines
            // below. In Verilog a backslash takes the next character with it: "a\"b" is one
            // string. That step may pass the end of the text, which is why the loops test `i < n`.
            while (i < n && text.at(i) != QLatin1Char('"') && text.at(i) != QLatin1Char('\n'))
                i += !vhdl && text.at(i) == QLatin1Char('\\') ? 2 : 1;
            ++i;
        } else if (c.isDigit()) {
            // The base belongs to the number: 8'hFF and 16#FF# are taken whole, and hFF or FF is
            // not mistaken for a name.
            while (i < n && (text.at(i).isLetterOrNumber() || text.at(i) == QLatin1Char('_')
                             || text.at(i) == QLatin1Char(vhdl ? '#' : '\'')))
                ++i;
            out(Token{QStringLiteral("0"), false});
        } else if (c == QLatin1Char('\\')) {
            // Verilog: up to white space; VHDL: up to the closing backslash.
            const int start = ++i;
            while (i < n && (vhdl ? text.at(i) != QLatin1Char('\\') : !text.at(i).isSpace()))
                ++i;
            // The text goes out without its backslash, so Verilog's \top gives top. In VHDL it is
            // a mark and is not looked up.
            out(Token{text.mid(start, i - start), !vhdl});
            i += vhdl ? 1 : 0;
        } else if (c.isLetter() || c == QLatin1Char('_') || (!vhdl && c == QLatin1Char('`'))) {
            // The first character is taken untested, since the backtick of a directive need not be
            // an identifier character.
            const int start = i++;
            while (i < n && HdlText::isIdentifierChar(text.at(i)))
                ++i;
            const QString word = text.mid(start, i - start);
            out(Token{vhdl ? word.toLower() : word, c != QLatin1Char('`')});
        } else if (c == QLatin1Char(':') && next == QLatin1Char(':')) {
            // One mark, because usedNames looks a single token ahead for "::" and takes ":" before
            // a name as a label.
            out(Token{QStringLiteral("::"), false});
            i += 2;
        } else {
            out(Token{QString(c), false});
            ++i;
        }
    }
}

// Words that define the name behind them. Without them "module fifo #(...)" would count as an
// instance of fifo, as "#" follows the name.
const QSet<QString>& verilogDeclarations()
{
    static const QSet<QString> words = {
        QStringLiteral("module"),  QStringLiteral("macromodule"), QStringLiteral("interface"),
        QStringLiteral("package"), QStringLiteral("program"),     QStringLiteral("primitive"),
        QStringLiteral("class"),   QStringLiteral("function"),    QStringLiteral("task"),
    };
    return words;
}

} // namespace

namespace TestBenchUses {

// Gives each name once, in order of first use. In "alu u1 (a);" with alu among the units, alu is
// judged when u1 arrives and is used because a word follows it; u1 is dropped because it names no
// unit.
QStringList usedNames(const QString& text, bool vhdl, const QSet<QString>& units)
{
    // The rules look three tokens back and one ahead: a token is judged when
    // the one after it arrives, in a window of the last five.
    QStringList names;
    QList<Token> window;
    auto judge = [&](int i) {
        const Token& token = window.at(i);
        if (!token.word || !units.contains(token.text))
            return;
        // A position outside the window reads as empty text, so the start and end of the text need
        // no case of their own.
        auto at = [&window](int k) { return k >= 0 && k < window.size() ? window.at(k).text : QString(); };
        const QString prev = at(i - 1);
        const QString next = at(i + 1);
        bool used = false;
        if (vhdl) {
            // "entity work.x", "use work.p.all", "component x", "u : x port
            // map", and the entity of an architecture ("architecture a of x").
            const QString before = at(i - 3);
            // In "use lib.p.all" p has ".", lib and "use" before it, so it counts. In "q <= r.p"
            // the token three back is "=", so the field p does not.
            used = (prev == QLatin1String(".") && i >= 2 && window.at(i - 2).word
                    && (at(i - 2) == QLatin1String("work") || before == QLatin1String("entity")
                        || before == QLatin1String("use") || before == QLatin1String("configuration")
                        || before == QLatin1String(",")))
                   || prev == QLatin1String("component")
                   || (prev == QLatin1String("of")
                       && (before == QLatin1String("architecture") || before == QLatin1String("configuration")))
                   || (prev == QLatin1String(":")
                       && (next == QLatin1String("port") || next == QLatin1String("generic")));
        } else {
            // "x #(...) u (...)", "x u (...)", "p::item"; not a declaration.
            const bool declared = verilogDeclarations().contains(prev) || prev == QLatin1String(":")
                                  || prev == QLatin1String(".");
            used = !declared
                   && ((i + 1 < window.size() && window.at(i + 1).word) || next == QLatin1String("#")
                       || next == QLatin1String("::"));
        }
        if (used && !names.contains(token.text))
            names << token.text;
    };
    tokenize(text, vhdl, [&](Token token) {
        window << std::move(token);
        // In a full window the judged token is at index 3, with index 0 three back and index 4 one
        // ahead. A smaller window would break the VHDL rules.
        if (window.size() > 5)
            window.removeFirst();
        if (window.size() >= 2)
            judge(window.size() - 2);
    });
    // The last token has no follower to trigger its judging, so an empty one stands in.
    if (!window.isEmpty()) {
        window << Token{};
        judge(window.size() - 2);
    }
    return names;
}

// The test bench itself is not part of the result. Without a project or a test bench path the
// result is empty.
QStringList neededFiles(ProgramData* data, const QString& testBench, const QStringList& candidates)
{
    ProjectData* project = ProjectData::of(data);
    if (!project || testBench.isEmpty())
        return {};
    const QSet<QString> allowed(candidates.cbegin(), candidates.cend());
    // Unit names (VHDL in lower case) to their files among the candidates;
    // a file to the files of its units' children in the hierarchy.
    QHash<QString, QStringList> verilogUnits;
    QHash<QString, QStringList> vhdlUnits;
    QHash<QString, QStringList> links;
    QSet<QString> vhdlFiles;
    {
        // Held only while records are read. The walk below works on copied names and paths, so no
        // file is read under the lock.
        std::unique_lock<std::recursive_mutex> lock;
        if (ProjectSession* session = ProjectSession::of(data))
            lock = session->lock();
        // Null records, files outside the candidates and repeats are dropped.
        auto filesOf = [&allowed](const HdlConstruction* unit) {
            QList<HDLFileData*> records{unit->definitionFileData, unit->descriptionFileData,
                                        unit->configurationFileData};
            records << unit->definingRecords();
            QStringList out;
            for (const HDLFileData* record : records)
                if (record && allowed.contains(record->absoluteFilePath) && !out.contains(record->absoluteFilePath))
                    out << record->absoluteFilePath;
            return out;
        };
        // The test bench may stand outside the candidates. Its language is noted here, or a VHDL
        // bench would be scanned by the Verilog rules.
        if (const HDLFileData* bench = project->getHDLFileDataByAbsoluteFilepath(testBench))
            if (bench->type == VHDL)
                vhdlFiles << testBench;
        for (const QString& path : candidates) {
            const HDLFileData* record = project->getHDLFileDataByAbsoluteFilepath(path);
            if (!record)
                continue;
            const bool vhdl = record->type == VHDL;
            if (vhdl)
                vhdlFiles << path;
            // Names in a text are matched within its own language only; a use across languages is
            // found through the child links.
            QHash<QString, QStringList>& units = vhdl ? vhdlUnits : verilogUnits;
            for (const HdlConstruction* unit : record->getModuleDatas()) {
                const QString key = vhdl ? unit->name.toLower() : unit->name;
                // A Verilog module defined twice is taken once; a VHDL
                // entity's architecture may stand in a file of its own.
                if (key.isEmpty() || (!vhdl && units.contains(key)))
                    continue;
                const QStringList files = filesOf(unit);
                QStringList& known = units[key];
                for (const QString& file : files)
                    if (!known.contains(file))
                        known << file;
                // Links may repeat or lead back to the same file; the walk's `seen` set absorbs
                // both.
                for (const HdlConstruction* child : unit->children)
                    for (const QString& file : files)
                        links[file] << filesOf(child);
            }
        }
    }

    QSet<QString> verilogNames;
    for (auto it = verilogUnits.cbegin(); it != verilogUnits.cend(); ++it)
        verilogNames.insert(it.key());
    QSet<QString> vhdlNames;
    for (auto it = vhdlUnits.cbegin(); it != vhdlUnits.cend(); ++it)
        vhdlNames.insert(it.key());
    auto usesOf = [&](const QString& path) {
        QStringList out = links.value(path);
        QByteArray bytes;
        QString reason;
        // A file that cannot be read still counts with its hierarchy links.
        if (!readRegularFile(path, maxSourceBytes, &bytes, &reason))
            return out;
        // Only the text before the first zero byte is scanned.
        const int nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        const bool vhdl = vhdlFiles.contains(path);
        for (const QString& name : usedNames(QString::fromUtf8(bytes), vhdl, vhdl ? vhdlNames : verilogNames))
            out << (vhdl ? vhdlUnits : verilogUnits).value(name);
        return out;
    };

    // Depth first from the test bench; a file follows the files it uses.
    struct Frame {
        QString path;
        QStringList uses;
        // Index of the use to visit when the walk comes back to this file.
        int next = 0;
    };
    QStringList order;
    QSet<QString> seen{testBench};
    // If the bench uses a and b, and a uses b, the walk goes bench, a, b. Then b is finished first
    // and a second, giving b, a.
    QList<Frame> stack{{testBench, usesOf(testBench), 0}};
    while (!stack.isEmpty()) {
        Frame& top = stack.last();
        if (top.next < top.uses.size()) {
            const QString file = top.uses.at(top.next++);
            if (seen.contains(file))
                continue;
            // Marked on entry, not on leaving, so files that use each other end the walk. In such
            // a cycle one file must stand before a file it uses.
            seen.insert(file);
            const QStringList uses = usesOf(file);
            // Appending may move the frames, so `top` must not be used after this.
            stack.append(Frame{file, uses, 0});
        } else {
            // The bottom frame is the test bench, which is left out.
            if (stack.size() > 1)
                order << top.path;
            stack.removeLast();
        }
    }
    return order;
}

} // namespace TestBenchUses
