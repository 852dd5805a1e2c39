// Uses of known units in VHDL sources: packages named by use clauses and
// units instantiated or called in architecture bodies.
#include "project/HierarchyScanFrame.h"

#include "foundation/RegularFile.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "hdl/VhdlFileData.h"
#include "hdl/VhdlParser.h"
#include "sources/HdlLibrary.h"
#include "sources/HdlSubDirectory.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Keeps only the text in front of the first NUL byte before splitting it. When the file cannot be
// opened it returns false and leaves the list as it was.
bool readStatements(const HDLFileData* data, QStringList* statements)
{
    QFile file;
    QString reason;
    if (!openRegularFile(file, data->absoluteFilePath, &reason, QIODevice::Text))
        return false;
    QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    *statements = VhdlParser::splitStatements(QString::fromUtf8(bytes));
    return true;
}

// Compares whole blank-separated words without regard to case, starting at `from`; -1 means that
// no word is equal. "body" is not found in a word such as "bodywork".
int wordIndex(const QStringList& words, const QString& word, int from = 0)
{
    for (int i = from; i < words.size(); ++i)
        if (words.at(i).compare(word, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A cheap substring test that only rules statements out: "end" is also found in "pending". Callers
// therefore follow it with wordIndex or a pattern before they act on the keyword.
bool containsText(const QString& statement, const char* text)
{
    return statement.contains(QLatin1String(text), Qt::CaseInsensitive);
}

// A unit counts as VHDL as soon as one of its three records is a VHDL file; records that are null
// are passed over.
bool hasVhdlRecord(const HdlConstruction* unit)
{
    for (const HDLFileData* file : {unit->definitionFileData, unit->descriptionFileData, unit->configurationFileData})
        if (file && file->type == VHDL)
            return true;
    return false;
}

// Cuts at the empty positions before and after each blank, comma and parenthesis, so these
// delimiters survive as tokens of their own, and then drops the blanks. "u1 : sub port map(a, b)"
// becomes u1, :, sub, port, map, (, a, the comma, b and ). The kept "(" is what instantiates needs
// to tell a call from an instance.
QStringList instanceTokens(const QString& statement)
{
    static const QRegularExpression cut(QStringLiteral("(?=[ ,\\(\\)])|(?<=[ ,\\(\\)])"));
    QStringList list = statement.split(cut, Qt::SkipEmptyParts);
    list.removeAll(QStringLiteral(" "));
    return list;
}

// A token naming the unit (an instance or a component instantiation, with
// or without a map behind it, or a call), or a library-qualified name of it
// ("entity work.sub").
bool instantiates(const QStringList& tokens, const HdlConstruction* unit)
{
    for (int i = 0; i < tokens.size(); ++i) {
        const QString& token = tokens.at(i);
        if (!token.contains(QLatin1Char('.'))) {
            if (token.compare(unit->name, Qt::CaseInsensitive) != 0)
                continue;
            // In "u1 : sub port map (a)" the token after sub is "port", so a MODULE named sub
            // matches. In "y : f(x)" the name is followed directly by "(", which only a FUNCTION
            // matches. A name in the wrong form does not end the search, as a later token may
            // still fit.
            const bool call = i + 1 < tokens.size() && tokens.at(i + 1) == QLatin1String("(");
            if ((unit->type == HdlConstruction::MODULE && !call) || (unit->type == HdlConstruction::FUNCTION && call))
                return true;
            continue;
        }
        // A dotted name is checked against the library of the unit's definition record, so a unit
        // without that record or library can only be matched by its plain name.
        const HDLFileData* record = unit->definitionFileData;
        if (!record || !record->library)
            continue;
        const QStringList parts = token.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        // The library and the unit must be neighbouring parts, in this order: "work.sub" matches
        // sub in library work, while "work.pkg.sub" does not unless a library is called pkg.
        for (int p = 0; p + 1 < parts.size(); ++p)
            if (parts.at(p).compare(record->library->name, Qt::CaseInsensitive) == 0
                && parts.at(p + 1).compare(unit->name, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

} // namespace

// The index is keyed by lower-case names and can hold several units for one name; the first with a
// VHDL record wins. An unknown name gives back `current`, so the result is null only when no unit
// was open either.
HdlConstruction* HierarchyScan::lookup(const QString& name, HdlConstruction* current) const
{
    const QList<HdlConstruction*> units = index.values(name.toLower());
    for (HdlConstruction* unit : units)
        if (hasVhdlRecord(unit))
            return unit;
    return current;
}

// Needs a word behind `at`, which clauses checks before calling. A name that no known library has
// is ignored without stopping the scan, and a library already in the list is not added again.
void HierarchyScan::addLibrary(const QStringList& words, int at, QList<HdlLibrary*>* used) const
{
    if (!hdl)
        return;
    for (HdlLibrary* library : hdl->libraries)
        if (library->name.compare(words.at(at + 1), Qt::CaseInsensitive) == 0) {
            if (!used->contains(library))
                used->append(library);
            return;
        }
}

// The packages a use clause names; none without a second part.
QList<HdlConstruction*> HierarchyScan::usedByClause(const QString& name, const QList<HdlLibrary*>& used)
{
    // Only the first two parts count: "work.pkg.all" asks for pkg in library work, and the last
    // part is not looked at.
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return {};
    for (HdlLibrary* library : used) {
        if (library->name.compare(parts.at(0), Qt::CaseInsensitive) != 0)
            continue;
        // The library's packages in record order, listed once per rebuild.
        auto known = libraryPackages.find(library);
        // Walking all records of a library for every use clause would be slow, so the first clause
        // for a library fills both the ordered list and the lookup by folded name, and later
        // clauses read them from libraryPackages.
        if (known == libraryPackages.end()) {
            LibraryPackages packages;
            for (HDLFileData* record : library->fileDatas) {
                auto* vhdl = dynamic_cast<VhdlFileData*>(record);
                if (!vhdl || record->type != VHDL)
                    continue;
                for (HdlConstruction* package : vhdl->vhdlPackages) {
                    packages.all << package;
                    packages.byName[scanwords::folded(package->name)] << package;
                }
            }
            known = libraryPackages.insert(library, packages);
        }
        // "work.all" stands for all packages of the library. Otherwise the name picks its
        // packages, and an unknown name yields an empty list.
        if (parts.at(1).compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
            return known->all;
        return known->byName.value(scanwords::folded(parts.at(1)));
    }
    return {};
}

// A use clause: its packages join the record's used packages (each once) and
// their description files the files to descend into (each once).
void HierarchyScan::takeUsedPackages(const QString& name, Frame& frame)
{
    // The static cast relies on openVhdl, which refuses a frame whose data is not a VhdlFileData
    // before a statement is read.
    auto* record = static_cast<VhdlFileData*>(frame.data);
    for (HdlConstruction* package : usedByClause(name, frame.usedLibrary)) {
        if (record->usedPackages.contains(package))
            continue;
        record->usedPackages.append(package);
        collect(frame, package->descriptionFileData);
    }
}

// Links all packages the record has gathered so far, not only those named directly before this
// unit. It must therefore run after the use clauses ahead of the unit have been read.
void HierarchyScan::linkPackages(Frame& frame, HdlConstruction* unit)
{
    for (HdlConstruction* package : static_cast<VhdlFileData*>(frame.data)->usedPackages)
        link(unit, package);
}

// Returns false only when "library" or "use" is the last word and so names nothing; describe and
// define then stop reading the file. A name that is merely unknown does not stop them.
bool HierarchyScan::clauses(Frame& frame, const QString& statement, const QStringList& words)
{
    if (containsText(statement, "library")) {
        const int at = wordIndex(words, QStringLiteral("library"));
        if (at >= 0) {
            if (at + 1 >= words.size())
                return false;
            addLibrary(words, at, &frame.usedLibrary);
        }
    }
    // A use clause counts only before a unit.
    if (!frame.current && containsText(statement, "use")) {
        const int at = wordIndex(words, QStringLiteral("use"));
        if (at >= 0) {
            if (at + 1 >= words.size())
                return false;
            takeUsedPackages(words.at(at + 1), frame);
        }
    }
    return true;
}

// Gives the position of the word just before the package's name: 1 for "package body pkg is" and 0
// for "package pkg is", so the name is at the result plus one in both. -1 means no package header.
int HierarchyScan::packageAt(const QString& statement, const QStringList& words)
{
    if (!containsText(statement, "package"))
        return -1;
    const int body = wordIndex(words, QStringLiteral("body"));
    return body >= 0 ? body : wordIndex(words, QStringLiteral("package"));
}

// A package does not become the current unit, so the statements inside it link no instances. If
// its definition has to be scanned first, the frame is marked AfterPackage and the reader finishes
// the statement when it gets it again.
HierarchyScan::Outcome HierarchyScan::packageHeader(Frame& frame, const QStringList& words, int at, Request* request)
{
    if (at + 1 >= words.size())
        return Outcome::Stop;
    if (HdlConstruction* unit = lookup(words.at(at + 1), frame.current)) {
        linkPackages(frame, unit);
        if (needsDefinition(frame, unit, request)) {
            frame.resume = Resume::AfterPackage;
            return Outcome::Descend;
        }
    }
    frame.current = nullptr;
    return Outcome::Next;
}

// Asks for a scan of the definition only if it is in another file than the description and that
// file is not already on the path, which keeps the descent from entering it again. The path is
// remembered in the frame because definitionDone needs it after the scan.
bool HierarchyScan::needsDefinition(Frame& frame, HdlConstruction* unit, Request* request)
{
    HDLFileData* definition = unit->definitionFileData;
    if (!definition || definition == unit->descriptionFileData || onPath(frame, definition->absoluteFilePath))
        return false;
    frame.definition = definition->absoluteFilePath;
    request->data = definition;
    request->kind = Kind::Definition;
    request->inherits = true;
    return true;
}

// Called when a waiting statement resumes. The definition's file joins the path only now, after
// its own scan has ended.
void HierarchyScan::definitionDone(Frame& frame)
{
    addToPath(frame, frame.definition);
    frame.definition.clear();
}

// The caller passes the set and the counter, so description scans and definition scans are tracked
// apart and one file can be read once by each. Returns false when there is nothing to read: no
// VHDL record, a cancelled scan, a file already done or one that cannot be opened.
bool HierarchyScan::openVhdl(Frame& frame, QSet<QString>* done, QHash<QString, int>* counts)
{
    frame.started = true;
    if (!dynamic_cast<VhdlFileData*>(frame.data) || cancelled())
        return false;
    const QString& path = frame.data->absoluteFilePath;
    if (done->contains(path))
        return false;
    // Counted before reading, so an attempt that fails to open the file counts too, while the file
    // is marked as done only after it was read.
    ++(*counts)[path];
    if (!readStatements(frame.data, &frame.statements))
        return false;
    done->insert(path);
    // The file's own library is visible without a library clause (VHDL's
    // implicit "library work").
    if (frame.data->library)
        frame.usedLibrary << frame.data->library;
    return true;
}

// Feeds the statements to `read` until one asks for a descent or a stop. It can be left and
// entered again in the middle of a file, as its position is held in the frame. Next is returned
// only when the whole file has been read.
HierarchyScan::Outcome HierarchyScan::readOn(Frame& frame, Request* request, Reader read)
{
    // A statement waiting for its definition scan goes on first.
    while (frame.resume != Resume::None || frame.next < frame.statements.size()) {
        if (cancelled())
            return Outcome::Stop;
        // `next` moves on before the statement is read, so a resumed one is still at next - 1. If
        // statement 4 asks for a descent, next is 5; on return it stays 5 and statement 4 is
        // handed over again. Testing resume in the loop condition lets even the last statement
        // finish this way.
        if (frame.resume == Resume::None)
            ++frame.next;
        const Outcome outcome = (this->*read)(frame, frame.statements.at(frame.next - 1), request);
        if (outcome != Outcome::Next)
            return outcome;
    }
    frame.statements.clear();
    return Outcome::Next;
}

// Returns true when the request names a file to scan before this frame goes on, either a
// definition needed in mid-file or a file collected for descent.
bool HierarchyScan::stepDescription(Frame& frame, Request* request)
{
    // Once per rebuild: stops recursive and mutually recursive designs and
    // does not read a shared sub-design once per path.
    if (!frame.started && !openVhdl(frame, &scanned, &reads->instance))
        return false;
    // A negative descent means that statements are still being read. The collected files are
    // entered only after all of them, when descent becomes 0.
    if (frame.descent < 0) {
        const Outcome read = readOn(frame, request, &HierarchyScan::describe);
        if (read != Outcome::Next)
            return read == Outcome::Descend;
        addToPath(frame, frame.data->absoluteFilePath);
        frame.descent = 0;
    }
    return nextDescent(frame, request);
}

// Handles one statement in a fixed order: a closing "end" comes first, so that clauses behind the
// architecture are seen with no unit open, and instances come last, when the unit they belong to
// is known.
HierarchyScan::Outcome HierarchyScan::describe(Frame& frame, const QString& statement, Request* request)
{
    const QStringList words = statement.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Copied and reset first, because the same statement may set it anew further down, when a
    // resumed architecture statement reaches packageHeader.
    const Resume resume = frame.resume;
    frame.resume = Resume::None;
    // Steps 1 to 4 were done before the descent and must not run again, or the same definition
    // could be asked for anew. The unit put aside in `waiting` becomes current and the statement
    // goes on at step 5.
    if (resume == Resume::AfterArchitecture) {
        definitionDone(frame);
        frame.current = frame.waiting;
        return describeFromPackage(frame, statement, words, request);
    }
    // The header was the last step of its statement, so only its clean-up is left.
    if (resume == Resume::AfterPackage) {
        definitionDone(frame);
        frame.current = nullptr;
        return Outcome::Next;
    }
    // 1. end of the architecture
    if (frame.current && containsText(statement, "end") && !frame.archName.isEmpty()
        && frame.archEnd.match(statement).hasMatch())
        frame.current = nullptr;
    // 2., 3. library and use clauses
    if (!clauses(frame, statement, words))
        return Outcome::Stop;
    // 4. architecture header
    if (containsText(statement, "architecture")) {
        const int at = wordIndex(words, QStringLiteral("architecture"));
        // "end architecture rtl" closes an architecture and must not be taken for a header.
        if (at == 0 || (at > 0 && words.at(at - 1).compare(QLatin1String("end"), Qt::CaseInsensitive) != 0)) {
            if (at + 1 >= words.size())
                return Outcome::Stop;
            // "architecture rtl of cpu is" sets archName to rtl and archEnd to a pattern that
            // matches "end rtl", and looks up cpu. The name is escaped because it becomes part of
            // a pattern.
            frame.archName = words.at(at + 1);
            frame.archEnd = QRegularExpression(
                QStringLiteral("\\bend\\b\\s+\\b%1\\b\\s*").arg(QRegularExpression::escape(frame.archName)),
                QRegularExpression::CaseInsensitiveOption);
            const int of = wordIndex(words, QStringLiteral("of"));
            if (of >= 0 && of + 1 >= words.size())
                return Outcome::Stop;
            const QString entity = of >= 0 ? words.at(of + 1) : words.first();
            HdlConstruction* unit = lookup(entity, frame.current);
            if (!unit) {
                frame.current = nullptr;
                return Outcome::Next;
            }
            linkPackages(frame, unit);
            if (needsDefinition(frame, unit, request)) {
                // The unit is not made current yet: it waits here until its definition has been
                // scanned.
                frame.waiting = unit;
                frame.resume = Resume::AfterArchitecture;
                return Outcome::Descend;
            }
            frame.current = unit;
        }
    }
    return describeFromPackage(frame, statement, words, request);
}

// The tail of describe, kept apart so that a statement resumed after its architecture's definition
// can enter here directly.
HierarchyScan::Outcome HierarchyScan::describeFromPackage(Frame& frame, const QString& statement,
                                                          const QStringList& words, Request* request)
{
    // 5. package header
    const int at = packageAt(statement, words);
    if (at >= 0)
        return packageHeader(frame, words, at, request);
    // 6. instantiation
    instances(frame, statement);
    return Outcome::Next;
}

void HierarchyScan::instances(Frame& frame, const QString& statement)
{
    static const QRegularExpression notInstance(QStringLiteral("(\\barchitecture\\b)|(\\bpackage\\b)|(\\bconfiguration\\b)"),
                                                QRegularExpression::CaseInsensitiveOption);
    // An instance carries a label and so needs a colon. Header statements can hold one as well,
    // which is why the three keywords are excluded.
    if (!frame.current || !statement.contains(QLatin1Char(':')) || notInstance.match(statement).hasMatch())
        return;
    const QStringList tokens = instanceTokens(statement);
    if (tokens.isEmpty() || tokens.first().compare(QLatin1String("end"), Qt::CaseInsensitive) == 0)
        return;
    // The units a token can name: by the token, or by a part of a dotted one.
    QSet<QString> names;
    for (const QString& token : tokens) {
        if (!token.contains(QLatin1Char('.'))) {
            names.insert(scanwords::folded(token));
            continue;
        }
        const QStringList parts = token.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        // The first part is skipped because instantiates accepts a unit only behind its library:
        // "work.sub" adds sub but not work.
        for (int p = 1; p < parts.size(); ++p)
            names.insert(scanwords::folded(parts.at(p)));
    }
    // The folded names only narrow the known units down to candidates; instantiates then decides
    // by the unit's type, the following token and the library. Packages are left out because
    // linkPackages links them, and a unit is not linked to itself.
    for (int key : scanwords::positions(foldedKeys(), names, {})) {
        HdlConstruction* unit = unitOfKey.at(key);
        if (!unit || unit == frame.current || unit->type == HdlConstruction::PACKAGE
            || !statement.contains(keys.at(key), Qt::CaseInsensitive) || !instantiates(tokens, unit))
            continue;
        link(frame.current, unit);
        collect(frame, unit->descriptionFileData);
    }
}

bool HierarchyScan::stepDefinition(Frame& frame, Request* request)
{
    // Once per rebuild: a package declared here names this very file as its
    // definition, and files holding each other's package bodies would
    // otherwise be entered once per path.
    if (!frame.started) {
        if (!openVhdl(frame, &definitionScans, &reads->definition))
            return false;
        // Added before reading, unlike in stepDescription: needsDefinition then finds this file on
        // the path and does not ask for it again.
        addToPath(frame, frame.data->absoluteFilePath);
    }
    if (frame.descent < 0) {
        const Outcome read = readOn(frame, request, &HierarchyScan::define);
        if (read != Outcome::Next)
            return read == Outcome::Descend;
        frame.descent = 0;
    }
    // The files of the used packages, whose own uses link below them.
    return nextDescent(frame, request);
}

// The counterpart of describe for definition files: it opens units at "entity" instead of
// "architecture" and links used packages, but looks for no instances.
HierarchyScan::Outcome HierarchyScan::define(Frame& frame, const QString& statement, Request* request)
{
    // Only packageHeader makes a statement wait here, so AfterPackage is the one state to resume
    // from.
    if (frame.resume == Resume::AfterPackage) {
        frame.resume = Resume::None;
        definitionDone(frame);
        frame.current = nullptr;
        return Outcome::Next;
    }
    // Needs a word behind "end": "end cpu" closes the unit, and so does "end if", while a bare
    // "end" does not.
    static const QRegularExpression end(QStringLiteral("\\bend\\b\\s+\\b\\w"), QRegularExpression::CaseInsensitiveOption);
    const QStringList words = statement.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (frame.current && containsText(statement, "end") && end.match(statement).hasMatch())
        frame.current = nullptr;
    if (!clauses(frame, statement, words))
        return Outcome::Stop;
    if (containsText(statement, "entity")) {
        const int at = wordIndex(words, QStringLiteral("entity"));
        if (at >= 0) {
            if (at + 1 >= words.size())
                return Outcome::Stop;
            HdlConstruction* unit = lookup(words.at(at + 1), frame.current);
            if (unit)
                linkPackages(frame, unit);
            // Set even when null. While a unit is current, clauses takes no use clause, so this
            // decides whether later ones count.
            frame.current = unit;
        }
    }
    const int at = packageAt(statement, words);
    return at >= 0 ? packageHeader(frame, words, at, request) : Outcome::Next;
}
