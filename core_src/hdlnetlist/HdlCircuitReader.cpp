// HdlCircuitReader: the reading passes, the top module and the records.
#include "hdlnetlist/HdlCircuitReader.h"

#include "config/KelProjectChip.h"
#include "foundation/HdlText.h"
#include "hdl/ModulePort.h"
#include "hdlnetlist/HdlCircuit.h"
#include "hdlnetlist/NetlistModule.h"
#include "hdlnetlist/NetlistText.h"
#include "locale/Locale.h"
#include "placement/InstanceLibData.h"
#include "programdata/ConfigExpressions.h"
#include "programdata/ProgramData.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <utility>

HdlCircuitReader::HdlCircuitReader(KelProjectChip* projectChip, const QList<InstanceLibData*>& libraryCells,
                                   ProgramData* data)
    : programData(data)
    , chip(projectChip)
    , libDataList(libraryCells)
    , circuit(std::make_unique<HdlCircuit>())
{
}

HdlCircuitReader::~HdlCircuitReader() = default;

std::unique_ptr<HdlCircuit> HdlCircuitReader::takeCircuit()
{
    // Set before the move, which leaves the member null. The reader's own lists and top still
    // point at the records afterwards, so they stay valid only as long as the caller keeps the
    // circuit.
    circuit->top = top;
    std::unique_ptr<HdlCircuit> taken = std::move(circuit);
    circuit = std::make_unique<HdlCircuit>();
    return taken;
}

NetlistModule* HdlCircuitReader::newModule()
{
    // Adopted at once, so a module abandoned before complete() is still freed with the circuit.
    auto* module = circuit->adopt(new NetlistModule(&log));
    module->reader = this;
    return module;
}

void HdlCircuitReader::complete(NetlistModule* module, const QString& path)
{
    // The path comes first because names() below picks the language, and so the letter-case rule,
    // from it.
    module->filePath = path;
    modules << module;
    // With duplicate names the first module keeps the exact-name entry, while vhdlNameIndex
    // collects them in list order.
    if (!moduleIndex.contains(module->name))
        moduleIndex.insert(module->name, module);
    vhdlNameIndex[NetlistText::vhdlKey(module->name)] << module;
    // The first match stays the top. With an empty topName nothing is chosen here and read() falls
    // back to findTopModule().
    if (!top && !topName.isEmpty() && names(module, topName))
        top = module;
}

bool HdlCircuitReader::names(const NetlistModule* module, const QString& name)
{
    if (NetlistText::languageOf(module->filePath) == NetlistText::Language::Vhdl)
        return NetlistText::sameVhdlName(module->name, name);
    return module->name == name;
}

NetlistModule* HdlCircuitReader::findModuleByName(const QString& name) const
{
    return moduleIndex.value(name, nullptr);
}

void HdlCircuitReader::read(const QStringList& files, const QString& topModuleName)
{
    fileList = files;
    topName = topModuleName;
    if (!chip)
        log.addWarning(QStringLiteral("No chip is open: library cells of the netlist are not placed."));
    prepareLibrary();

    QStringList verilogFiles;
    QStringList vhdlFiles;
    for (const QString& path : files) {
        switch (NetlistText::languageOf(path)) {
        case NetlistText::Language::Verilog:
            // Runs for the whole file list before readVerilogFiles() starts, so defines from a
            // later file are known when an earlier one is read.
            readVerilogDefines(path);
            verilogFiles << path;
            break;
        case NetlistText::Language::Vhdl:
            vhdlFiles << path;
            break;
        case NetlistText::Language::None:
            break;
        }
    }
    readVerilogFiles(verilogFiles);
    readVhdlFiles(vhdlFiles);
    // Instantiations wait until the modules of both languages are listed, so an instance can refer
    // to a module in a later file or in the other language.
    collectVerilogInstantiations(verilogFiles);
    collectVhdlInstantiations(vhdlFiles);
    // Also reached when a requested top name matched no module; findTopModule() then replaces
    // topName.
    if (!top)
        findTopModule();
    if (top) {
        // The top is used with its own parameter values, so warnings held back for missing generic
        // defaults are due now, before flattening.
        releaseHeld(top);
        top->flattenHierarchy();
    }
    // The texts were kept only to read modules again with other values.
    sources.clear();
    unitTypes.clear();
}

void HdlCircuitReader::readFile(const QString& path)
{
    switch (NetlistText::languageOf(path)) {
    case NetlistText::Language::Verilog:
        scanVerilogModules(path);
        break;
    case NetlistText::Language::Vhdl:
        scanVhdlEntities(path);
        break;
    case NetlistText::Language::None:
        fileList << path;
        break;
    }
}

// Collects the modules that others instantiate, then takes the first listed one left over. If A
// instantiates B through a copy with other values, the copy counts for B through variantOf, so A
// is chosen. When modules instantiate each other in a ring and none is left over, top stays
// unchanged.
void HdlCircuitReader::findTopModule()
{
    QSet<const NetlistModule*> instantiated;
    for (const NetlistModule* parent : qAsConst(modules))
        for (NetlistModule* child : parent->children)
            if (child != parent && parent->childInstances.contains(child))
                instantiated.insert(child->variantOf ? child->variantOf : child);
    for (NetlistModule* module : qAsConst(modules)) {
        if (!instantiated.contains(module)) {
            top = module;
            topName = module->name;
            return;
        }
    }
}

void HdlCircuitReader::prepareLibrary()
{
    if (libraryReady)
        return;
    // Set before the chip test, so a later call returns at once even when there was no chip and
    // the library stayed empty.
    libraryReady = true;
    if (!chip)
        return;
    // The first usable cell of a name wins. A cell of kind None is not inserted, so a later cell
    // with the same name can still be taken.
    for (InstanceLibData* cell : qAsConst(libDataList)) {
        if (!cell || library.contains(cell->name))
            continue;
        CellKind kind = CellKind::None;
        if (chip->chip_io_types.contains(cell->destCellType))
            kind = CellKind::Io;
        else if (chip->chip_another_types.contains(cell->destCellType))
            kind = CellKind::Macro;
        else if (chip->chip_le_types.contains(cell->destCellType) && cell->dataType == CELL_IP)
            kind = CellKind::Ip;
        if (kind != CellKind::None)
            library.insert(cell->name, {cell, kind});
    }
}

HdlCircuitReader::LibraryCell HdlCircuitReader::libraryCell(const QString& name) const
{
    return library.value(name);
}

bool HdlCircuitReader::refusesCharacters(const QString& path, const QVector<NetlistText::Statement>& statements,
                                         NetlistText::Language language)
{
    using Fault = NetlistText::LexicalFault;
    const Fault fault = NetlistText::lexicalFault(statements, language);
    const LocaleMessages& texts = programData->getLocale()->messages;
    QString reason;
    switch (fault.kind) {
    case Fault::None:
        return false;
    case Fault::Character:
        reason = MessageLog::fill(texts.HdlFaultCharacter1, {fault.character});
        break;
    case Fault::NameStart:
        reason = MessageLog::fill(texts.HdlFaultNameStart12, {fault.word, fault.character});
        break;
    case Fault::NumberDigit:
        reason = MessageLog::fill(texts.HdlFaultNumberDigit12, {fault.word, fault.character});
        break;
    case Fault::OpenExtendedName:
        reason = MessageLog::fill(texts.HdlFaultOpenExtendedName1, {fault.word});
        break;
    }
    log.addError(MessageLog::fill(texts.Error_123HdlFileNotRead, {path, QString::number(fault.line), reason}));
    return true;
}

bool HdlCircuitReader::refusesDamage(const QString& path, const NetlistText::FileText& file,
                                     const QVector<NetlistText::Statement>& statements)
{
    const LocaleMessages& texts = programData->getLocale()->messages;
    if (file.nulLine > 0) {
        log.addError(MessageLog::fill(texts.Error_12HdlLineHoldsNulByte, {path, QString::number(file.nulLine)}));
        return true;
    }
    if (file.notUtf8Lines.isEmpty())
        return false;
    // U+FFFD can also be a validly written character, so finding it in a statement is not enough:
    // its line must also be in notUtf8Lines, which has to be in ascending order for the binary
    // search. A listed line whose bad bytes were only in a comment does not refuse the file.
    for (const NetlistText::Statement& statement : statements) {
        for (int at = statement.text.indexOf(QChar(QChar::ReplacementCharacter)); at >= 0;
             at = statement.text.indexOf(QChar(QChar::ReplacementCharacter), at + 1)) {
            const int line = statement.lineAt(at);
            if (std::binary_search(file.notUtf8Lines.cbegin(), file.notUtf8Lines.cend(), line)) {
                log.addError(MessageLog::fill(texts.Error_12VerilogFileNotUtf8, {path, QString::number(line)}));
                return true;
            }
        }
    }
    return false;
}

QString HdlCircuitReader::moduleFileName(const NetlistModule* module) const
{
    // filePath is filled by complete(), so a module still being read is reported under
    // currentPath.
    const QString path = module->filePath.isEmpty() ? currentPath : module->filePath;
    return QFileInfo(path).fileName();
}

namespace {

// The records keep each range right bound first; bits go in written order.
ModulePort writtenOrder(ModulePort port)
{
    // Works on the by-value copy, so the stored port keeps its order. For [7:0] the record holds
    // start 0 and end 7; after the swap start is 7 and end 0, and the bits run from 7 down.
    std::swap(port.startIndexVector, port.endIndexVector);
    std::swap(port.startIndexArr1, port.endIndexArr1);
    std::swap(port.startIndexArr2, port.endIndexArr2);
    return port;
}

} // namespace

QStringList HdlCircuitReader::bitNames(const ModulePort& port, const QVector<QPair<int, int>>& ranges,
                                       bool* ok) const
{
    *ok = true;
    QString error;
    // The call makes new ports; only their names are wanted, so they are deleted below. Its error
    // text is dropped, and an empty result is what makes ok false.
    const QList<ModulePort*> bits = programData->convertBusToIndividualPins(writtenOrder(port), ranges, &error);
    QStringList names;
    names.reserve(bits.size());
    for (const ModulePort* bit : bits)
        names << bit->name;
    qDeleteAll(bits);
    if (names.isEmpty())
        *ok = false;
    return names;
}

void HdlCircuitReader::addBits(NetlistModule* module, ModulePort* port, QList<ModulePort*>* list)
{
    // A scalar port goes into the list as it is, whereas a bus is replaced by new single-bit ports
    // handed to ownPort().
    if (!port->isBus) {
        *list << port;
        return;
    }
    QString error;
    const QList<ModulePort*> bits = programData->convertBusToIndividualPins(writtenOrder(*port), {}, &error);
    for (ModulePort* bit : bits)
        *list << module->ownPort(bit);
    if (!bits.isEmpty())
        return;
    // From here on the port gave no bits, and the code looks for the reason: first the converter's
    // own error, then a bound with a bracket, then a bound that fails to evaluate. Only one
    // message is given.
    const QString where = MessageLog::fill(QStringLiteral("%1: Module '%2': "), {moduleFileName(module), module->name});
    if (!error.isEmpty()) {
        log.addError(where + error);
        return;
    }
    // Each left bound comes before its right one, since records store the right bound as start;
    // the first faulty bound in written order is the one named.
    const QStringList bounds = {port->endIndexVector, port->startIndexVector, port->endIndexArr1,
                                port->startIndexArr1, port->endIndexArr2,   port->startIndexArr2};
    for (const QString& bound : bounds) {
        if (bound.contains(QLatin1Char('['))) {
            log.addError(where + MessageLog::fill(QStringLiteral("Port '%1': The bound '%2' is not plain arithmetic; it is not evaluated."),
                                                  {port->name, bound}));
            return;
        }
    }
    for (const QString& bound : bounds) {
        bool failed = false;
        if (!bound.isEmpty())
            programData->expressions().calculateValue(bound, &failed);
        if (!failed)
            continue;
        const QString warning =
            where + (overlong.contains({module, bound})
                         ? MessageLog::fill(QStringLiteral("Port '%1': The bound '%2' cannot be evaluated: its parameters "
                                                           "make an expression nested too deep or too long (more than %3 "
                                                           "characters); the port has no bits."),
                                            {port->name, bound, QString::number(HdlText::MaxSubstitutedLength)})
                         : MessageLog::fill(QStringLiteral("Port '%1': The bound '%2' cannot be evaluated; the port has no bits."),
                                            {port->name, bound}));
        // A generic without a default: said only if the entity is used
        // without a value for it.
        auto source = sources.find(module);
        // For a port such as (N-1 downto 0) where N has no default, the bound N-1 fails. With N in
        // unset, the warning waits in held. Once the source is released, or for a module without a
        // stored source, it is logged directly.
        if (source != sources.end() && !source->released) {
            for (const QString& generic : qAsConst(source->unset)) {
                // A VHDL extended identifier is no word: looked for as written.
                if (generic.startsWith(QLatin1Char('\\')) ? bound.contains(generic) : HdlText::hasKeyword(bound, generic)) {
                    source->held << warning;
                    return;
                }
            }
        }
        log.addWarning(warning);
        return;
    }
    log.addWarning(where + MessageLog::fill(QStringLiteral("Port '%1' has no bits."), {port->name}));
}
