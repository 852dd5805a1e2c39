#pragma once

#include "foundation/Enums.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class CellObject;
class CircuitRegistry;
class GraphicScene;
class HdlCircuit;
class HdlInstance;
class InstanceData;
class InstanceLibData;
class KelProjectChip;
class PlannerHost;
class ProgramData;
class UnitedInstanceData;

// The pin planner's work on the circuit registry and the scene: the circuit
// read from HDL netlists, mapping requests, automatic placement, uniting
// and disuniting IO instances. No widgets: the window is reached through
// PlannerHost; every edit goes through the scene's undoable operations.
class PinPlanner : public QObject
{
    Q_OBJECT

public:
    PinPlanner(CircuitRegistry* registry, GraphicScene* scene, PlannerHost* host, QObject* parent = nullptr);
    ~PinPlanner() override;

    // The open chip (not owned, may be null) and the work mode.
    void setChip(KelProjectChip* chip) { currentChip = chip; }
    KelProjectChip* chip() const { return currentChip; }
    void setPinPlannerMode(bool on) { pinPlanner = on; }
    bool pinPlannerMode() const { return pinPlanner; }
    CircuitRegistry* circuit() const { return registry; }
    GraphicScene* scene() const { return graphicScene; }
    PlannerHost* plannerHost() const { return host; }

    // ---- Circuit from HDL netlists -------------------------------------
    // The modules each file defines, every file read on its own: the names
    // by file in the order read, and the names defined more than once (each
    // once, in the order found).
    struct ModuleSurvey {
        QList<QPair<QString, QStringList>> modulesByFile;
        QStringList duplicates;
    };
    static ModuleSurvey surveyModules(KelProjectChip* chip, const QList<InstanceLibData*>& libraries,
                                      ProgramData* data, const QStringList& files);
    // Checks the files, reads them and registers the top module's ports,
    // macro and IP instances. A module defined twice is an error box and
    // nothing is read. Every message of the reading goes to the console;
    // one error, no top module, or a named top module that no file defines
    // (an error box) and nothing is registered. Returns whether the circuit
    // was built.
    bool buildCircuitFromHdl(ProgramData* data, const QStringList& files, const QString& topModule);
    // Forgets the records of the last reading; the registry's circuit must
    // have been cleared first (its IO cells belong to the reading). A
    // planner that goes first takes the reading's IO cells off the chip.
    void clearHdl();
    // While another circuit opens, the reading of the open one (with its
    // records, names and files) is set aside: brought back when the
    // opening fails, freed when it succeeds (after the registry's circuit
    // set aside, whose IO cells it holds).
    void setHdlAside();
    void bringHdlBack();
    void dropHdlAside();
    const QList<HdlInstance*>& hdlRecords() const { return hdlInstances; }
    // The top-level records of the reading as the circuit tree lists them:
    // a port's direction, else none; `united`, the united instance the
    // record's instance is a unit of (its row shows that one), else null.
    struct TreeRecord {
        QString name;
        CellType cellType = CELL_NONE;
        PortType portType = NONE_PORT;
        InstanceData* instance = nullptr;
        InstanceData* united = nullptr;
    };
    QList<TreeRecord> treeRecords() const;
    HdlInstance* hdlRecord(const QString& name) const { return hdlInstancesByName.value(name); }
    // The top module of the reading; empty without one.
    QString topModuleName() const;
    QString circuitFilePath;
    QString circuitName;
    QStringList hdlFiles;

    // ---- Mapping --------------------------------------------------------
    // Undoable map of `instance` (a soft-IP component: its whole block) onto
    // `cell`, displacing an occupant; nothing with a null cell.
    void mapInstToCell(InstanceData* instance, CellObject* cell);
    // An undoable change of the instance's library entry; a placed instance
    // stays on its cell only when the entry fits it (one record either way).
    void setLibrary(InstanceData* instance, InstanceLibData* entry);
    // An undoable move of `own`'s net onto the pin `port` of `current` (the
    // instance itself, or the united instance it is a unit of).
    void choosePort(InstanceData* own, InstanceData* current, const QString& port);
    // Library entries registered for a cell type, oldest first.
    QList<InstanceLibData*> librariesForCellType(const QString& cellType) const;

    // ---- Automatic placement -------------------------------------------
    // The cell whose alias is the name, "[" and "]" made "_", or made "<"
    // and ">", in group order; null when none.
    CellObject* cellForName(const QString& name) const;
    // Name pass, then IO pass around the perimeter; returns the IO types
    // that have no cells (reported in a box and on the console).
    QStringList autoPlace();
    // The name pass of a pin-planner load: only instances whose library
    // entry fits the found cell are placed.
    void placeInstancesByName();
    // IO cells of a group in placement order (perimeter order, then name).
    static QList<CellObject*> ioCellOrder(const QList<CellObject*>& cells);
    // A regular expression of configured names, "%d" standing for digits;
    // empty when `names` is.
    static QString namePattern(const QStringList& names);

    // ---- The user's work across a new reading ---------------------------
    // What the user made of the circuit, by instance name (the instances of
    // a new reading are new objects): the cell each instance is on, the
    // library entry and pad pin of each IO instance whose type can be
    // changed, and the instances united on one cell with the pin each
    // unit's net is on there. Cells and entries are the chip's and the
    // registry's, which a new reading keeps.
    struct Work {
        struct Typed {
            QString name;
            InstanceLibData* entry = nullptr;
            QString port;
        };
        struct Placed {
            QString name;
            CellObject* cell = nullptr;
        };
        struct United {
            QList<Typed> units;
            CellObject* cell = nullptr;
        };
        QSet<QString> names;
        QList<Typed> typed;
        QList<Placed> placed;
        QList<United> united;
    };
    Work work() const;
    // Gives the instances of a new reading that bear the names of `work`
    // what the user made of them: placed where they were (on the cell's
    // former occupant's place too) or unplaced as they were (off the cell
    // the name pass gave them), typed and united again; instances new to
    // the reading keep the name pass's cells. What cannot be had again (an
    // instance the reading no longer has, an entry that no longer fits the
    // cell) is a console warning. Records are pushed; the caller clears
    // the history.
    void restoreWork(const Work& work);

    // ---- Uniting and disuniting ----------------------------------------
    // Whether the two instances may share one IO cell.
    bool canUnite(const InstanceData* a, const InstanceData* b) const;
    // Whether a pin name carries a wire in both instances.
    static bool wiredInBoth(const InstanceData* a, const InstanceData* b);
    void uniteInstances(InstanceData* inst1, InstanceData* inst2, CellObject* dest);
    void disunite(UnitedInstanceData* united);

public slots:
    // Replays of the undo stack.
    void reUniteInstances(InstanceData* inst1, InstanceData* inst2, UnitedInstanceData* united);
    void reDisunite(UnitedInstanceData* united, InstanceData* inst1, InstanceData* inst2);

private:
    void registerHdlInstance(InstanceData* instance, bool borrowed);
    void watchLibrary(InstanceData* instance);
    // Gives `instance` the first entry for `cellType` sharing a bit with its
    // buffer type; false when there is none.
    bool matchLibrary(InstanceData* instance, const QString& cellType);
    void showOnItem(InstanceData* itemOwner, InstanceData* shown);
    // The names of the units (and the united instance's own) find it.
    void pointNamesAt(InstanceData* united, const QList<InstanceData*>& units);
    void takeApart(UnitedInstanceData* united, InstanceData* first, bool recorded);
    void message(const QString& prefix, const QString& text);

    CircuitRegistry* registry;
    GraphicScene* graphicScene;
    PlannerHost* host;
    KelProjectChip* currentChip = nullptr;
    bool pinPlanner = true;
    // One reading: its records, the records by name and its IO cells
    // listed in the registry (the reading's).
    struct HdlReading {
        std::unique_ptr<HdlCircuit> circuit;
        QList<HdlInstance*> records;
        QHash<QString, HdlInstance*> recordsByName;
        QList<InstanceData*> readerInstances;
        QString filePath;
        QString name;
        QStringList files;
    };
    std::unique_ptr<HdlCircuit> hdlCircuit;
    QList<HdlInstance*> hdlInstances;
    QHash<QString, HdlInstance*> hdlInstancesByName;
    // The IO cells of the reading listed in the registry (the reading's).
    QList<InstanceData*> readerInstances;
    std::unique_ptr<HdlReading> hdlAside;
};
