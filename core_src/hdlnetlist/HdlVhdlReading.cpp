// HdlCircuitReader: VHDL entities, ports, signals, generics, library cells
// and instantiations.
#include "hdlnetlist/HdlCircuitReader.h"

#include "foundation/HdlText.h"
#include "hdl/MacroBlock.h"
#include "hdl/ModulePort.h"
#include "hdlnetlist/NetlistModule.h"
#include "hdlnetlist/NetlistText.h"
#include "hdlnetlist/NetlistValue.h"
#include "locale/Locale.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "programdata/ProgramData.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// VHDL's reserved words may be written in any mix of case, so keyword tests go through here. A
// null `a` compares unequal to a keyword, which lets callers pass the result of an out-of-range
// `value()`.
bool same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Index after the extended identifier or the character literal '\' at
// `i`, or `i` when neither starts there.
int extendedAt(const QString& text, int i)
{
    // `i` must be a valid index. A result equal to `i` means nothing was skipped, so each scanning
    // loop has to advance by itself in that case or it would never end.
    const QChar c = text.at(i);
    // The literal '\' is tested first: its backslash would otherwise be taken for the start of an
    // extended identifier and the scan would run on into the code after it.
    if (c == QLatin1Char('\'') && i + 2 < text.size() && text.at(i + 1) == QLatin1Char('\\')
        && text.at(i + 2) == QLatin1Char('\''))
        return i + 3;
    return c == QLatin1Char('\\') ? NetlistText::extendedNameEnd(text, i) : i;
}

// Index of `needle` in `text` from `from` on, outside extended identifiers;
// -1 when there is none.
int indexOutside(const QString& text, const QString& needle, int from = 0)
{
    for (int i = from; i < text.size();) {
        const int skipped = extendedAt(text, i);
        if (skipped > i) {
            i = skipped;
            continue;
        }
        if (text.midRef(i, needle.size()) == needle)
            return i;
        ++i;
    }
    return -1;
}

// `text` with every character of its extended identifiers as "_": VHDL's
// words are looked for in it, at the same positions as in `text`.
QString masked(const QString& text)
{
    // Each masked character is replaced one for one, so the length stays the same and the offsets
    // of a regular expression match on the result can be used to cut the original text. "_" counts
    // as a word character, so neither a keyword nor a word boundary can be found inside the masked
    // name.
    QString result = text;
    for (int i = 0; i < text.size();) {
        const int skipped = extendedAt(text, i);
        if (skipped > i) {
            for (int k = i; k < skipped; ++k)
                result[k] = QLatin1Char('_');
            i = skipped;
        } else {
            ++i;
        }
    }
    return result;
}

// `text` without its blanks, but for those inside extended identifiers.
QString withoutBlanks(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size();) {
        const int skipped = extendedAt(text, i);
        if (skipped > i) {
            result += text.midRef(i, skipped - i);
            i = skipped;
            continue;
        }
        if (!NetlistText::isBlank(text.at(i)))
            result += text.at(i);
        ++i;
    }
    return result;
}

// Words of a VHDL statement: names (with dots, as work.cell), extended
// identifiers (as written, with their backslashes), numbers, character and
// string literals, "=>", ":=" and single punctuation.
QStringList vhdlWords(const QString& text)
{
    // The order of the branches matters: blanks, extended identifiers and names are taken before
    // literals and punctuation. A based literal such as x"A5" comes out as two words, x and "A5",
    // and an empty or blank text gives an empty list, which callers test before reading the first
    // word.
    QStringList words;
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (NetlistText::isBlank(c)) {
            ++i;
        } else if (c == QLatin1Char('\\')) {
            const int start = i;
            i = NetlistText::extendedNameEnd(text, i);
            words << text.mid(start, i - start);
        } else if (NetlistText::isNameChar(c)) {
            const int start = i;
            while (i < n) {
                const QChar d = text.at(i);
                // Dots are accepted only after the first character, so work.cell stays one word. A
                // backslash continues the word only directly after a dot; elsewhere it starts a
                // word of its own.
                if (NetlistText::isNameChar(d) || d == QLatin1Char('.'))
                    ++i;
                else if (d == QLatin1Char('\\') && text.at(i - 1) == QLatin1Char('.'))
                    i = NetlistText::extendedNameEnd(text, i); // as in work.\a b\ (an entity)
                else
                    break;
            }
            // A quote counts as a character literal only when another one stands two places on. In
            // x'range the quote becomes single punctuation and range a separate word.
            words << text.mid(start, i - start);
        } else if (c == QLatin1Char('\'') && i + 2 < n && text.at(i + 2) == QLatin1Char('\'')) {
            words << text.mid(i, 3);
            i += 3;
        } else if (c == QLatin1Char('"')) {
            const int start = i++;
            while (i < n && text.at(i) != QLatin1Char('"'))
                ++i;
            // An unclosed string runs to the end of the text; the limit keeps the index from
            // passing `n`.
            i = std::min(i + 1, n);
            words << text.mid(start, i - start);
        } else if ((c == QLatin1Char('=') || c == QLatin1Char(':')) && i + 1 < n
                   && (text.at(i + 1) == QLatin1Char('>') || text.at(i + 1) == QLatin1Char('='))) {
            words << text.mid(i, 2);
            i += 2;
        } else {
            // A character may take more than one QChar, so it is cut by its reported length. The
            // loop needs that length to be at least 1 to get any further.
            const int length = NetlistText::characterLength(text, i);
            words << text.mid(i, length);
            i += length;
        }
    }
    return words;
}

// The text inside the first "(" and its matching ")", or a null string;
// parentheses in extended identifiers do not count.
QString parenthesized(const QString& text, int from = 0, int* end = nullptr)
{
    // The null string for "no parenthesis" or "never closed" differs from the empty one for "()";
    // `vhdlBits` tells them apart with isNull().
    const int open = indexOutside(text, QStringLiteral("("), from);
    if (open < 0)
        return QString();
    int depth = 0;
    for (int i = open; i < text.size();) {
        const int skipped = extendedAt(text, i);
        if (skipped > i) {
            i = skipped;
            continue;
        }
        if (text.at(i) == QLatin1Char('('))
            ++depth;
        else if (text.at(i) == QLatin1Char(')') && --depth == 0) {
            // `end` gets the index of the closing parenthesis and is left untouched when nothing
            // is found, so the caller has to initialise it.
            if (end)
                *end = i;
            return text.mid(open + 1, i - open - 1);
        }
        ++i;
    }
    return QString();
}

// `text` cut at `separator` outside parentheses and extended identifiers.
QStringList splitTop(const QString& text, QChar separator)
{
    // The result has at least one part, even for an empty text, so callers have to skip empty
    // parts themselves. "a, f(b, c), d" cut at "," gives three parts, since the comma inside f is
    // at depth 1.
    QStringList parts;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const int skipped = extendedAt(text, i);
        if (skipped > i) {
            // One less than the index after the name, because the loop's own ++i adds it again.
            i = skipped - 1;
            continue;
        }
        const QChar c = text.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == separator && depth == 0) {
            parts << text.mid(start, i - start);
            start = i + 1;
        }
    }
    parts << text.mid(start);
    return parts;
}

// "7 downto 0" as (left, right) without blanks; false when there is no
// direction word.
bool splitRange(const QString& text, QString* left, QString* right)
{
    static const QRegularExpression direction(QStringLiteral("\\b(downto|to)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = direction.match(masked(text));
    if (!m.hasMatch())
        return false;
    *left = withoutBlanks(text.left(m.capturedStart()));
    *right = withoutBlanks(text.mid(m.capturedEnd()));
    // Both outputs are already written when this returns false for an empty side, so they mean
    // something only after a true result.
    return !left->isEmpty() && !right->isEmpty();
}

// Index of the first "(" that nothing closes (parentheses in extended
// identifiers do not count), or -1.
int unclosedParenthesis(const QString& text)
{
    // A stack of the positions still open. A ")" with nothing open is ignored, and the first entry
    // left is the outermost one: for "port (a : in x(3" the result is the parenthesis after port,
    // not the one after x.
    QVector<int> open;
    for (int i = 0; i < text.size();) {
        const int skipped = extendedAt(text, i);
        if (skipped > i) {
            i = skipped;
            continue;
        }
        if (text.at(i) == QLatin1Char('('))
            open << i;
        else if (text.at(i) == QLatin1Char(')') && !open.isEmpty())
            open.removeLast();
        ++i;
    }
    return open.isEmpty() ? -1 : open.first();
}

QString withoutMarkup(QString text)
{
    // The locale's messages may carry these HTML tags, which would show up as plain text in the
    // log line built from them.
    static const QRegularExpression markup(QStringLiteral("(<br>)|(<b>)|(</b>)"));
    return text.remove(markup);
}

// A VHDL instantiation "label : [component|entity] [lib.]unit ... port map (...)".
struct VhdlInstance {
    QString label;
    // The name alone, with the library prefix removed; the lookups in the modules and in the cell
    // library go by this form.
    QString unit;
    // The text between the parentheses of the port map, not yet split; `generics` holds the same
    // for the generic map and stays null when there is none.
    QString associations;
    QString generics;
    // Stays false for a statement that is not an instantiation with a port map; the other fields
    // are then not to be used.
    bool valid = false;
};

// `words` must be the result of `vhdlWords` for the same `statement`: the label and unit are taken
// from the words, the maps are cut from the text itself. Labelled statements without "port map (",
// a process for example, come back invalid.
VhdlInstance vhdlInstance(const QString& statement, const QStringList& words)
{
    VhdlInstance result;
    if (words.size() < 4 || words.at(1) != QLatin1String(":"))
        return result;
    int k = 2;
    if (same(words.at(k), "component") || same(words.at(k), "entity") || same(words.at(k), "configuration"))
        ++k;
    if (k >= words.size())
        return result;
    QString unit = words.at(k);
    const int extended = unit.indexOf(QLatin1Char('\\'));
    const int dot = extended >= 0 ? extended - 1 : unit.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        unit = unit.mid(dot + 1);
    static const QRegularExpression portMap(QStringLiteral("\\bport\\s+map\\s*\\("),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString searched = masked(statement);
    const QRegularExpressionMatch m = portMap.match(searched);
    if (!m.hasMatch() || unit.isEmpty())
        return result;
    result.label = words.at(0);
    result.unit = unit;
    // The match ends just after its "(", so one less starts `parenthesized` on that very
    // parenthesis.
    result.associations = parenthesized(statement, m.capturedEnd() - 1);
    static const QRegularExpression genericMap(QStringLiteral("\\bgeneric\\s+map\\s*\\("),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch g = genericMap.match(searched);
    // A generic map counts only when it stands before the port map, as VHDL's grammar orders them.
    if (g.hasMatch() && g.capturedStart() < m.capturedStart())
        result.generics = parenthesized(statement, g.capturedEnd() - 1);
    result.valid = true;
    return result;
}

// An actual or formal as a bit name: x(3) becomes x[3].
QString bitName(QString text)
{
    // Blanks go first so that "x ( 3 )" matches too and becomes x[3]. Only a plain number as index
    // is rewritten; a slice or an expression keeps its parentheses.
    text = withoutBlanks(text);
    static const QRegularExpression index(QStringLiteral("^(.*)\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = index.match(text);
    if (m.hasMatch())
        return m.captured(1) + QLatin1Char('[') + m.captured(2) + QLatin1Char(']');
    return text;
}

// The name of an actual or formal: its text before a "(" of an index or
// a slice.
QString vhdlBaseName(const QString& text)
{
    const int open = indexOutside(text, QStringLiteral("("));
    return (open < 0 ? text : text.left(open)).trimmed();
}

// The port (`formal`), or the port or net, of that VHDL name.
ModulePort* vhdlPort(const NetlistModule* module, const QString& name, bool formal)
{
    // The exact spelling has priority over one that is equal only under VHDL's rules. This matters
    // when names differ in case alone, as they may in a module that was not written in VHDL.
    if (ModulePort* port = formal ? module->findPort(name) : module->findSignal(name))
        return port;
    // A formal is looked for among the ports only, since an instance cannot connect to a net
    // inside its unit. Ports come before wires, so a port wins over a net of the same name.
    for (ModulePort* candidate : formal ? module->ports : module->ports + module->wires)
        if (NetlistText::sameVhdlName(candidate->name, name))
            return candidate;
    return nullptr;
}

} // namespace

NetlistModule* HdlCircuitReader::findVhdlModule(const QString& name, bool entitiesOnly) const
{
    // An exact match is returned whatever its language; `entitiesOnly` limits only the search by
    // VHDL key that follows.
    if (NetlistModule* module = findModuleByName(name))
        return module;
    for (NetlistModule* module : vhdlNameIndex.value(NetlistText::vhdlKey(name))) {
        const auto source = sources.constFind(module);
        // A module without an entry in `sources` is accepted as well, so only modules recorded
        // under another language are passed over.
        if (!entitiesOnly || source == sources.cend() || source->language == NetlistText::Language::Vhdl)
            return module;
    }
    return nullptr;
}

// Creates a module with just its name for each entity that is not known yet; `readVhdlFiles` later
// finds these modules by name and fills them. Nothing of the ports or generics is read here.
void HdlCircuitReader::scanVhdlEntities(const QString& path)
{
    fileList << path;
    NetlistText::FileText file;
    QString error;
    // The error text is dropped without a message; `readVhdlFiles` opens the same kind of file
    // again and logs the failure there.
    if (!NetlistText::readFile(path, NetlistText::Language::Vhdl, &file, &error))
        return;
    NetlistModule* open = nullptr;
    for (const NetlistText::Statement& statement : NetlistText::vhdlStatements(file.text, false)) {
        const QStringList words = vhdlWords(statement.text);
        if (words.isEmpty())
            continue;
        if (open && same(words.at(0), "end")) {
            const QString second = words.size() > 1 ? words.at(1) : QString();
            // An "end" followed by another word, such as "end component", belongs to an inner
            // construct and leaves the entity open.
            if (second.isEmpty() || second == QLatin1String(";") || same(second, "entity")
                || NetlistText::sameVhdlName(second, open->name)) {
                // A module that can already be found by its name has been completed before. The
                // test keeps an entity declared twice from being completed a second time.
                if (!findVhdlModule(open->name))
                    complete(open, path);
                open = nullptr;
            }
        } else if (same(words.at(0), "entity") && words.size() > 1) {
            if (NetlistModule* known = findVhdlModule(words.at(1))) {
                open = known;
            } else if (!open) {
                open = newModule();
                open->name = words.at(1);
            }
        }
    }
}

// Reads each file statement by statement with a small state machine. `state` says which kind of
// unit is open, `current` is the module being filled, and a non-empty `architecture` tells an
// architecture from an entity. Instances are only queued in `pendingVhdl`, for
// `collectVhdlInstantiations` to resolve later.
void HdlCircuitReader::readVhdlFiles(const QStringList& paths)
{
    const LocaleMessages& texts = programData->getLocale()->messages;
    for (const QString& path : paths) {
        NetlistText::FileText file;
        QString error;
        if (!QFileInfo::exists(path)) {
            log.addError(MessageLog::fill(withoutMarkup(texts.FileNotExist1), {path}));
            // A missing or unreadable file ends the whole reading, so the paths after it are not
            // read. A file refused below for its contents is only skipped.
            return;
        }
        if (!NetlistText::readFile(path, NetlistText::Language::Vhdl, &file, &error)) {
            log.addError(MessageLog::fill(withoutMarkup(texts.CannotOpenFile1), {path}) + QStringLiteral(" (") + error + QLatin1Char(')'));
            return;
        }
        // Warnings name this file, and each queued instance stores it as the place where it was
        // written.
        currentPath = path;
        NetlistText::Statement rest;
        const QVector<NetlistText::Statement> statements = NetlistText::vhdlStatements(file.text, true, &rest);
        // The unfinished text at the end of the file is not among `statements`, so it is added for
        // the character check; otherwise a bad character there would go unreported.
        if (refusesDamage(path, file, statements)
            || refusesCharacters(path, rest.text.isEmpty() ? statements : statements + QVector<NetlistText::Statement>{rest},
                                 NetlistText::Language::Vhdl))
            continue;
        enum State { Outside, InUnit, InComponent, InPackage };
        State state = Outside;
        State beforeComponent = Outside;
        NetlistModule* current = nullptr;
        QString architecture;
        QString component;
        QString package;
        // The lines where the open units start.
        int unitLine = 0;
        int componentLine = 0;
        int packageLine = 0;
        int contextLine = 0; // of a context clause (library, use) waiting for its unit
        bool stopped = false;
        VhdlUnitState unitState;
        VhdlUnitState packageState;
        // Finds or creates the module for an entity or architecture name, so an architecture may
        // be read before its entity. The unit state is reset each time, so that a type name left
        // waiting in one unit cannot claim the first statement of the next.
        auto unit = [&](const QString& name) {
            NetlistModule* module = findVhdlModule(name);
            if (!module) {
                module = newModule();
                module->name = name;
            }
            // The language is set only for a new entry, so an architecture adds to what its entity
            // has already recorded.
            if (!sources.contains(module))
                sources[module].language = NetlistText::Language::Vhdl;
            unitState = VhdlUnitState();
            return module;
        };
        for (const NetlistText::Statement& statement : statements) {
            const QString& s = statement.text;
            const QStringList words = vhdlWords(s);
            if (words.isEmpty())
                continue;
            const QString& first = words.at(0);
            if (state == Outside && (same(first, "library") || same(first, "use"))) {
                // Only the first clause of a group sets the line, so the message about a context
                // without a unit points to where the group begins.
                if (contextLine == 0)
                    contextLine = statement.line;
            } else if (same(first, "entity") || same(first, "architecture") || same(first, "package")
                       || same(first, "configuration")) {
                contextLine = 0;
            }
            if (same(first, "end")) {
                const QString second = words.size() > 1 ? words.at(1) : QString();
                if (state == InComponent) {
                    // Any "end" closes a component, since its declaration holds no other construct
                    // with an end of its own. Reading goes on in the package or architecture
                    // around it.
                    state = beforeComponent;
                } else if (state == InPackage) {
                    if (second.isEmpty() || same(second, "package") || NetlistText::sameVhdlName(second, package))
                        state = Outside;
                } else if (current && !architecture.isEmpty()) {
                    // "end process", "end if" and the like fail this test and leave the
                    // architecture open. Without it, the statements after the first process would
                    // be lost.
                    if (second.isEmpty() || same(second, "architecture")
                        || NetlistText::sameVhdlName(second, architecture)) {
                        if (!findVhdlModule(current->name))
                            complete(current, path);
                        current = nullptr;
                        architecture.clear();
                        state = Outside;
                    }
                } else if (current) {
                    if (second.isEmpty() || same(second, "entity") || NetlistText::sameVhdlName(second, current->name)) {
                        if (!findVhdlModule(current->name))
                            complete(current, path);
                        current = nullptr;
                        state = Outside;
                    }
                }
                // Statements starting with "end" go no further, so they are not stored with the
                // unit's source either.
                continue;
            }
            if (same(first, "entity")) {
                architecture.clear();
                current = words.size() > 1 ? unit(words.at(1)) : nullptr;
                unitLine = statement.line;
                state = InUnit;
                continue;
            }
            if (same(first, "architecture")) {
                // Looks for the word in "architecture rtl of cpu is": here it is at index 2, the
                // name before it at 1 and the entity after it at 3.
                int of = 1;
                while (of < words.size() && !same(words.at(of), "of"))
                    ++of;
                state = InUnit;
                if (of >= words.size())
                    continue;
                if (of + 1 >= words.size()) {
                    log.addError(MessageLog::fill(texts.Error_1NameNotSpecified, {path}));
                    // Keeps the checks after the loop from adding a second message about the same
                    // architecture.
                    stopped = true;
                    break;
                }
                architecture = words.size() > 1 ? words.at(1) : QString();
                current = unit(words.at(of + 1));
                unitLine = statement.line;
                continue;
            }
            if (same(first, "package")) {
                // Constants and types of a package are seen by every unit.
                current = nullptr;
                // Cleared together with `current`, because a non-empty name would make the code
                // treat the next unit as an architecture.
                architecture.clear();
                package = words.size() > 2 && same(words.at(1), "body") ? words.at(2) : words.value(1);
                packageState = VhdlUnitState();
                packageLine = statement.line;
                state = InPackage;
                continue;
            }
            if (same(first, "component")) {
                // When a component starts while another is still open, the state saved for the
                // first one is kept. Saving InComponent here would leave the reader stuck in it
                // after "end".
                if (state != InComponent)
                    beforeComponent = state;
                state = InComponent;
                component = words.size() > 1 ? words.at(1) : QString();
                componentLine = statement.line;
                if (words.size() > 1 && same(words.at(1), "is"))
                    component.clear();
            }
            if (state == InComponent) {
                static const QRegularExpression portClause(QStringLiteral("\\bport\\s*\\("),
                                                           QRegularExpression::CaseInsensitiveOption);
                // The statement that opens the component passes through here too, so a port clause
                // in the same statement is also found.
                const QRegularExpressionMatch m = portClause.match(masked(s));
                if (!component.isEmpty() && m.hasMatch()) {
                    // Only the names and their order: the component's
                    // ranges may need generics it does not know.
                    QStringList names;
                    // Cut from the word port on, because `vhdlDeclarations` starts at the first
                    // parenthesis of its text and would otherwise begin in a generic clause.
                    // Without a module, types are not looked up and bounds stay as written.
                    for (const ModulePort& port : vhdlDeclarations(s.mid(m.capturedStart()), nullptr, false))
                        names << port.name;
                    // `makeVhdlCell` uses this order for positional associations. A later
                    // component of the same name replaces the earlier list.
                    componentPorts.insert(NetlistText::vhdlKey(component), names);
                }
                continue;
            }
            if (state == InPackage) {
                readPackageStatement(s, &packageState);
                continue;
            }
            if (!current || state != InUnit)
                continue;
            const bool inArchitecture = !architecture.isEmpty();
            // The statement is kept as written, with its file and whether it came from an
            // architecture, besides being read right away. No overrides are passed in this
            // reading, so generics take their own defaults.
            sources[current].statements << SourceStatement{statement, path, inArchitecture};
            readVhdlUnitStatement(statement, current, inArchitecture, nullptr, &unitState, &pendingVhdl);
        }
        if (stopped)
            continue;

        // The file ends inside a unit or a statement: the innermost one is
        // named, with the line where it starts.
        const QString unitName = state == InComponent ? component : current ? current->name : QString();
        // Builds the message for the unit still open at the end of the file. The empty string
        // means that no unit is open, or that none can be named.
        auto unitCut = [&]() {
            if (state == InComponent)
                return MessageLog::fill(texts.Error_123VhdlComponentNotEnded,
                                        {path, QString::number(componentLine), component});
            if (state == InPackage)
                return MessageLog::fill(texts.Error_123VhdlPackageNotEnded, {path, QString::number(packageLine), package});
            if (state == InUnit && current && !architecture.isEmpty())
                return MessageLog::fill(texts.Error_1234VhdlArchitectureNotEnded,
                                        {path, QString::number(unitLine), architecture, current->name});
            if (state == InUnit && current)
                return MessageLog::fill(texts.Error_123VhdlEntityNotEnded, {path, QString::number(unitLine), current->name});
            return QString();
        };
        if (rest.text.isEmpty()) {
            const QString message = unitCut();
            if (!message.isEmpty())
                log.addError(message);
            else if (state == Outside && contextLine > 0)
                log.addError(MessageLog::fill(texts.Error_12VhdlContextWithoutUnit, {path, QString::number(contextLine)}));
            continue;
        }
        // The unfinished text is judged by its first word, from the most specific message to the
        // least. The code reads words.at(0), so a non-empty `rest` has to hold at least one word.
        const QStringList words = vhdlWords(rest.text);
        const QString restLine = QString::number(rest.line);
        if (same(words.at(0), "architecture")) {
            // Becomes words.size() when there is no "of", which the three branches below tell
            // apart from an "of" that is the last word.
            const int of = int(std::find_if(words.cbegin(), words.cend(), [](const QString& w) { return same(w, "of"); })
                               - words.cbegin());
            if (of + 1 == words.size())
                log.addError(MessageLog::fill(texts.Error_1NameNotSpecified, {path}));
            else if (of < words.size())
                log.addError(MessageLog::fill(texts.Error_1234VhdlArchitectureNotEnded,
                                              {path, restLine, words.value(1), words.at(of + 1)}));
            else
                log.addError(MessageLog::fill(texts.Error_12VhdlStatementNotEnded, {path, restLine}));
            continue;
        }
        if (words.size() > 1 && same(words.at(0), "entity")) {
            log.addError(MessageLog::fill(texts.Error_123VhdlEntityNotEnded, {path, restLine, words.at(1)}));
            continue;
        }
        if (words.size() > 1 && (same(words.at(0), "package") || same(words.at(0), "component"))) {
            const QString name = words.size() > 2 && same(words.at(1), "body") ? words.at(2) : words.at(1);
            log.addError(MessageLog::fill(same(words.at(0), "package") ? texts.Error_123VhdlPackageNotEnded
                                                                       : texts.Error_123VhdlComponentNotEnded,
                                          {path, restLine, name}));
            continue;
        }
        // A list the file ends in: port or generic, of the unit or (a map)
        // of an instance.
        const int open = unclosedParenthesis(rest.text);
        if (open >= 0) {
            const QStringList before = vhdlWords(rest.text.left(open));
            // With a map the keyword is the second word from the end, otherwise the last. For "u1
            // : cell port map (a => b" the words before the parenthesis are u1, :, cell, port,
            // map; index 5 - 2 = 3 gives port, and the message names "port map" of u1.
            const bool map = !before.isEmpty() && same(before.last(), "map");
            const QString keyword = before.value(before.size() - (map ? 2 : 1));
            if (same(keyword, "port") || same(keyword, "generic")) {
                // Searched backwards from the parenthesis, so an earlier use of the same word does
                // not give the wrong line.
                const int at = rest.text.lastIndexOf(keyword, open);
                const QString owner = map ? (words.size() > 1 && words.at(1) == QLatin1String(":") ? words.at(0) : QString())
                                          : unitName;
                log.addError(MessageLog::fill(texts.Error_1234VhdlListNotClosed,
                                              {path, QString::number(rest.lineAt(at)),
                                               keyword.toLower() + (map ? QStringLiteral(" map") : QString()), owner}));
                continue;
            }
        }
        // No list can be blamed, so the enclosing unit is named if there is one, and otherwise
        // only the line of the unfinished statement.
        const QString message = unitCut();
        log.addError(message.isEmpty() ? MessageLog::fill(texts.Error_12VhdlStatementNotEnded, {path, restLine}) : message);
    }
}

// Fills `packageTypes` and `packageConstants`, which later units consult. The caller passes only
// statements with at least one word, as the first one is read unchecked.
void HdlCircuitReader::readPackageStatement(const QString& s, VhdlUnitState* state)
{
    const QStringList words = vhdlWords(s);
    // A type declaration arrives as two statements, its name and then its definition. `state`
    // carries the name from one to the other, and clearing it lets the statement after the
    // definition be read normally.
    if (!state->typeName.isEmpty()) {
        packageTypes.insert(NetlistText::vhdlKey(state->typeName), s.simplified());
        state->typeName.clear();
        return;
    }
    if ((same(words.at(0), "subtype") || same(words.at(0), "type")) && words.size() == 2) {
        state->typeName = words.at(1);
        return;
    }
    if (same(words.at(0), "constant")) {
        // A temporary module takes the constants so that `readVhdlConstant` can serve packages as
        // well. Only copies of its parameters outlive this block.
        NetlistModule scratch(nullptr);
        readVhdlConstant(s, &scratch);
        for (HdlParam constant : qAsConst(scratch.params)) {
            // Quoted values are bit or character literals and stay as written; other values may
            // refer to package constants, which are put in before the value is reduced.
            if (!constant.value.contains(QLatin1Char('"')) && !constant.value.contains(QLatin1Char('\'')))
                constant.value = keptValue(packageIndex.substitute(constant.value), false);
            packageConstants << constant;
        }
    }
}

// Sends one statement to the reader for its kind; what none of them takes is tried as an
// instantiation. The order of the calls matters: types, generics and constants must be read before
// the declarations that use them, which VHDL's rule of declaring before use provides.
void HdlCircuitReader::readVhdlUnitStatement(const NetlistText::Statement& statement, NetlistModule* module,
                                             bool inArchitecture, const Overrides* overrides, VhdlUnitState* state,
                                             QList<PendingVhdlInstance>* pending)
{
    const QString& s = statement.text;
    const QStringList words = vhdlWords(s);
    if (words.isEmpty())
        return;
    const QString& first = words.at(0);
    if (!state->typeName.isEmpty()) {
        // The definition after "subtype t is" or "type t is".
        unitTypes[module].insert(NetlistText::vhdlKey(state->typeName), s.simplified());
        state->typeName.clear();
        return;
    }
    // Exactly two words are left of "subtype t is", as the definition follows in a statement of
    // its own.
    if ((same(first, "subtype") || same(first, "type")) && words.size() == 2) {
        state->typeName = words.at(1);
        return;
    }
    // Generic and port clauses are read from the entity only; inside an architecture such a clause
    // would belong to something else than the unit's own interface.
    if (same(first, "generic") && !inArchitecture) {
        readVhdlGenerics(s, module, overrides);
        return;
    }
    if (same(first, "port") && !inArchitecture) {
        readVhdlPorts(s, module);
        return;
    }
    if (same(first, "constant")) {
        readVhdlConstant(s, module);
        return;
    }
    if (same(first, "signal") && inArchitecture) {
        // Signals are read like ports, into the nets.
        QString declaration = s.mid(s.indexOf(first) + first.size());
        const int colon = indexOutside(declaration, QStringLiteral(":"));
        if (colon < 0)
            return;
        // `vhdlDeclarations` skips a declaration without a direction, so one is put in: " a, b :
        // bit" becomes " a, b : in  bit". The resulting input type is replaced by NONE_PORT below.
        declaration.insert(colon + 1, QStringLiteral(" in "));
        for (const ModulePort& port : vhdlDeclarations(QStringLiteral("(") + declaration + QStringLiteral(")"), module, false)) {
            // The declaration list holds values that end with the loop; the module gets its own
            // copy, which stays valid in `wires`.
            auto* net = module->ownPort(new ModulePort(port));
            net->type = NONE_PORT;
            module->wires << net;
        }
        return;
    }
    const VhdlInstance instance = vhdlInstance(s, words);
    // A library cell is placed directly in the module. Other units are queued, because the entity
    // may stand in a file not read yet.
    if (!instance.valid || makeVhdlCell(s, module))
        return;
    pending->append({module, instance.label, instance.unit, instance.associations, instance.generics, currentPath,
                     statement.line});
}

void HdlCircuitReader::readVhdlConstant(const QString& statement, NetlistModule* module)
{
    // constant a, b : type := value
    const int colon = indexOutside(statement, QStringLiteral(":"));
    const int assign = indexOutside(statement, QStringLiteral(":="));
    // Also leaves when ":=" is missing, as -1 is less than the colon's index. A deferred constant
    // without a value therefore adds nothing.
    if (colon < 0 || assign < colon)
        return;
    const QString type = statement.mid(colon + 1, assign - colon - 1).simplified();
    QString value = statement.mid(assign + 2).simplified();
    // Values without quotes get the parameters already known to the module, so a constant may
    // build on generics and constants declared before it.
    if (!value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\'')))
        value = keptValue(withParameters(value, module), false);
    QString range;
    // The type is wrapped as a one-port clause so that its range is worked out by the same code as
    // for ports.
    const QList<ModulePort> shape = vhdlDeclarations(QStringLiteral("(c : in ") + type + QLatin1Char(')'), module, false);
    // Written left bound first: "7 downto 0" has end 7 and start 0 and gives "7:0", while "0 to 7"
    // gives "0:7". A type with two ranges gets no `busRange`.
    if (!shape.isEmpty() && shape.first().isBus && shape.first().startIndexArr2.isEmpty())
        range = shape.first().endIndexArr1 + QLatin1Char(':') + shape.first().startIndexArr1;
    for (const QString& name : splitTop(statement.mid(0, colon), QLatin1Char(','))) {
        HdlParam param;
        param.name = name.trimmed();
        // The keyword is still in front of the first name: "constant a, b" splits into "constant
        // a" and "b".
        if (same(param.name.section(QLatin1Char(' '), 0, 0), "constant"))
            param.name = param.name.section(QLatin1Char(' '), 1).trimmed();
        param.value = value;
        param.busRange = range;
        if (!param.name.isEmpty())
            module->params << param;
    }
}

// Each generic joins the module's parameters before the next declaration is read, so a default can
// use a generic listed earlier, with the value an override has given it.
void HdlCircuitReader::readVhdlGenerics(const QString& statement, NetlistModule* module, const Overrides* overrides)
{
    // Only the entity as written lists the generics an instance may set.
    ModuleSource* source = sources.contains(module) ? &sources[module] : nullptr;
    // A statement without a closed clause gives a null string, which splits into one empty part
    // without a colon, so nothing is added.
    const QString clause = parenthesized(statement);
    for (const QString& declaration : splitTop(clause, QLatin1Char(';'))) {
        const int colon = indexOutside(declaration, QStringLiteral(":"));
        if (colon < 0)
            continue;
        const int assign = indexOutside(declaration, QStringLiteral(":="));
        const QString value =
            assign >= 0 ? keptValue(withParameters(declaration.mid(assign + 2).simplified(), module), false) : QString();
        for (const QString& name : splitTop(declaration.left(colon), QLatin1Char(','))) {
            HdlParam param;
            param.name = name.trimmed();
            param.value = value;
            if (param.name.isEmpty())
                continue;
            if (source) {
                // The generics are listed here whether they have a default or not; those without
                // one are also put in `unset`.
                source->settable << param.name;
                if (value.isEmpty())
                    source->unset << param.name;
            }
            // Names are compared by VHDL's rules, and an override replaces the default. If the
            // list gives a name twice, the later value wins.
            if (overrides)
                for (const HdlParam& given : *overrides)
                    if (NetlistText::sameVhdlName(given.name, param.name))
                        param.value = given.value;
            // A generic with neither a default nor an override is left out of the parameters, so
            // no empty value can be put into an expression.
            if (!param.value.isEmpty())
                module->params << param;
        }
    }
}

void HdlCircuitReader::readVhdlPorts(const QString& statement, NetlistModule* module)
{
    // A single-bit port yields two objects, one in `ports` for the declaration and a separate copy
    // in the direction's list of bits. For a bus that list is filled by `addBits`. The order of
    // `ports` is the declared one, on which positional port maps depend.
    for (const ModulePort& declared : vhdlDeclarations(statement, module, true)) {
        auto* port = module->ownPort(new ModulePort(declared));
        QList<ModulePort*>* list = port->type == INPUT_PORT ? &module->inputs
                                   : port->type == OUTPUT_PORT ? &module->outputs : &module->inouts;
        if (port->isBus)
            addBits(module, port, list);
        else
            *list << module->ownPort(new ModulePort(*port));
        module->ports << port;
    }
}

// Reads declarations of the form "names : direction type", one result per name, in order. Ports
// use it directly; signals, constants and component declarations reach it with text shaped to fit.
// Without a module neither types nor bounds are resolved, and `warn` applies only to types that
// are not recognised.
QList<ModulePort> HdlCircuitReader::vhdlDeclarations(const QString& statement, NetlistModule* module, bool warn)
{
    QList<ModulePort> result;
    // The clause runs from the first "(" to the last ")", so the text passed in must hold nothing
    // before or after the clause that has parentheses of its own.
    const int open = statement.indexOf(QLatin1Char('('));
    const int close = statement.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open)
        return result;
    const QString clause = statement.mid(open + 1, close - open - 1);
    for (QString declaration : splitTop(clause, QLatin1Char(';'))) {
        const int colon = indexOutside(declaration, QStringLiteral(":"));
        if (colon < 0)
            continue;
        const int assign = indexOutside(declaration, QStringLiteral(":="));
        // The default value is cut off first, so that its words or parentheses are not read as
        // part of the type.
        if (assign >= 0)
            declaration.truncate(assign);
        QStringList names;
        const QStringList nameWords = vhdlWords(declaration.left(colon));
        for (const QString& word : nameWords)
            if (NetlistText::isNameWord(word))
                names << word;
        QString rest = declaration.mid(colon + 1);
        QStringList words = vhdlWords(rest);
        // At least a direction and a type are needed after the colon. A type part that starts with
        // anything but a direction is skipped just below.
        if (words.size() < 2 || names.isEmpty())
            continue;
        PortType direction = NONE_PORT;
        if (same(words.at(0), "in"))
            direction = INPUT_PORT;
        else if (same(words.at(0), "out") || same(words.at(0), "buffer"))
            direction = OUTPUT_PORT;
        else if (same(words.at(0), "inout"))
            direction = INOUT_PORT;
        else
            continue;
        // A type declared in the unit or a package stands for its definition.
        bool declaredType = false;
        // The unit's own types come first, then those of the module this one is a variant of, then
        // the packages, so a local type hides a package type of the same name.
        if (module) {
            const QString key = NetlistText::vhdlKey(words.at(1));
            QString definition = unitTypes.value(module).value(key);
            if (definition.isEmpty() && module->variantOf)
                definition = unitTypes.value(module->variantOf).value(key);
            if (definition.isEmpty())
                definition = packageTypes.value(key);
            static const QRegularExpression array(
                QStringLiteral("^array\\s*\\((.*)\\)\\s*of\\s+(\\w+)\\s*(\\((.*)\\))?$"),
                QRegularExpression::CaseInsensitiveOption);
            // A definition pages long is no array of bits: not matched.
            const QRegularExpressionMatch m =
                definition.size() < 4096 ? array.match(definition) : QRegularExpressionMatch();
            // An array type is rewritten as a vector with the array's range first and the
            // element's range second: "array (0 to 3) of std_logic_vector(7 downto 0)" becomes
            // "std_logic_vector (0 to 3, 7 downto 0)". The code below then treats it as two
            // dimensions.
            if (m.hasMatch())
                definition = QStringLiteral("std_logic_vector (") + m.captured(1)
                             + (m.captured(4).isEmpty() ? QString() : QStringLiteral(", ") + m.captured(4))
                             + QLatin1Char(')');
            if (!definition.isEmpty()) {
                declaredType = true;
                // The direction is put in front again, since the code below expects the direction
                // as word 0 and the type as word 1.
                rest = words.at(0) + QLatin1Char(' ') + definition;
                words = vhdlWords(rest);
                if (words.size() < 2)
                    continue;
            }
        }
        // "a : in t": one name, its direction and its type.
        const bool fourTokens = !declaredType && nameWords.size() == 1 && tokenize(declaration.mid(colon)).size() == 3;
        const QString type = words.at(1).toLower();
        const int typeEnd = rest.indexOf(words.at(1)) + words.at(1).size();
        QStringList dimensions;
        const QString after = rest.mid(typeEnd).trimmed();
        if (after.startsWith(QLatin1Char('(')))
            dimensions = splitTop(parenthesized(after), QLatin1Char(','));
        QString ranges[2][2];
        // At most two ranges are kept. A dimension without a direction word does not count and
        // leaves its slot to the next one.
        int found = 0;
        for (const QString& dimension : qAsConst(dimensions)) {
            if (found < 2 && splitRange(dimension, &ranges[found][0], &ranges[found][1])) {
                // The bounds are reduced with the module's parameters, so "WIDTH-1 downto 0" can
                // become numbers. Without a module they stay as written.
                if (module)
                    for (QString& bound : ranges[found])
                        bound = evaluableBound(withParameters(bound, module));
                ++found;
            }
        }

        ModulePort pattern;
        pattern.type = direction;
        pattern.role = DATA_ROLE;
        static const QStringList scalars = {QStringLiteral("bit"), QStringLiteral("std_logic"),
                                            QStringLiteral("std_ulogic"), QStringLiteral("boolean")};
        static const QStringList vectors = {QStringLiteral("bit_vector"), QStringLiteral("std_logic_vector"),
                                            QStringLiteral("std_ulogic_vector"), QStringLiteral("boolean_vector"),
                                            QStringLiteral("signed"), QStringLiteral("unsigned")};
        // Ranges keep their right bound first, as the core's parsers do.
        auto setRanges = [&]() {
            // For "7 downto 0" the start index is 0 and the end index 7; for "0 to 7" the start is
            // 7 and the end 0. The order of the two thus keeps the direction.
            if (found > 0) {
                pattern.startIndexArr1 = ranges[0][1];
                pattern.endIndexArr1 = ranges[0][0];
            }
            if (found > 1) {
                pattern.startIndexArr2 = ranges[1][1];
                pattern.endIndexArr2 = ranges[1][0];
            }
            pattern.isBus = found > 0;
        };
        // Tested before the other types: a single name with a bare one-word type stays one bit,
        // with no warning. The branch is empty because `pattern` describes a single bit already.
        if (fourTokens || scalars.contains(type)) {
        } else if (type == QLatin1String("integer") || type == QLatin1String("natural")
                   || type == QLatin1String("positive")) {
            // As many bits as the range needs, as synthesis gives them:
            // integer 32, natural and positive 31, "range 0 to 7" three.
            int bits = type == QLatin1String("integer") ? 32 : 31;
            static const QRegularExpression constraint(QStringLiteral("\\brange\\b(.*)$"),
                                                       QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = constraint.match(masked(rest));
            QString left, right;
            qint64 low = 0, high = 0;
            // Both bounds must come out as numbers. Otherwise, or without a module, the full width
            // of the type is kept.
            if (m.hasMatch() && module && splitRange(rest.mid(m.capturedStart(1)), &left, &right)
                && evaluateConstant(withParameters(left, module), &low)
                && evaluateConstant(withParameters(right, module), &high)) {
                // "7 downto 0" and "0 to 7" hold the same values, so the bounds are put in order
                // first.
                if (low > high)
                    std::swap(low, high);
                // Bits of a non-negative value (0 needs none).
                auto magnitude = [](qint64 v) {
                    int n = 0;
                    // Counts up to the first power of two above `v`: 7 gives 3 and 8 gives 4. The
                    // limit of 63 keeps the shift within a signed 64-bit value.
                    while (n < 63 && (qint64(1) << n) <= v)
                        ++n;
                    return n;
                };
                // With a negative bound one bit is added for the sign: "-8 to 7" needs 1 + max(3,
                // 3) = 4. Using -(low + 1) matches the range of two's complement and cannot
                // overflow for the smallest value. "0 to 0" still gets one bit.
                bits = low >= 0 ? std::max(1, magnitude(high))
                                : 1 + std::max(magnitude(-(low + 1)), magnitude(std::max<qint64>(high, 0)));
                bits = std::min(bits, 32);
            }
            // A width of one bit stays a plain signal, not a bus from 0 to 0.
            if (bits > 1) {
                pattern.startIndexArr1 = QStringLiteral("0");
                pattern.endIndexArr1 = QString::number(bits - 1);
                pattern.isBus = true;
            }
        } else if (vectors.contains(type)) {
            setRanges();
        } else if (type == QLatin1String("integer_vector")) {
            setRanges();
            // Each integer element is 32 bits wide, given as a dimension apart from the array's
            // own ranges. An unconstrained vector has no range to hang it on and stays a single
            // bit.
            if (pattern.isBus) {
                pattern.startIndexVector = QStringLiteral("0");
                pattern.endIndexVector = QStringLiteral("31");
            }
        } else if (warn && module) {
            // Signals and constants pass `warn` as false, so an unknown type is reported for ports
            // alone. It is still read, as one bit per name.
            log.addWarning(MessageLog::fill(QStringLiteral("%1: Entity '%2': Ports of type '%3' are read as single bits: %4."),
                                            {QFileInfo(currentPath).fileName(), module->name, words.at(1),
                                             names.join(QStringLiteral(", "))}));
        }
        for (const QString& name : qAsConst(names)) {
            ModulePort port(pattern);
            port.name = name;
            result << port;
        }
    }
    return result;
}

// Places the unit as a library cell when the library has one of that name. False means "not a
// cell", and the caller then queues the statement as a module instance; true means the statement
// is used up.
bool HdlCircuitReader::makeVhdlCell(const QString& statement, NetlistModule* module)
{
    if (library.isEmpty())
        return false;
    const QStringList words = vhdlWords(statement);
    const VhdlInstance found = vhdlInstance(statement, words);
    if (!found.valid)
        return false;
    // The exact name is tried first, and the whole library is walked only when that fails.
    LibraryCell cell = libraryCell(found.unit);
    if (!cell.data) {
        // VHDL names are case-insensitive.
        for (auto it = library.cbegin(); it != library.cend() && !cell.data; ++it)
            if (NetlistText::sameVhdlName(it.key(), found.unit))
                cell = it.value();
    }
    if (!cell.data)
        return false;
    InstanceLibData* lib = cell.data;
    // Macro and IP blocks take only the label and the library data; their port map is not read
    // here.
    if (cell.kind == CellKind::Macro || cell.kind == CellKind::Ip) {
        auto* block = module->ownBlock(new MacroBlock());
        block->name = found.label;
        block->libData = lib;
        block->cellType = cell.kind == CellKind::Macro ? CELL_MACRO : CELL_IP;
        (cell.kind == CellKind::Macro ? module->macroBlocks : module->ipBlocks) << block;
        return true;
    }
    auto* instance = module->ownInstance(new InstanceData());
    instance->name = found.label;
    instance->shownName = found.label;
    instance->setLibData(lib, false);
    instance->typeCanBeChanged = false;
    instance->cellType = CELL_IO;
    instance->bufType = lib->type;

    // The order for positional associations comes from the component declaration, if one has been
    // read, since it may differ from the order of the library's pins.
    QStringList order = componentPorts.value(NetlistText::vhdlKey(found.unit));
    if (order.isEmpty())
        for (const InoutData* pin : qAsConst(lib->pins))
            order << pin->name;
    const QStringList items = splitTop(found.associations, QLatin1Char(','));
    for (int k = 0; k < items.size(); ++k) {
        const QString item = items.at(k);
        QString formal, actual;
        const int arrow = indexOutside(item, QStringLiteral("=>"));
        if (arrow >= 0) {
            formal = item.left(arrow).trimmed();
            actual = item.mid(arrow + 2);
        } else if (k < order.size()) {
            formal = order.at(k);
            actual = item;
        } else {
            // A positional item beyond the last known pin has no formal and is dropped.
            continue;
        }
        // Gives the name the form in which bits are looked up below: d(3) becomes d[3].
        actual = bitName(actual);
        for (InoutData* pin : qAsConst(instance->inouts)) {
            // Only external pins are wired by a port map; the cell's other pins are passed over
            // even if the name fits.
            if (pin->pinType != PIN_EXTERNAL || !NetlistText::sameVhdlName(pin->name, formal))
                continue;
            pin->wire = actual;
            // Records on the module's port bit which cell it goes to. An actual that is an inner
            // net has no such port, and then only the pin's wire is set.
            if (ModulePort* port = module->findBitPort(actual))
                port->instance = instance;
            break;
        }
    }
    return true;
}

void HdlCircuitReader::collectVhdlInstantiations(const QStringList&)
{
    // The list is taken over and cleared before the loop, so entries queued while instances are
    // added neither disturb the loop nor get lost.
    const QList<PendingVhdlInstance> pending = pendingVhdl;
    pendingVhdl.clear();
    for (const PendingVhdlInstance& instance : pending)
        addVhdlInstantiation(instance);
}

void HdlCircuitReader::addVhdlInstantiation(const PendingVhdlInstance& pending)
{
    const LocaleMessages& texts = programData->getLocale()->messages;
    // Passing false lets a VHDL instance refer to a module in another language as well. A name
    // found nowhere is skipped without a message here.
    NetlistModule* child = findVhdlModule(pending.moduleName, false);
    if (!child)
        return;
    NetlistModule* parent = pending.parent;
    const QString savedPath = currentPath;
    // Messages should name the file of the instance, not the one read last. The old path is put
    // back at the end, so a return added between the two must restore it as well.
    currentPath = pending.file;
    Assignments assignments;
    for (const QString& item : splitTop(pending.generics, QLatin1Char(','))) {
        // An instance without a generic map still gives one empty part, which must not become an
        // assignment.
        if (item.trimmed().isEmpty())
            continue;
        const int arrow = indexOutside(item, QStringLiteral("=>"));
        const QString value = (arrow >= 0 ? item.mid(arrow + 2) : item).trimmed();
        // "open" means that the generic keeps its default, so no assignment is made. A positional
        // value goes in with an empty name.
        if (!same(value, "open"))
            assignments << qMakePair(arrow >= 0 ? item.left(arrow).trimmed() : QString(), value);
    }
    // May be a variant of `child` made for these generics; the children, the connections and the
    // stored instance all refer to this result.
    NetlistModule* target = instanceModule(parent, child, pending.label, assignments);
    if (!parent->children.contains(target))
        parent->children << target;
    for (auto known = parent->childInstances.cbegin(); known != parent->childInstances.cend(); ++known) {
        // Two instances with different generics may have different variants as keys, so the
        // comparison goes back to the module both come from. A label used twice is reported, but
        // the instance is still added.
        const NetlistModule* origin = known.key()->variantOf ? known.key()->variantOf : known.key();
        if (origin == child && known.value().instanceName == pending.label)
            log.addError(connectionMessage(texts.Error_123ModuleName3IsAlreadyUsed, parent, pending.label));
    }
    ModuleInstantiation instantiation;
    instantiation.moduleName = pending.moduleName;
    instantiation.instanceName = pending.label;
    instantiation.connections = vhdlConnections(pending, target);
    parent->childInstances.insert(target, instantiation);
    currentPath = savedPath;
}

// Turns a port map into pairs of single bits, the port's bit first and the parent's net second. An
// association with an error is logged and left out as a whole, while the others are still
// connected.
QList<QPair<QString, QString>> HdlCircuitReader::vhdlConnections(const PendingVhdlInstance& pending,
                                                                 NetlistModule* child)
{
    const LocaleMessages& texts = programData->getLocale()->messages;
    NetlistModule* parent = pending.parent;
    QList<QPair<QString, QString>> pairs;
    bool named = false, positional = false;
    const QStringList items = splitTop(pending.associations, QLatin1Char(','));
    for (int k = 0; k < items.size(); ++k) {
        const QString item = items.at(k).trimmed();
        if (item.isEmpty())
            continue;
        QString formal, actual;
        const int arrow = indexOutside(item, QStringLiteral("=>"));
        // An item starting with "(" is an aggregate such as (others => '0'). Its arrow belongs to
        // the aggregate, so the item is positional.
        if (arrow >= 0 && !item.startsWith(QLatin1Char('('))) {
            named = true;
            formal = item.left(arrow).trimmed();
            actual = item.mid(arrow + 2).trimmed();
        } else {
            positional = true;
            // With more items than ports, none of the later ones can match either, so one message
            // is enough and the loop ends.
            if (k >= child->ports.size()) {
                log.addError(connectionMessage(texts.Error_123TheSizeOfPorts4DoesNotMatchTheSizeOfSignals5, parent,
                                               pending.label, {QStringLiteral("#"), QStringLiteral("#")}));
                break;
            }
            formal = child->ports.at(k)->name;
            actual = item;
        }
        // The port is deliberately unconnected, so it gets no pairs.
        if (same(actual, "open"))
            continue;
        bool ok = false;
        QString failed;
        const QStringList formalBits = vhdlBits(formal, child, true, -1, &ok, &failed);
        if (!ok) {
            log.addError(connectionMessage(texts.Error_123CantFindPort4, parent, pending.label, {failed}));
            continue;
        }
        const ModulePort* port = vhdlPort(child, vhdlBaseName(formal), true);
        // A constant cannot take the value of an output. The name is looked up as a signal first,
        // so a signal with the name of a constant is still accepted.
        if (port && port->type == OUTPUT_PORT && !parent->findSignal(actual) && parameterOf(parent, actual)) {
            log.addError(connectionMessage(texts.Error_123ConstantValue4CannotBeAssignedToOutputPort5, parent,
                                           pending.label, {actual, port->name}));
            continue;
        }
        // The port's width is passed on because (others => '0') has no size of its own; the formal
        // must be resolved first for this reason.
        const QStringList actualBits = vhdlBits(actual, parent, false, formalBits.size(), &ok, &failed);
        if (!ok) {
            log.addError(connectionMessage(texts.Error_123CantFindSignal4, parent, pending.label, {failed}));
            continue;
        }
        // Bits are paired by position, so both sides must have the same number. A four-bit port on
        // an eight-bit net is refused instead of being cut.
        if (formalBits.size() != actualBits.size()) {
            log.addError(connectionMessage(texts.Error_123TheSizeOfPort45DoesNotMatchTheSizeOfSignal67, parent,
                                           pending.label,
                                           {formal, QString::number(formalBits.size()), actual,
                                            QString::number(actualBits.size())}));
            continue;
        }
        for (int i = 0; i < formalBits.size(); ++i)
            pairs.append({formalBits.at(i), actualBits.at(i)});
    }
    if (named && positional)
        log.addError(connectionMessage(texts.Error_123MixedConnectionTypes, parent, pending.label));
    return pairs;
}

// Lists the single bits that a formal or an actual stands for. `width` is the number of bits
// expected, or -1 when unknown. `failed` is set only together with a false `ok`, and the result is
// to be used only when `ok` is true.
QStringList HdlCircuitReader::vhdlBits(const QString& text, NetlistModule* module, bool formal, int width, bool* ok,
                                      QString* failed)
{
    *ok = true;
    const QString t = text.trimmed();
    QStringList nets;
    if (!formal) {
        // A concatenation a & b(1 downto 0) & '0': its parts in order.
        const QStringList parts = splitTop(t, QLatin1Char('&'));
        if (parts.size() > 1) {
            for (const QString& part : parts) {
                // The width of a single part cannot be told from the whole, so -1 is passed. The
                // caller compares the sum with the port: a & b(1 downto 0) & '0' has four bits if
                // a has one.
                nets += vhdlBits(part, module, false, -1, ok, failed);
                if (!*ok)
                    return {};
            }
            return nets;
        }
    }
    // A string quote may stand behind a base letter, as in x"A5", so it is searched for in the
    // whole text, not only at the start.
    if (!formal && (t.startsWith(QLatin1Char('\'')) || indexOutside(t, QStringLiteral("\"")) >= 0 || t.startsWith(QLatin1Char('(')))) {
        // A literal: '1', "0101", x"A5", (others => '0').
        if (constantBits(t, QString(), {}, width, module, &nets))
            return nets;
        *ok = false;
        *failed = t;
        return {};
    }
    int end = -1;
    const QString inner = parenthesized(t, 0, &end);
    const QString name = vhdlBaseName(t);
    ModulePort* port = vhdlPort(module, name, formal);
    QVector<QPair<int, int>> ranges;
    // Null means that there are no parentheses, so `ranges` stays empty and the whole port or
    // constant is meant. A single index such as x(3) becomes the range 3 to 3.
    if (!inner.isNull()) {
        QString left, right;
        bool leftOk = false, rightOk = false;
        if (splitRange(inner, &left, &right))
            ranges.append({left.toInt(&leftOk), right.toInt(&rightOk)});
        else
            ranges.append({inner.trimmed().toInt(&leftOk), inner.trimmed().toInt(&rightOk)});
        // Both bounds must be plain integers here. An expression such as N-1 does not convert, and
        // the whole text is reported.
        if (!leftOk || !rightOk) {
            *ok = false;
            *failed = t;
            return {};
        }
    }
    // Reached only when no port or net has this name, so signals hide constants. A formal never
    // falls back to a constant.
    if (!port && !formal) {
        // A constant or generic of the unit, or a package constant.
        if (const HdlParam* constant = parameterOf(module, name)) {
            // The expected width applies only to the whole constant; with an index or slice,
            // `ranges` already fixes the number of bits.
            if (constantBits(constant->value, constant->busRange, ranges, ranges.isEmpty() ? width : -1, module,
                             &nets))
                return nets;
            *ok = false;
            *failed = t;
            return {};
        }
    }
    if (!port) {
        *ok = false;
        *failed = name;
        return {};
    }
    const QStringList bits = bitNames(*port, ranges, ok);
    // The name exists but the index or slice does not fit it, so the full text is reported and not
    // just the name.
    if (!*ok)
        *failed = t;
    return bits;
}
