// Uses of known units in VHDL sources: packages named by use clauses and
// units instantiated or called in architecture bodies.
#include "project/ProjectData.h"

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

int wordIndex(const QStringList& words, const QString& word, int from = 0)
{
    for (int i = from; i < words.size(); ++i)
        if (words.at(i).compare(word, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool containsText(const QString& statement, const char* text)
{
    return statement.contains(QLatin1String(text), Qt::CaseInsensitive);
}

bool hasVhdlRecord(const HdlConstruction* unit)
{
    for (const HDLFileData* file : {unit->definitionFileData, unit->descriptionFileData, unit->configurationFileData})
        if (file && file->type == VHDL)
            return true;
    return false;
}

HdlConstruction* lookup(const QMultiHash<QString, HdlConstruction*>& index, const QString& name,
                        HdlConstruction* current)
{
    const QList<HdlConstruction*> units = index.values(name.toLower());
    for (HdlConstruction* unit : units)
        if (hasVhdlRecord(unit))
            return unit;
    return current;
}

void addLibrary(const QStringList& words, int at, const HdlSubDirectory* hdl, QList<HdlLibrary*>* used)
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
QList<HdlConstruction*> usedByClause(const QString& name, const QList<HdlLibrary*>& used)
{
    QList<HdlConstruction*> found;
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return found;
    for (HdlLibrary* library : used) {
        if (library->name.compare(parts.at(0), Qt::CaseInsensitive) != 0)
            continue;
        for (HDLFileData* record : library->fileDatas) {
            auto* vhdl = dynamic_cast<VhdlFileData*>(record);
            if (!vhdl || record->type != VHDL)
                continue;
            for (HdlConstruction* package : vhdl->vhdlPackages)
                if (parts.at(1).compare(QLatin1String("all"), Qt::CaseInsensitive) == 0
                    || parts.at(1).compare(package->name, Qt::CaseInsensitive) == 0)
                    found << package;
        }
        break;
    }
    return found;
}

// A use clause: its packages join the record's used packages (each once) and
// their description files the files to descend into (each once).
void takeUsedPackages(const QString& name, const QList<HdlLibrary*>& used, VhdlFileData* record,
                      QList<HDLFileData*>* fileDatas)
{
    for (HdlConstruction* package : usedByClause(name, used)) {
        if (record->usedPackages.contains(package))
            continue;
        record->usedPackages.append(package);
        if (package->descriptionFileData && !fileDatas->contains(package->descriptionFileData))
            *fileDatas << package->descriptionFileData;
    }
}

QStringList instanceTokens(const QString& statement)
{
    static const QRegularExpression cut(QStringLiteral("(?=[ ,\\(\\)])|(?<=[ ,\\(\\)])"));
    QStringList list = statement.split(cut, Qt::SkipEmptyParts);
    list.removeAll(QStringLiteral(" "));
    return list;
}

bool instantiates(const QStringList& tokens, const HdlConstruction* unit)
{
    for (int i = 0; i + 1 < tokens.size(); ++i) {
        const QString& token = tokens.at(i);
        if (!token.contains(QLatin1Char('.'))) {
            if (token.compare(unit->name, Qt::CaseInsensitive) != 0)
                continue;
            const bool call = tokens.at(i + 1) == QLatin1String("(");
            if ((unit->type == HdlConstruction::MODULE && !call) || (unit->type == HdlConstruction::FUNCTION && call))
                return true;
            continue;
        }
        const HDLFileData* record = unit->definitionFileData;
        if (!record || !record->library)
            continue;
        const QStringList parts = token.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        for (int p = 0; p + 1 < parts.size(); ++p)
            if (parts.at(p).compare(record->library->name, Qt::CaseInsensitive) == 0
                && parts.at(p + 1).compare(unit->name, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

} // namespace

void ProjectData::parseVHDLForModules(HDLFileData* data, ModulesHash& modulesHashMap, QStringList parsedFiles)
{
    auto* record = dynamic_cast<VhdlFileData*>(data);
    if (!record || cancelRebuild)
        return;
    // Once per rebuild: stops recursive and mutually recursive designs and
    // does not read a shared sub-design once per path.
    if (scannedFiles.contains(data->absoluteFilePath))
        return;
    QStringList statements;
    ++scanReads.instance[data->absoluteFilePath];
    if (!readStatements(data, &statements))
        return;
    scannedFiles << data->absoluteFilePath;
    auto* hdl = dynamic_cast<HdlSubDirectory*>(getSubDirectoryByName(QStringLiteral("hdl")));

    QList<HdlLibrary*> usedLibrary;
    if (data->library)
        usedLibrary << data->library;
    HdlConstruction* current = nullptr;
    QString archName;
    QList<HDLFileData*> fileDatas;
    const QStringList keys = indexKeys(modulesHashMap);
    static const QRegularExpression notInstance(QStringLiteral("(\\barchitecture\\b)|(\\bpackage\\b)|(\\bconfiguration\\b)"),
                                                QRegularExpression::CaseInsensitiveOption);

    auto linkPackages = [&](HdlConstruction* unit) {
        for (HdlConstruction* package : record->usedPackages)
            linkChild(unit, package);
    };
    auto descend = [&](HdlConstruction* unit) { descendToDefinition(unit, modulesHashMap, &parsedFiles); };

    for (const QString& statement : statements) {
        const QStringList words = statement.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // 1. end of the architecture
        if (current && containsText(statement, "end") && !archName.isEmpty()) {
            const QRegularExpression end(QStringLiteral("\\bend\\b\\s+\\b%1\\b\\s*").arg(QRegularExpression::escape(archName)),
                                         QRegularExpression::CaseInsensitiveOption);
            if (end.match(statement).hasMatch())
                current = nullptr;
        }
        // 2. library clause
        if (containsText(statement, "library")) {
            const int at = wordIndex(words, QStringLiteral("library"));
            if (at >= 0) {
                if (at + 1 >= words.size())
                    return;
                addLibrary(words, at, hdl, &usedLibrary);
            }
        }
        // 3. use clause
        if (!current && containsText(statement, "use")) {
            const int at = wordIndex(words, QStringLiteral("use"));
            if (at >= 0) {
                if (at + 1 >= words.size())
                    return;
                takeUsedPackages(words.at(at + 1), usedLibrary, record, &fileDatas);
            }
        }
        // 4. architecture header
        if (containsText(statement, "architecture")) {
            const int at = wordIndex(words, QStringLiteral("architecture"));
            if (at == 0 || (at > 0 && words.at(at - 1).compare(QLatin1String("end"), Qt::CaseInsensitive) != 0)) {
                if (at + 1 >= words.size())
                    return;
                archName = words.at(at + 1);
                const int of = wordIndex(words, QStringLiteral("of"));
                if (of >= 0 && of + 1 >= words.size())
                    return;
                const QString entity = of >= 0 ? words.at(of + 1) : words.first();
                HdlConstruction* unit = lookup(modulesHashMap, entity, current);
                if (!unit) {
                    current = nullptr;
                    continue;
                }
                linkPackages(unit);
                descend(unit);
                current = unit;
            }
        }
        // 5. package header
        if (containsText(statement, "package")) {
            const int body = wordIndex(words, QStringLiteral("body"));
            const int at = body >= 0 ? body : wordIndex(words, QStringLiteral("package"));
            if (at >= 0) {
                if (at + 1 >= words.size())
                    return;
                if (HdlConstruction* unit = lookup(modulesHashMap, words.at(at + 1), current)) {
                    linkPackages(unit);
                    descend(unit);
                }
                current = nullptr;
                continue;
            }
        }
        // 6. instantiation
        if (!current || !statement.contains(QLatin1Char(':')) || notInstance.match(statement).hasMatch())
            continue;
        const QStringList tokens = instanceTokens(statement);
        if (tokens.isEmpty() || tokens.first().compare(QLatin1String("end"), Qt::CaseInsensitive) == 0)
            continue;
        for (const QString& key : keys) {
            HdlConstruction* unit = modulesHashMap.value(key);
            if (!unit || unit == current || unit->type == HdlConstruction::PACKAGE
                || !statement.contains(key, Qt::CaseInsensitive) || !instantiates(tokens, unit))
                continue;
            linkChild(current, unit);
            if (unit->descriptionFileData && !fileDatas.contains(unit->descriptionFileData))
                fileDatas << unit->descriptionFileData;
        }
    }

    parsedFiles << data->absoluteFilePath;
    scanCollected(fileDatas, modulesHashMap, parsedFiles);
}

void ProjectData::descendToDefinition(HdlConstruction* unit, ModulesHash& modulesHashMap, QStringList* parsedFiles)
{
    HDLFileData* definition = unit->definitionFileData;
    if (definition && definition != unit->descriptionFileData && !parsedFiles->contains(definition->absoluteFilePath)) {
        parseVhdlDefinitionFileForModules(definition, modulesHashMap, *parsedFiles);
        *parsedFiles << definition->absoluteFilePath;
    }
}

void ProjectData::scanCollected(const QList<HDLFileData*>& fileDatas, ModulesHash& modulesHashMap,
                                const QStringList& parsedFiles)
{
    for (HDLFileData* file : fileDatas)
        if (!parsedFiles.contains(file->absoluteFilePath))
            scanFile(file, modulesHashMap, parsedFiles);
}

void ProjectData::parseVhdlDefinitionFileForModules(HDLFileData* data, ModulesHash& modulesHashMap, QStringList parsedFiles)
{
    auto* record = dynamic_cast<VhdlFileData*>(data);
    if (!record || cancelRebuild)
        return;
    // Once per rebuild: a package declared here names this very file as its
    // definition, and files holding each other's package bodies would
    // otherwise be entered once per path.
    if (definitionScans.contains(data->absoluteFilePath))
        return;
    QStringList statements;
    ++scanReads.definition[data->absoluteFilePath];
    if (!readStatements(data, &statements))
        return;
    definitionScans.insert(data->absoluteFilePath);
    parsedFiles << data->absoluteFilePath;
    auto* hdl = dynamic_cast<HdlSubDirectory*>(getSubDirectoryByName(QStringLiteral("hdl")));
    // The file's own library is visible without a library clause, as in
    // the description scan (VHDL's implicit "library work").
    QList<HdlLibrary*> usedLibrary;
    if (data->library)
        usedLibrary << data->library;
    HdlConstruction* current = nullptr;
    // The files of the used packages, whose own uses link below them.
    QList<HDLFileData*> fileDatas;
    static const QRegularExpression end(QStringLiteral("\\bend\\b\\s+\\b\\w"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : statements) {
        const QStringList words = statement.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (current && containsText(statement, "end") && end.match(statement).hasMatch())
            current = nullptr;
        if (containsText(statement, "library")) {
            const int at = wordIndex(words, QStringLiteral("library"));
            if (at >= 0) {
                if (at + 1 >= words.size())
                    return;
                addLibrary(words, at, hdl, &usedLibrary);
            }
        }
        if (!current && containsText(statement, "use")) {
            const int at = wordIndex(words, QStringLiteral("use"));
            if (at >= 0) {
                if (at + 1 >= words.size())
                    return;
                takeUsedPackages(words.at(at + 1), usedLibrary, record, &fileDatas);
            }
        }
        if (containsText(statement, "entity")) {
            const int at = wordIndex(words, QStringLiteral("entity"));
            if (at >= 0) {
                if (at + 1 >= words.size())
                    return;
                HdlConstruction* unit = lookup(modulesHashMap, words.at(at + 1), current);
                if (unit)
                    for (HdlConstruction* package : record->usedPackages)
                        linkChild(unit, package);
                current = unit;
            }
        }
        if (containsText(statement, "package")) {
            const QString keyword = wordIndex(words, QStringLiteral("body")) >= 0 ? QStringLiteral("body") : QStringLiteral("package");
            const int at = wordIndex(words, keyword);
            if (at < 0)
                continue;
            if (at + 1 >= words.size())
                return;
            if (HdlConstruction* unit = lookup(modulesHashMap, words.at(at + 1), current)) {
                for (HdlConstruction* package : record->usedPackages)
                    linkChild(unit, package);
                descendToDefinition(unit, modulesHashMap, &parsedFiles);
            }
            current = nullptr;
        }
    }
    scanCollected(fileDatas, modulesHashMap, parsedFiles);
}
