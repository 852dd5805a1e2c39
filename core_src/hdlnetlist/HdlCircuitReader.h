#pragma once

#include "hdl/HdlParam.h"
#include "hdlnetlist/MessageLog.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class HdlCircuit;
class InstanceLibData;
class KelProjectChip;
class ModulePort;
class NetlistModule;
class ProgramData;

// Reads an HDL circuit (Verilog, SystemVerilog or VHDL netlists or RTL)
// into module records: the modules and their ports, the IO, macro and IP
// library cells written in them, the hierarchy, the top module and, after
// flattening, the whole circuit in the top module. Problems go to `log`;
// nothing is shown or thrown.
//
// Two uses: `readFile` lists the modules of one file; `read` reads a whole
// circuit. The records belong to the reader's circuit: the caller that
// builds a scene from `top` takes it with takeCircuit() and keeps it as long
// as the scene; otherwise the reader frees it.
class HdlCircuitReader
{
public:
    // `chip` may be null (no library cells are then made); the records of
    // `libraryCells` and both pointers are not owned.
    HdlCircuitReader(KelProjectChip* chip, const QList<InstanceLibData*>& libraryCells, ProgramData* programData);
    ~HdlCircuitReader();
    HdlCircuitReader(const HdlCircuitReader&) = delete;
    HdlCircuitReader& operator=(const HdlCircuitReader&) = delete;

    // Reads every Verilog and VHDL file of `files` (other names are
    // skipped), the hierarchy, and flattens it into the top module
    // (`topModuleName`, or the first module nothing instantiates).
    void read(const QStringList& files, const QString& topModuleName);
    // Lists the modules of one file by name.
    void readFile(const QString& path);
    // Chooses the first module that no other module instantiates.
    void findTopModule();
    // First listed module of exactly that name.
    NetlistModule* findModuleByName(const QString& name) const;

    // The records read so far; the reader no longer frees them.
    std::unique_ptr<HdlCircuit> takeCircuit();

    // Verilog (.v, .vh, .sv) -----------------------------------------------
    void readVerilogDefines(const QString& path);
    void scanVerilogModules(const QString& path);
    void readVerilogFiles(const QStringList& paths);
    void readVerilogPorts(const QString& text, NetlistModule* module);
    void readVerilogParameters(const QString& text, NetlistModule* module);

    // VHDL ----------------------------------------------------------------
    void scanVhdlEntities(const QString& path);
    void readVhdlFiles(const QStringList& paths);
    void readVhdlPorts(const QString& statement, NetlistModule* module);

    // Hierarchy -------------------------------------------------------------
    void collectVerilogInstantiations(const QStringList& paths);
    void collectVhdlInstantiations(const QStringList& paths);
    // The single-bit (child port bit, parent signal bit) pairs of a Verilog
    // connection text "( ... )"; empty, with the reason in the log, when any
    // part cannot be resolved.
    QList<QPair<QString, QString>> evaluateConnections(const QString& text, const QString& instanceName,
                                                      NetlistModule* child, NetlistModule* parent);

    ProgramData* programData;
    KelProjectChip* chip;
    QList<InstanceLibData*> libDataList;
    QList<HdlParam> defines;
    MessageLog log;
    QStringList fileList;
    QList<NetlistModule*> modules;
    NetlistModule* top = nullptr;
    QString topName;

private:
    enum class CellKind { None, Io, Macro, Ip };
    struct LibraryCell {
        InstanceLibData* data = nullptr;
        CellKind kind = CellKind::None;
    };
    // A VHDL instantiation of a module, resolved after every file is read.
    struct PendingVhdlInstance {
        NetlistModule* parent = nullptr;
        QString label;
        QString moduleName;
        QString associations;
        QString file;
        int line = 0;
    };

    NetlistModule* newModule();
    // Lists a completed module and takes it as the top when it is the one
    // asked for.
    void complete(NetlistModule* module, const QString& path);
    void prepareLibrary();
    LibraryCell libraryCell(const QString& name) const;
    // Appends the single bits of `port` (written order) to `list`; reports
    // a refused or unevaluable range naming the port.
    void addBits(NetlistModule* module, ModulePort* port, QList<ModulePort*>* list);
    // The single bits of `port` in written order, restricted by `ranges`.
    QStringList bitNames(const ModulePort& port, const QVector<QPair<int, int>>& ranges, bool* ok) const;
    QString moduleFileName(const NetlistModule* module) const;
    QString connectionMessage(const QString& text, const NetlistModule* parent, const QString& instance,
                              const QStringList& more = {}) const;

    bool readVerilogHeader(const QString& statement, int line, NetlistModule* module);
    bool makeVerilogCell(const QStringList& words, NetlistModule* module);
    bool makeVhdlCell(const QString& statement, NetlistModule* module,
                      const QHash<QString, QStringList>& componentPorts);
    void readVhdlGenerics(const QString& statement, NetlistModule* module);
    QList<QPair<QString, QString>> vhdlConnections(const PendingVhdlInstance& pending, NetlistModule* child);
    QStringList vhdlBits(const QString& text, NetlistModule* module, bool formal, bool* ok, QString* failed);

    std::unique_ptr<HdlCircuit> circuit;
    QHash<QString, NetlistModule*> moduleIndex;
    QHash<QString, LibraryCell> library;
    bool libraryReady = false;
    QString currentPath;
    QList<PendingVhdlInstance> pendingVhdl;
};
