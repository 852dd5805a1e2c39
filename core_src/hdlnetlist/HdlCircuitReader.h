#pragma once

#include "hdl/HdlParam.h"
#include "hdlnetlist/MessageLog.h"
#include "hdlnetlist/NetlistText.h"
#include "hdl/ParameterIndex.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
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
// An instance that gives its module other parameter (generic) values gets
// a copy of the module read again with those values (`variantOf` names the
// module as written), so its ports, nets and children have the instance's
// widths; instances with the same values share one copy.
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
    // Whether `name` (a -top argument) names `module`: a VHDL entity by
    // VHDL's rule (basic names in any letter case), a Verilog module as
    // written.
    static bool names(const NetlistModule* module, const QString& name);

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
    // A module's statements, kept while a circuit is read so that a copy
    // with other parameter values can be read again from them.
    struct SourceStatement {
        NetlistText::Statement statement;
        QString path;
        bool inArchitecture = false; // VHDL: a statement of the architecture
    };
    struct ModuleSource {
        NetlistText::Language language = NetlistText::Language::None;
        QVector<SourceStatement> statements; // Verilog: the header first
        QStringList settable;                // parameters an instance may set, in order
        QSet<QString> unset;                 // generics without a default value
        QStringList held;                    // warnings held until the module is used as written
        bool released = false;
    };
    // Parameter values an instance gives, evaluated in its parent.
    using Overrides = QList<HdlParam>;
    // (parameter name, or empty for a positional value; value as written).
    using Assignments = QList<QPair<QString, QString>>;
    // State carried from one VHDL statement to the next.
    struct VhdlUnitState {
        QString typeName; // "subtype t" or "type t" waiting for its definition after "is"
    };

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
        QString generics; // the generic map's associations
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
    // Reports, with the file and the line, a character the statements of
    // the file at `path` may not hold (NetlistText::lexicalFault); such a
    // file is not read.
    bool refusesCharacters(const QString& path, const QVector<NetlistText::Statement>& statements,
                           NetlistText::Language language);
    // Reports, with the file and the line, a NUL byte in the file, or in a
    // Verilog file bytes that are not UTF-8 where the statements hold them
    // (comments may hold any); such a file is not read.
    bool refusesDamage(const QString& path, const NetlistText::FileText& file,
                       const QVector<NetlistText::Statement>& statements);
    QString connectionMessage(const QString& text, const NetlistModule* parent, const QString& instance,
                              const QStringList& more = {}) const;

    bool readVerilogHeader(const QString& statement, int line, NetlistModule* module,
                           const Overrides* overrides = nullptr);
    void readVerilogBody(const QString& statement, const QStringList& words, NetlistModule* module,
                         const Overrides* overrides);
    void readParameterList(const QString& text, NetlistModule* module, const Overrides* overrides);
    bool makeVerilogCell(const QStringList& words, NetlistModule* module);
    // A signal's bit selects with the module's parameters worked out.
    QString constantSelects(const QString& signal, NetlistModule* module);
    // The instantiations written in one Verilog module (a copy included).
    void collectVerilogModule(NetlistModule* parent, const ModuleSource& source);

    // The first listed module of exactly that name, else of that VHDL name (a
    // basic name in any letter case, an extended one as written): with
    // `entitiesOnly`, a Verilog module only when named exactly.
    NetlistModule* findVhdlModule(const QString& name, bool entitiesOnly = true) const;
    void readVhdlUnitStatement(const NetlistText::Statement& statement, NetlistModule* module, bool inArchitecture,
                               const Overrides* overrides, VhdlUnitState* state,
                               QList<PendingVhdlInstance>* pending);
    // The declarations of a port clause (or a signal list read as one):
    // names, directions and ranges, not yet split into bits.
    QList<ModulePort> vhdlDeclarations(const QString& statement, NetlistModule* module, bool warn);
    bool makeVhdlCell(const QString& statement, NetlistModule* module);
    void readVhdlGenerics(const QString& statement, NetlistModule* module, const Overrides* overrides);
    // "constant a, b : type := value" into the module's parameters.
    void readVhdlConstant(const QString& statement, NetlistModule* module);
    void readPackageStatement(const QString& statement, VhdlUnitState* state);
    void addVhdlInstantiation(const PendingVhdlInstance& pending);
    QList<QPair<QString, QString>> vhdlConnections(const PendingVhdlInstance& pending, NetlistModule* child);
    QStringList vhdlBits(const QString& text, NetlistModule* module, bool formal, int width, bool* ok,
                         QString* failed);

    // Parameters -----------------------------------------------------------
    ModuleSource* sourceOf(const NetlistModule* module);
    // `text` with the module's parameters (and, in VHDL, the packages'
    // constants) put in for their names; a text whose parameters would
    // make it longer than HdlText::MaxSubstitutedLength keeps those names
    // and is noted, with the module, in `overlong`.
    QString withParameters(const QString& text, const NetlistModule* module);
    // The integer value of a constant expression: number literals, the
    // arithmetic of the bound evaluation and $clog2.
    bool evaluateConstant(const QString& text, qint64* value);
    // A parameter's or constant's value (its names put in) as it is kept:
    // an expression of unsized decimal numbers alone becomes its number,
    // which is what every evaluation of the text gives (a chain of sums
    // "P1 = P0 + 1" so stays short); with `group`, any other expression is
    // kept in parentheses, so that put in for its name it keeps its
    // precedence. Literals, names, concatenations and strings stay as
    // written.
    QString keptValue(const QString& value, bool group);
    // A bound as stored on a port: as written when the bound evaluation
    // takes it, else its value when only literals or $clog2 stood in the way.
    QString evaluableBound(const QString& bound);
    // A parameter value given in `context`: a literal as written, an
    // expression as its decimal value; false when it cannot be evaluated.
    bool parameterValue(const QString& text, NetlistModule* context, QString* value);
    // The module an instance of `child` stands for: `child` itself, or its
    // copy with the instance's parameter values.
    NetlistModule* instanceModule(NetlistModule* parent, NetlistModule* child, const QString& instanceName,
                                  const Assignments& assignments);
    NetlistModule* variant(NetlistModule* child, NetlistModule* parent, const QString& instanceName,
                           Overrides values);
    // The first parameter (or VHDL constant) of that name visible in `module`.
    const HdlParam* parameterOf(const NetlistModule* module, const QString& name);
    // The supply nets of a constant (a parameter's value or a literal), most
    // significant first; `fitWidth` sizes an unsized value (-1: its own or
    // 32 bits); `ranges` select bits as written on the parameter.
    bool constantBits(const QString& value, const QString& range, const QVector<QPair<int, int>>& ranges,
                      int fitWidth, NetlistModule* module, QStringList* nets);
    // Warnings of a module's ports that depend on generics without a
    // default: given once the module is used with its own values.
    void releaseHeld(NetlistModule* module);

    std::unique_ptr<HdlCircuit> circuit;
    QHash<QString, NetlistModule*> moduleIndex;
    // The listed modules by the key of their VHDL name (NetlistText::vhdlKey), in list order.
    QHash<QString, QVector<NetlistModule*>> vhdlNameIndex;
    QHash<QString, LibraryCell> library;
    bool libraryReady = false;
    QString currentPath;
    QList<PendingVhdlInstance> pendingVhdl;
    QHash<QString, QStringList> componentPorts; // VHDL component name (lower case) -> port names
    QHash<const NetlistModule*, ModuleSource> sources;
    QHash<QString, NetlistModule*> variants;     // child and values -> the copy
    int variantDepth = 0;
    qint64 copiedStatements = 0;
    QList<HdlParam> packageConstants;            // constants of VHDL packages
    ParameterIndex packageIndex{packageConstants}; // their positions by name
    QSet<QPair<const NetlistModule*, QString>> overlong; // texts of a module whose parameters would make them too long to put in
    QHash<QString, QString> packageTypes;        // VHDL package (sub)types: name (lower case) -> definition
    QHash<const NetlistModule*, QHash<QString, QString>> unitTypes; // the same, per entity and architecture
};
