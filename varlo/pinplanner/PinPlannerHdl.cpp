/*
 * Turns HDL netlists into registered instances and keeps the reading they came from.
 * buildCircuitFromHdl filters the file list, surveys it for modules defined twice, reads it
 * through the work runner, and only after the error checks stores the reading and registers ports,
 * macros and IP blocks. Instances created here are passed to the registry with addInstance, while
 * IO cells that belong to the reader's circuit are registered as borrowed and listed in
 * readerInstances. The set-aside functions move a whole reading out of these members and back.
 */
#include "PinPlanner.h"

#include "PlannerHost.h"
#include "foundation/WorkRunner.h"
#include "foundation/utils.h"
#include "hdl/MacroBlock.h"
#include "hdl/ModulePort.h"
#include "hdlnetlist/HdlCircuit.h"
#include "hdlnetlist/HdlCircuitReader.h"
#include "hdlnetlist/NetlistModule.h"
#include "locale/Locale.h"
#include "model/CircuitRegistry.h"
#include "model/IpInstanceData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "placement/IpComponent.h"
#include "placement/IpInstanceLibData.h"
#include "scene/ActionStack.h"
#include "scene/GraphicScene.h"

#include <QFileInfo>
#include <QSet>

namespace {

// Strips line break and bold tags; other markup stays. The text is taken by value, so the caller's
// message is unchanged.
QString withoutTags(QString text)
{
    return text.remove(QStringLiteral("<br>")).remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
}

} // namespace

void PinPlanner::watchLibrary(InstanceData* instance)
{
    // UniqueConnection makes a repeated call for the same instance harmless: one library change
    // still reaches the action stack once.
    connect(instance, &InstanceData::libDataChanged, graphicScene->actionStack(), &ActionStack::slotLibDataChanged,
            Qt::UniqueConnection);
}

void PinPlanner::registerHdlInstance(InstanceData* instance, bool borrowed)
{
    if (borrowed) {
        registry->addBorrowedInstance(instance);
        readerInstances.append(instance);
    }
    else
        registry->addInstance(instance);
    watchLibrary(instance);
}

void PinPlanner::clearHdl()
{
    // The lists hold bare pointers to records, so they are emptied before the circuit that keeps
    // those records alive is released.
    hdlInstances.clear();
    hdlInstancesByName.clear();
    readerInstances.clear();
    hdlCircuit.reset();
}

void PinPlanner::setHdlAside()
{
    // The containers are moved, but the path, name and file list are copied and stay readable
    // until the next reading overwrites them. A reading already set aside is freed by the reset.
    hdlAside.reset(new HdlReading{std::move(hdlCircuit), std::move(hdlInstances), std::move(hdlInstancesByName),
                                  std::move(readerInstances), circuitFilePath, circuitName, hdlFiles});
    // A moved-from Qt container is valid but its content is unspecified; clearing gives the next
    // reading a defined empty start.
    clearHdl();
}

void PinPlanner::bringHdlBack()
{
    if (!hdlAside)
        return;
    // Whatever the failed opening left is released first; without a reading set aside, the
    // function has returned and the current one stays.
    clearHdl();
    hdlCircuit = std::move(hdlAside->circuit);
    hdlInstances = std::move(hdlAside->records);
    hdlInstancesByName = std::move(hdlAside->recordsByName);
    readerInstances = std::move(hdlAside->readerInstances);
    circuitFilePath = hdlAside->filePath;
    circuitName = hdlAside->name;
    hdlFiles = hdlAside->files;
    hdlAside.reset();
}

void PinPlanner::dropHdlAside()
{
    hdlAside.reset();
}

PinPlanner::ModuleSurvey PinPlanner::surveyModules(KelProjectChip* chip, const QList<InstanceLibData*>& libraries,
                                                   ProgramData* data, const QStringList& files)
{
    ModuleSurvey survey;
    // Shared by all files, so a module repeated in one file counts as a duplicate just like one
    // repeated across files. If X is defined three times, the second definition adds it to the
    // duplicates and the third adds nothing.
    QSet<QString> seen;
    for (const QString& path : files) {
        // Only the names are kept; the reader and its records go.
        HdlCircuitReader reader(chip, libraries, data);
        reader.readFile(path);
        QStringList names;
        for (const NetlistModule* module : reader.modules) {
            names << module->name;
            if (seen.contains(module->name)) {
                if (!survey.duplicates.contains(module->name))
                    survey.duplicates << module->name;
            } else {
                seen.insert(module->name);
            }
        }
        survey.modulesByFile.append({path, names});
    }
    return survey;
}

bool PinPlanner::buildCircuitFromHdl(ProgramData* data, const QStringList& files, const QString& topModule)
{
    const LocaleMessages& texts = host->locale()->messages;
    if (files.isEmpty()) {
        message(texts.Info, texts.NoInputFilesSelected);
        return false;
    }
    QStringList kept;
    for (const QString& file : files) {
        // Code 0 keeps the file, and 2 and 3 drop it with a warning. Any other code drops it
        // silently. Reading goes on as long as one file is left.
        switch (isFileAccessible(file)) {
        case 0:
            kept.append(file);
            break;
        case 2:
            message(texts.Warning, withoutTags(texts.FileNotExist1.arg(file)));
            break;
        case 3:
            message(texts.Warning, withoutTags(texts.CannotOpenFile1.arg(file)));
            break;
        default:
            break;
        }
    }
    if (kept.isEmpty()) {
        message(texts.Error, texts.NoInputFilesSelected);
        return false;
    }
    // The files are read off the window's thread: the reader touches only
    // its own records, the chip and the libraries, which stay as they are
    // while the window waits.
    WorkRunner* runner = host->hdlReadRunner();
    ModuleSurvey survey;
    // The lambda fills survey by reference and the next statement reads it, so runWork must not
    // return before the work is done.
    runWork(runner, [&] { survey = surveyModules(currentChip, registry->pinPlannerLibraries(), data, kept); });
    if (!survey.duplicates.isEmpty()) {
        host->showErrorBox(
            texts.Error_MultipleDefinitionsOfModules1WasFound.arg(survey.duplicates.join(QStringLiteral(", "))));
        return false;
    }

    HdlCircuitReader reader(currentChip, registry->pinPlannerLibraries(), data);
    runWork(runner, [&] { reader.read(kept, topModule); });
    // The log is printed before the error check, so a reading that fails still explains itself on
    // the console.
    for (const LogMessage& entry : reader.log.entries)
        host->messageToConsole(MessageLog::line(entry, texts));
    // Up to here neither the registry nor the stored reading has been touched, so each early
    // return leaves the open circuit as it was.
    if (reader.log.errorCount > 0 || !reader.top)
        return false;
    // The reader takes another top module when the named one is missing.
    if (!topModule.isEmpty() && !HdlCircuitReader::names(reader.top, topModule)) {
        host->showErrorBox(texts.TopModule1NotFound.arg(topModule.toHtmlEscaped()));
        return false;
    }

    // The records stay alive as long as the circuit refers to them.
    hdlCircuit = reader.takeCircuit();
    NetlistModule* top = reader.top;
    circuitFilePath = top->filePath;
    hdlFiles = kept;
    // Only the last suffix is cut: "core.top.v" gives "core.top".
    circuitName = QFileInfo(circuitFilePath).completeBaseName();

    // The list keeps each record in the order ports, macros, IP blocks. The hash keeps one record
    // per name, the latest inserted.
    auto record = [this](HdlInstance* r) {
        hdlInstances.append(r);
        hdlInstancesByName.insert(r->name, r);
    };
    for (const QList<ModulePort*>* list : {&top->inputs, &top->outputs, &top->inouts}) {
        for (ModulePort* port : *list) {
            // Several ports can refer to one IO cell. The first registers it; later ones find its
            // name in the registry and only add their own record, so the cell is not listed twice
            // in readerInstances.
            if (port->instance) {
                // The IO cell the netlist connects to the port.
                if (!registry->instanceByName(port->instance->name))
                    registerHdlInstance(port->instance, true);
            } else {
                // A port without an IO cell gets an instance of its own, named after the port and
                // with the port's direction as buffer type. No library entry is set here;
                // matchLibrary can supply one during placement.
                auto* io = new InstanceData;
                io->name = io->shownName = port->name;
                io->cellType = CELL_IO;
                io->bufType = port->type;
                port->instance = io;
                registerHdlInstance(io, false);
            }
            record(port);
        }
    }
    for (MacroBlock* block : top->macroBlocks) {
        auto* macro = new InstanceData;
        macro->name = macro->shownName = block->name;
        macro->cellType = CELL_MACRO;
        macro->typeCanBeChanged = false;
        // A block without a library entry is still registered, so it shows up among the instances
        // and records.
        if (block->libData)
            macro->setLibData(block->libData, false);
        block->instance = macro;
        registerHdlInstance(macro, false);
        record(block);
    }
    for (MacroBlock* block : top->ipBlocks) {
        auto* ip = new IpInstanceData;
        ip->name = ip->shownName = block->name;
        // The cast below is valid only for an entry of type CELL_IP; with any other entry the IP
        // instance gets no components.
        if (block->libData && block->libData->dataType == CELL_IP) {
            for (IpComponent* component : static_cast<IpInstanceLibData*>(block->libData)->components) {
                auto* c = new IpComponentInstanceData;
                // Component names are qualified by the block: component "core" of block "pll"
                // becomes "pll.core", which keeps two blocks with the same parts apart in the
                // registry.
                c->name = c->shownName = ip->name + QLatin1Char('.') + component->name;
                c->typeCanBeChanged = false;
                c->parent = ip;
                c->positionX = component->positionX;
                c->positionY = component->positionY;
                if (component->libData)
                    c->setLibData(component->libData, false);
                ip->components.append(c);
                // Components are registered one by one ahead of their IP instance, but get no
                // record; only the block itself is recorded.
                registerHdlInstance(c, false);
            }
        }
        if (block->libData)
            ip->setLibData(block->libData, false);
        block->instance = ip;
        registerHdlInstance(ip, false);
        record(block);
    }
    return true;
}
