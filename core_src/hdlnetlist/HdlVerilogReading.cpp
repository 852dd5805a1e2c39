// HdlCircuitReader: Verilog modules, ports, parameters and library cells.
#include "hdlnetlist/HdlCircuitReader.h"

#include "hdl/MacroBlock.h"
#include "hdl/ModulePort.h"
#include "hdlnetlist/NetlistModule.h"
#include "hdlnetlist/NetlistText.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

using NetlistText::closingWord;
using NetlistText::isNameWord;
using NetlistText::plainName;

namespace {

// Verilog lets "macromodule" open a module just as "module" does.
bool isModuleWord(const QString& word)
{
    return word == QLatin1String("module") || word == QLatin1String("macromodule");
}

// Index of the ")" that closes the "(" at `open`, or -1; escaped names and
// strings are passed over whole.
int closingParen(const QString& text, int open)
{
    // The parenthesis at `open` itself raises the depth to 1, so the one that brings it back to 0
    // is the match: for "(a(b))" and `open` 0 the result is 5.
    int depth = 0;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // An escaped name runs up to the next blank and may itself hold parentheses or quotes,
        // which must not be counted.
        if (c == QLatin1Char('\\')) {
            while (i < text.size() && text.at(i) != QLatin1Char(' '))
                ++i;
        } else if (c == QLatin1Char('"')) {
            ++i;
            while (i < text.size() && text.at(i) != QLatin1Char('"'))
                ++i;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}

// Index of the word closing the "(" word at `open`, or -1.
// Words of an expression joined without blanks, escaped names as plain.
QString joinedSignal(const QStringList& words, int from, int to)
{
    // Takes the words from `from` up to but not including `to`, so the index of a closing
    // parenthesis can be passed as the end.
    QString text;
    for (int i = from; i < to; ++i)
        text += plainName(words.at(i));
    return text;
}

// The declaration tokens of a port or net list: names, "[", the range text
// without blanks, "]", "," and ";".
QStringList declarationTokens(const QString& text)
{
    // The text's own characters: a name beyond ASCII keeps its letters
    // whatever the locale's encoding.
    QStringList tokens;
    QString current;
    bool escaped = false;
    bool inBracket = false;
    // Ends the token being built. Empty ones are dropped, so several blanks or separators in a row
    // leave no empty tokens: "input [7 : 0] a, b ;" gives input, [, 7:0, ], a, a comma, b and ;.
    auto flush = [&]() {
        if (!current.isEmpty())
            tokens << current;
        current.clear();
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            // From here to the next blank, commas, semicolons and brackets are part of the name
            // and separate nothing.
            escaped = true;
            current += c;
        } else if (NetlistText::isBlank(c)) {
            escaped = false;
            // Blanks inside a range are left out without ending the token, which keeps the range
            // text in one piece.
            if (!inBracket)
                flush();
        } else if (escaped) {
            current += c;
        } else if (c == QLatin1Char(',') || c == QLatin1Char(';')) {
            flush();
            tokens << QString(c);
        } else if (c == QLatin1Char('[')) {
            if (!inBracket) {
                flush();
                tokens << QStringLiteral("[");
                inBracket = true;
            }
        } else if (c == QLatin1Char(']')) {
            if (inBracket) {
                flush();
                tokens << QStringLiteral("]");
            }
            inBracket = false;
        } else {
            current += c;
        }
    }
    // A word with neither a blank nor a separator after it is not in the list; callers therefore
    // append " ;" to their text.
    return tokens;
}

// Words that only give a declaration its data type.
bool isTypeWord(const QString& t)
{
    // readVerilogPorts() passes over these words outside a range; "wire" and "reg" can in addition
    // start a declaration without direction there.
    static const QSet<QString> words = {QStringLiteral("wire"),   QStringLiteral("reg"),
                                        QStringLiteral("logic"),  QStringLiteral("signed"),
                                        QStringLiteral("unsigned"), QStringLiteral("var"),
                                        QStringLiteral("tri"),    QStringLiteral("wand"),
                                        QStringLiteral("wor"),    QStringLiteral("tri0"),
                                        QStringLiteral("tri1"),   QStringLiteral("uwire"),
                                        QStringLiteral("bit"),    QStringLiteral("supply0"),
                                        QStringLiteral("supply1")};
    return words.contains(t);
}

} // namespace

// Collects the macros of a source into `defines`, where readVerilogPorts() looks up the names
// after `ifdef and `ifndef. It has to run before the modules that depend on them are read. A
// source that cannot be read adds nothing and is not reported here.
void HdlCircuitReader::readVerilogDefines(const QString& path)
{
    NetlistText::FileText file;
    QString error;
    if (!NetlistText::readFile(path, NetlistText::Language::Verilog, &file, &error))
        return;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& line : NetlistText::verilogLines(file.text)) {
        if (!line.contains(QLatin1String("`define")))
            continue;
        const QStringList words = line.split(blanks);
        // The position is searched for, since a line that starts with blanks splits into an empty
        // first word.
        const int m = words.indexOf(QStringLiteral("`define"));
        // The directive stands last in the line, or only blanks follow it, so there is no name to
        // store.
        if (m < 0 || m + 1 >= words.size() || words.at(m + 1).isEmpty())
            continue;
        HdlParam macro;
        macro.name = words.at(m + 1);
        // Only the first word after the name is kept as the value; a macro without one gets an
        // empty value and still counts as defined.
        macro.value = m + 2 < words.size() ? words.at(m + 2) : QString();
        defines << macro;
    }
}

// Takes only the module names from a source, without ports or bodies. A module is opened at its
// module word and passed to complete() at its endmodule, so one that is never closed stays without
// that call.
void HdlCircuitReader::scanVerilogModules(const QString& path)
{
    // Listed before the reading is tried, so a path that cannot be read is in the list too.
    fileList << path;
    NetlistText::FileText file;
    QString error;
    if (!NetlistText::readFile(path, NetlistText::Language::Verilog, &file, &error))
        return;
    currentPath = path;
    NetlistModule* open = nullptr;
    for (const NetlistText::Statement& statement : NetlistText::verilogStatements(file.text)) {
        QStringList words = NetlistText::verilogWords(statement.text);
        // No semicolon follows endmodule, so the next header can be in the same statement:
        // "endmodule module b (...)". The earlier module is closed first, and the words left over
        // are then searched for a new one.
        if (words.contains(QStringLiteral("endmodule"))) {
            if (open)
                complete(open, path);
            open = nullptr;
            words.removeAll(QStringLiteral("endmodule"));
        }
        for (int i = 0; i < words.size(); ++i) {
            if (!isModuleWord(words.at(i)))
                continue;
            open = nullptr;
            if (i + 1 < words.size() && isNameWord(words.at(i + 1))) {
                open = newModule();
                open->name = plainName(words.at(i + 1));
            } else {
                static const QRegularExpression moduleWord(QStringLiteral("\\b(macro)?module\\b"));
                // The position is -1 if the pattern finds nothing; the bound of 0 then gives the
                // line where the statement starts.
                const int at = std::max(0, int(moduleWord.match(statement.text).capturedStart()));
                log.addError(MessageLog::fill(QStringLiteral("%1:%2: A module statement without a name."),
                                              {path, QString::number(statement.lineAt(at))}));
            }
            break;
        }
    }
}

// Reads modules in full. Each gets an entry in `sources` that stores its statements while header
// and body are read from them; variant() reads the same statements again for other parameter
// values. At endmodule the port order is applied and the module completed.
void HdlCircuitReader::readVerilogFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        NetlistText::FileText file;
        QString error;
        if (!NetlistText::readFile(path, NetlistText::Language::Verilog, &file, &error)) {
            log.addError(error);
            continue;
        }
        currentPath = path;
        const QVector<NetlistText::Statement> statements = NetlistText::verilogStatements(file.text);
        // If either check refuses, the whole source is skipped before any module is made from it.
        if (refusesDamage(path, file, statements)
            || refusesCharacters(path, statements, NetlistText::Language::Verilog))
            continue;
        NetlistModule* current = nullptr;
        int currentLine = 0;
        for (const NetlistText::Statement& statement : statements) {
            QString s = statement.text;
            QStringList words = NetlistText::verilogWords(s);
            if (words.contains(QStringLiteral("endmodule"))) {
                if (current) {
                    // Waits for the end of the module, because a header may list only names whose
                    // directions follow in the body.
                    current->applyPortOrder();
                    complete(current, path);
                    current = nullptr;
                }
                words.removeAll(QStringLiteral("endmodule"));
                // Joined anew without the endmodule, so positions in `s` no longer agree with
                // those in the original statement.
                s = words.join(QLatin1Char(' '));
            }
            bool opens = false;
            for (const QString& word : qAsConst(words))
                opens = opens || isModuleWord(word);
            if (opens) {
                // A new header came before the endmodule of the previous module. Removing its
                // entry from `sources` also means that no copies can be read from it.
                if (current) {
                    log.addError(MessageLog::fill(QStringLiteral("%1:%2: Module '%3' has no endmodule; it is not read."),
                                                  {path, QString::number(currentLine), current->name}));
                    sources.remove(current);
                }
                current = newModule();
                static const QRegularExpression moduleWord(QStringLiteral("\\b(macro)?module\\b"));
                // Searched in the original text, as lineAt() needs a position there and `s` may
                // have been joined anew.
                currentLine = statement.lineAt(std::max(0, int(moduleWord.match(statement.text).capturedStart())));
                // The entry must exist before the header is read: readParameterList() looks it up
                // to note which parameters an instance may set.
                ModuleSource& source = sources[current];
                source.language = NetlistText::Language::Verilog;
                // The header has to be the first statement stored, since variant() takes the first
                // one for the header and the rest for the body.
                source.statements << SourceStatement{{s, currentLine, {}}, path, false};
                if (!readVerilogHeader(s, currentLine, current)) {
                    sources.remove(current);
                    // With no current module, the body of a refused header is passed over up to
                    // the next module word.
                    current = nullptr;
                }
                continue;
            }
            // Text between modules, or the body of a module whose header was refused.
            if (!current)
                continue;
            // Stored with the endmodule already taken out, in the form that the reading below also
            // gets.
            sources[current].statements << SourceStatement{{s, statement.line, statement.breaks}, path, false};
            readVerilogBody(s, words, current, nullptr);
        }
        // The source ended inside a module; it is treated like one interrupted by a new header.
        if (current) {
            log.addError(MessageLog::fill(QStringLiteral("%1:%2: Module '%3' has no endmodule; it is not read."),
                                          {path, QString::number(currentLine), current->name}));
            sources.remove(current);
        }
    }
}

// Handles one statement of a module body: parameters first, then port or net declarations, and
// anything else as a possible library cell, provided there is a library. It serves both the first
// reading, with null `overrides`, and the copies made by variant().
void HdlCircuitReader::readVerilogBody(const QString& s, const QStringList& words, NetlistModule* module,
                                       const Overrides* overrides)
{
    if (words.contains(QStringLiteral("parameter")) || words.contains(QStringLiteral("localparam")))
        readParameterList(s, module, overrides);
    static const QStringList declarations = {QStringLiteral("input"), QStringLiteral("output"),
                                             QStringLiteral("inout"), QStringLiteral("wire"),
                                             QStringLiteral("reg")};
    bool declares = false;
    for (const QString& word : declarations)
        declares = declares || words.contains(word);
    // The separator added here makes readVerilogPorts() store the last name as well, as it stores
    // a name only when it meets one.
    if (declares)
        readVerilogPorts(s + QStringLiteral(" ;"), module);
    else if (!library.isEmpty())
        makeVerilogCell(words, module);
}

// Reads the module's name, the optional "#(...)" parameter list and the optional port list, moving
// `pos` through the text. The parameters come before the ports because port ranges may use them.
// On false an error has been logged, and the module may be partly filled.
bool HdlCircuitReader::readVerilogHeader(const QString& s, int line, NetlistModule* module,
                                         const Overrides* overrides)
{
    const QStringList words = NetlistText::verilogWords(s);
    int i = 0;
    while (i < words.size() && !isModuleWord(words.at(i)))
        ++i;
    if (i + 1 >= words.size() || !isNameWord(words.at(i + 1))) {
        log.addError(MessageLog::fill(QStringLiteral("%1:%2: A module statement without a name."),
                                      {currentPath, QString::number(line)}));
        return false;
    }
    module->name = plainName(words.at(i + 1));
    // Always returns false, so that a caller can log and leave in one statement.
    auto malformed = [&](const QString& what) {
        log.addError(MessageLog::fill(QStringLiteral("%1:%2: Module '%3': %4"),
                                      {currentPath, QString::number(line), module->name, what}));
        return false;
    };

    // Position right after the name in the text.
    int pos = s.indexOf(words.at(i));
    // The search for the name starts behind the module word; from the beginning, a module called
    // "mod" would be found inside "module" itself.
    pos = s.indexOf(words.at(i + 1), pos + words.at(i).size()) + words.at(i + 1).size();
    auto skipBlanks = [&]() {
        while (pos < s.size() && s.at(pos) == QLatin1Char(' '))
            ++pos;
    };
    skipBlanks();
    if (pos < s.size() && s.at(pos) == QLatin1Char('#')) {
        ++pos;
        skipBlanks();
        if (pos >= s.size() || s.at(pos) != QLatin1Char('('))
            return malformed(QStringLiteral("The parameter list of the header cannot be read."));
        const int close = closingParen(s, pos);
        if (close < 0)
            return malformed(QStringLiteral("The parameter list of the header is not closed."));
        // Passes on the text between the parentheses only; readParameterList() supplies the
        // closing separator itself.
        readParameterList(s.mid(pos + 1, close - pos - 1), module, overrides);
        pos = close + 1;
        skipBlanks();
    }
    if (pos < s.size() && s.at(pos) == QLatin1Char('(')) {
        const int close = closingParen(s, pos);
        if (close < 0)
            return malformed(QStringLiteral("The port list of the header is not closed."));
        const QString inner = s.mid(pos + 1, close - pos - 1);
        const QStringList innerWords = NetlistText::verilogWords(inner);
        // A direction word means the ports are declared in the header. Without one the list holds
        // names only, and the declarations are expected in the body.
        if (innerWords.contains(QStringLiteral("input")) || innerWords.contains(QStringLiteral("output"))
            || innerWords.contains(QStringLiteral("inout"))) {
            readVerilogPorts(inner + QStringLiteral(" ;"), module);
        } else if (!inner.trimmed().isEmpty()) {
            // Names at the top level of the list, in header order.
            QString name;
            // A comma inside parentheses, braces or brackets does not end an entry, so "{b,c}"
            // stays one name in the order.
            int depth = 0;
            for (const QString& word : innerWords) {
                if (word == QLatin1String("(") || word == QLatin1String("{") || word == QLatin1String("["))
                    ++depth;
                else if (word == QLatin1String(")") || word == QLatin1String("}") || word == QLatin1String("]"))
                    --depth;
                if (word == QLatin1String(",") && depth == 0) {
                    module->portOrder << name;
                    name.clear();
                } else {
                    name += plainName(word);
                }
            }
            // The last entry has no comma behind it and is added here.
            module->portOrder << name;
        }
        pos = close + 1;
        skipBlanks();
    }
    // The list just read ended earlier than the header suggests, so its contents cannot be relied
    // on.
    if (pos < s.size() && s.at(pos) == QLatin1Char(')'))
        return malformed(QStringLiteral("The header holds a ')' that closes nothing."));
    return true;
}

// With no overrides the parameters keep the values written in the text.
void HdlCircuitReader::readVerilogParameters(const QString& text, NetlistModule* module)
{
    readParameterList(text, module, nullptr);
}

// Splits the text into tokens and runs them through a small state machine: keyword, optional type
// and range, name, "=", value. A comma or semicolon outside parentheses and braces ends the
// parameter and adds it to the module. The values in `overrides` replace those of parameters, but
// not of localparams.
void HdlCircuitReader::readParameterList(const QString& text, NetlistModule* module, const Overrides* overrides)
{
    // Tokens: "#", ",", ";", "=" on their own, blanks separate; a range in
    // brackets is one token.
    QStringList tokens;
    QString current;
    int brackets = 0;
    // The added semicolon ends the last parameter, as the list of a header has no separator there.
    for (const QChar c : text + QLatin1Char(';')) {
        if (c == QLatin1Char('['))
            ++brackets;
        else if (c == QLatin1Char(']'))
            brackets = std::max(0, brackets - 1);
        // The count has already dropped when the closing bracket arrives, so it is tested for by
        // itself; this way "[7 : 0]" becomes the one token "[7:0]".
        if (brackets > 0 || c == QLatin1Char(']')) {
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
                current += c;
        } else if (c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('=')) {
            if (!current.isEmpty())
                tokens << current;
            current.clear();
            tokens << QString(c);
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (!current.isEmpty())
                tokens << current;
            current.clear();
        } else {
            current += c;
        }
    }
    static const QSet<QString> typeWords = {QStringLiteral("integer"), QStringLiteral("signed"),
                                            QStringLiteral("real"),    QStringLiteral("realtime"),
                                            QStringLiteral("unsigned"), QStringLiteral("logic"),
                                            QStringLiteral("bit"),     QStringLiteral("int")};
    // Only the module as written lists the names an instance may set.
    ModuleSource* source = sources.contains(module) ? &sources[module] : nullptr;
    // Value waits for the first token after "=", and MoreValue adds the following ones until a
    // separator ends the value.
    enum State { Start, AfterKeyword, AfterType, AfterName, Value, MoreValue };
    State state = Start;
    HdlParam param;
    QString range;
    bool local = false;
    int depth = 0;
    for (const QString& t : qAsConst(tokens)) {
        // A comma at a greater depth belongs to the value: "{a,b}" arrives as three tokens and is
        // put together again.
        if (state == MoreValue && (t == QLatin1String(",") || t == QLatin1String(";")) && depth <= 0) {
            // Names are replaced by the parameters added so far, so a value can build on earlier
            // ones: with N as 4, "N*2" is stored as 8.
            param.value = keptValue(withParameters(param.value, module), true);
            param.busRange = withParameters(range, module);
            // A localparam can neither be set by an instance nor appear among the settable names,
            // whose order also serves assignments by position.
            if (!local) {
                if (source)
                    source->settable << param.name;
                if (overrides)
                    for (const HdlParam& given : *overrides)
                        if (given.name == param.name)
                            param.value = given.value;
            }
            // Added with the given value already in place, so later parameters are computed from
            // it: if an instance sets N to 6, "N*2" gives 12.
            module->params << param;
            param = HdlParam();
            // `local` and `range` are left as they are: in "parameter [3:0] A=1, B=2" the second
            // name has no keyword of its own and takes over both.
            state = Start;
            depth = 0;
            continue;
        }
        if (state == MoreValue) {
            // Parentheses and braces are counted per token, since several of them can be in one.
            depth += t.count(QLatin1Char('(')) + t.count(QLatin1Char('{')) - t.count(QLatin1Char(')'))
                     - t.count(QLatin1Char('}'));
            // Tokens are joined without blanks, so "a + b" is kept as "a+b".
            param.value += t;
            continue;
        }
        if (state == Value) {
            depth = t.count(QLatin1Char('(')) + t.count(QLatin1Char('{')) - t.count(QLatin1Char(')'))
                    - t.count(QLatin1Char('}'));
            param.value = t.trimmed();
            state = MoreValue;
            continue;
        }
        if (typeWords.contains(t)) {
            state = AfterType;
        } else if (state == Start && (t == QLatin1String("parameter") || t == QLatin1String("localparam"))) {
            // A keyword starts a new declaration, and only here is the range of the previous one
            // dropped.
            param = HdlParam();
            range.clear();
            local = t == QLatin1String("localparam");
            state = AfterKeyword;
        } else if (t == QLatin1String("=") && state != Start) {
            // Without a declaration under way an equals sign means nothing and is not taken for
            // the start of a value.
            state = Value;
        } else if (state == Start || state == AfterKeyword || state == AfterType) {
            if (t.startsWith(QLatin1Char('['))) {
                // The parameter's range: "[7:0]" is kept as "7:0".
                range = t.mid(1, t.size() - 2);
                continue;
            }
            // Separators left between declarations are not names.
            if (t == QLatin1String(",") || t == QLatin1String(";") || t == QLatin1String("#"))
                continue;
            param.name = plainName(t.trimmed());
            state = AfterName;
        }
    }
}

// Reads port and net declarations token by token. `p` gathers one name with its range and is
// stored at each comma or semicolon, so the text must end in one. Direction and leading range
// carry over to the following names: in "input [3:0] a, b, output c" both a and b are four-bit
// inputs, while c is a single-bit output.
void HdlCircuitReader::readVerilogPorts(const QString& text, NetlistModule* module)
{
    enum Mode { Normal, AfterDirection, IfdefTest, IfndefTest };
    ModulePort p;
    p.role = DATA_ROLE;
    // Names declared without a direction are nets; endDeclarator() puts them into the module's
    // wires.
    PortType direction = NONE_PORT;
    // The range in front of the first name, kept for the other names of the same declaration.
    QString sharedStart, sharedEnd;
    bool hasRange = false;
    bool inRange = false;
    QString rangeText;
    bool skipping = false;
    int skipDepth = 0;
    Mode mode = Normal;
    // `depth` counts the open conditionals, `activeDepth` only those opened in live text. While
    // text is live the two are equal; inside a branch that is switched off, nested conditionals
    // raise `depth` alone, and the difference tells their `else and `endif from those that matter.
    int depth = 0, activeDepth = 0;
    bool active = true;

    // Forgets the range of the previous declaration, both in `p` and in the shared copy.
    auto clearPort = [&]() {
        p.isBus = false;
        p.startIndexVector.clear();
        p.endIndexVector.clear();
        sharedStart.clear();
        sharedEnd.clear();
        hasRange = false;
    };
    auto endDeclarator = [&]() {
        // A separator without a name before it, such as the added one after a finished
        // declaration, stores nothing.
        if (!p.name.isEmpty()) {
            // The module gets a copy of its own, as `p` is used again for the next name.
            auto* record = module->ownPort(new ModulePort(p));
            switch (p.type) {
            case INPUT_PORT:
                addBits(module, record, &module->inputs);
                module->ports << record;
                break;
            case OUTPUT_PORT:
                addBits(module, record, &module->outputs);
                module->ports << record;
                break;
            case INOUT_PORT:
                addBits(module, record, &module->inouts);
                module->ports << record;
                break;
            default:
                module->wires << record;
                break;
            }
        }
        // The next name starts with the shared range and the direction; array bounds written after
        // the previous name are not taken over.
        p = ModulePort();
        if (hasRange) {
            p.startIndexVector = sharedStart;
            p.endIndexVector = sharedEnd;
            p.isBus = true;
        }
        p.role = DATA_ROLE;
        p.type = direction;
        mode = Normal;
    };
    auto applyRange = [&]() {
        const QStringList parts = rangeText.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        // Anything but two bounds is ignored, and the port keeps the range it had.
        if (parts.size() != 2)
            return;
        const QString left = evaluableBound(withParameters(parts.at(0), module));
        const QString right = evaluableBound(withParameters(parts.at(1), module));
        p.isBus = true;
        // Right bound first, as the core's parsers keep ranges.
        if (p.name.isEmpty()) {
            // No name yet, so this range also holds for the names that follow. A range behind the
            // name is an array dimension: "reg [7:0] m [0:3]" has the vector bounds 0 and 7, and
            // then 3 and 0 as its first array bounds.
            p.startIndexVector = right;
            p.endIndexVector = left;
            sharedStart = right;
            sharedEnd = left;
            hasRange = true;
        } else if (p.endIndexArr1.isEmpty()) {
            p.startIndexArr1 = right;
            p.endIndexArr1 = left;
        } else {
            p.startIndexArr2 = right;
            p.endIndexArr2 = left;
        }
    };

    for (const QString& t : declarationTokens(text)) {
        const bool separator = t == QLatin1String(";") || t == QLatin1String(",");
        if (skipping) {
            // An initial value ends at a semicolon, or at a comma outside parentheses and braces:
            // in "a = {b, c}, d" the first comma is passed over and the second one ends a.
            if (!separator || (t == QLatin1String(",") && skipDepth > 0)) {
                skipDepth += t.count(QLatin1Char('(')) + t.count(QLatin1Char('{')) - t.count(QLatin1Char(')'))
                             - t.count(QLatin1Char('}'));
                continue;
            }
        }
        if (t == QLatin1String("`ifdef") || t == QLatin1String("`ifndef")) {
            ++depth;
            // In a branch that is switched off the condition is not tested; only the depth is
            // kept, so that the matching `endif can be found.
            if (active) {
                ++activeDepth;
                mode = t == QLatin1String("`ifdef") ? IfdefTest : IfndefTest;
            }
            continue;
        }
        if (t == QLatin1String("`elsif")) {
            // Directives of conditionals nested in a switched-off branch have a greater depth and
            // change nothing.
            if (activeDepth == depth) {
                if (active)
                    active = false;
                else {
                    active = true;
                    mode = IfdefTest;
                }
            }
            continue;
        }
        if (t == QLatin1String("`else")) {
            if (activeDepth == depth)
                active = !active;
            continue;
        }
        if (t == QLatin1String("`endif")) {
            // This closes the conditional that decided about the text. It was opened in live text,
            // so the text after it is live again. Any other `endif closes a nested one in a
            // switched-off branch and only lowers the depth.
            if (activeDepth == depth) {
                depth = std::max(0, depth - 1);
                activeDepth = depth;
                active = true;
            } else {
                depth = std::max(0, depth - 1);
            }
            continue;
        }
        // The token right after the directive is the macro's name. Only its presence in `defines`
        // matters, not its value.
        if (mode == IfdefTest || mode == IfndefTest) {
            bool defined = false;
            for (const HdlParam& macro : qAsConst(defines))
                defined = defined || macro.name == t;
            active = mode == IfdefTest ? defined : !defined;
            mode = Normal;
            continue;
        }
        if (!active)
            continue;
        if (t == QLatin1String("input") || t == QLatin1String("output") || t == QLatin1String("inout")) {
            direction = t == QLatin1String("input") ? INPUT_PORT : t == QLatin1String("output") ? OUTPUT_PORT : INOUT_PORT;
            mode = AfterDirection;
            // The range of the previous declaration must not reach the ports of the new direction.
            clearPort();
            p.type = direction;
            continue;
        }
        if (!inRange && isTypeWord(t)) {
            // Right after a direction these words only name the data type, as in "input wire a",
            // and the direction stays. Elsewhere, with no name or range read yet, they begin a net
            // declaration and the direction is dropped.
            if ((t == QLatin1String("reg") || t == QLatin1String("wire")) && mode != AfterDirection
                && p.name.isEmpty() && !hasRange) {
                direction = NONE_PORT;
                mode = Normal;
                clearPort();
                p.type = direction;
            }
            continue;
        }
        if (separator) {
            // Stores the finished name and also ends the skipping of an initial value, whose
            // separator comes through to here.
            endDeclarator();
            skipping = false;
            skipDepth = 0;
            continue;
        }
        if (t == QLatin1String("[")) {
            inRange = true;
            continue;
        }
        if (t == QLatin1String("=")) {
            // What follows is an initial value, which is not kept; the separator behind it still
            // stores the name.
            skipping = true;
            skipDepth = 0;
            continue;
        }
        if (!inRange) {
            if (t.startsWith(QLatin1Char('=')) || t.contains(QLatin1Char('='))) {
                // "q=0": the name, then an initial value.
                const QString name = t.left(t.indexOf(QLatin1Char('=')));
                // A token such as "=0" has nothing before the sign; the name was read already and
                // must not be overwritten.
                if (!name.isEmpty()) {
                    p.name = plainName(name);
                    p.role = DATA_ROLE;
                    p.type = direction;
                }
                skipping = true;
                skipDepth = 0;
                continue;
            }
            // A later word replaces an earlier one, so of several words before the separator the
            // last is the name.
            p.name = plainName(t);
            p.role = DATA_ROLE;
            p.type = direction;
            continue;
        }
        if (t != QLatin1String("]")) {
            // Held until the closing bracket, where applyRange() decides whether it belongs to the
            // vector or to an array dimension.
            rangeText = t;
            continue;
        }
        applyRange();
        rangeText.clear();
        inRange = false;
    }
}

// Replaces index expressions by their numbers, so that a signal is spelled like the bit port it is
// compared with. Plain numbers and ranges with a colon do not match the pattern and stay as
// written.
QString HdlCircuitReader::constantSelects(const QString& signal, NetlistModule* module)
{
    // p[N-1] with N = 4 is p[3]; a select that does not evaluate stays.
    static const QRegularExpression select(QStringLiteral("\\[([^\\[\\]:]*[^\\[\\]:0-9][^\\[\\]:]*)\\]"));
    QString result = signal;
    int from = 0;
    for (;;) {
        const QRegularExpressionMatch m = select.match(result, from);
        if (!m.hasMatch())
            return result;
        qint64 index = 0;
        QString replacement = m.captured(0);
        if (evaluateConstant(withParameters(m.captured(1), module), &index))
            replacement = QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
        result.replace(m.capturedStart(), m.capturedLength(), replacement);
        // Goes on behind the replacement. A select that could not be evaluated still matches the
        // pattern and would otherwise be found again without end.
        from = m.capturedStart() + replacement.size();
    }
}

// Looks for a library cell followed by an instance name and adds it to the module: macros and IPs
// as blocks, other kinds as IO instances with their pins connected. Returns true after the first
// one made, and false if the statement holds none.
bool HdlCircuitReader::makeVerilogCell(const QStringList& words, NetlistModule* module)
{
    for (int i = 0; i + 1 < words.size(); ++i) {
        const LibraryCell cell = libraryCell(plainName(words.at(i)));
        // Not a cell name; the search goes on, as the cell need not be the first word of the
        // statement.
        if (!cell.data)
            continue;
        int j = i + 1;
        // Steps over the parameter list between cell and instance name. If it is not closed, this
        // word is given up and the next one is tried.
        if (words.at(j) == QLatin1String("#")) {
            const int close = j + 1 < words.size() ? closingWord(words, j + 1) : -1;
            if (close < 0)
                continue;
            j = close + 1;
        }
        // Without a name behind it, the word is not taken for an instantiation.
        if (j >= words.size() || !isNameWord(words.at(j)))
            continue;
        const QString instanceName = plainName(words.at(j));
        InstanceLibData* lib = cell.data;
        // Blocks take only their name, library data and type; their connections are not read.
        if (cell.kind == CellKind::Macro || cell.kind == CellKind::Ip) {
            auto* block = module->ownBlock(new MacroBlock());
            block->name = instanceName;
            block->libData = lib;
            block->cellType = cell.kind == CellKind::Macro ? CELL_MACRO : CELL_IP;
            (cell.kind == CellKind::Macro ? module->macroBlocks : module->ipBlocks) << block;
            return true;
        }
        auto* instance = module->ownInstance(new InstanceData());
        instance->name = instanceName;
        instance->shownName = instanceName;
        instance->setLibData(lib, false);
        instance->typeCanBeChanged = false;
        instance->cellType = CELL_IO;
        instance->bufType = lib->type;
        // Named connections ".PIN(signal)".
        for (int k = j + 1; k + 2 < words.size(); ++k) {
            // A named connection is a dot, the pin and an opening parenthesis in a row.
            // Connections by position do not have this form and leave the pins as they are.
            if (words.at(k) != QLatin1String(".") || words.at(k + 2) != QLatin1String("("))
                continue;
            const QString pinName = plainName(words.at(k + 1));
            const int close = closingWord(words, k + 2);
            // Without the closing parenthesis the rest cannot be split up; the instance stays with
            // the connections made so far.
            if (close < 0)
                break;
            const QString signal = constantSelects(joinedSignal(words, k + 3, close), module);
            // Continues behind the connection, so that dots inside the signal are not taken for
            // further pins.
            k = close;
            for (InoutData* pin : qAsConst(instance->inouts)) {
                // Only external pins of the cell can be connected from the netlist; a pin name the
                // cell does not have is passed over.
                if (pin->pinType != PIN_EXTERNAL || pin->name != pinName)
                    continue;
                pin->wire = signal;
                // If the signal is a single bit of a port of this module, that port is linked to
                // the instance. For other signals the pin just keeps the name of its wire.
                if (ModulePort* port = module->findBitPort(signal))
                    port->instance = instance;
                break;
            }
        }
        return true;
    }
    return false;
}
