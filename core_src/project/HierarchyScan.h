#pragma once

#include "project/ProjectData.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <memory>
#include <vector>

class HDLFileData;
class HdlConstruction;
class HdlLibrary;
class HdlSubDirectory;
class VhdlFileData;

// The instance scans of one hierarchy rebuild: the Verilog scan, the VHDL
// description scan and the VHDL definition scan of the files on the way down
// from the top module, each file scanned once (the definition scan apart).
//
// The scans run on an explicit stack of frames, not by recursion: a chain of
// files is as deep as the design. A frame reads its statements; a statement
// that needs a definition scan first gets it on a frame above and goes on when
// that ends; then the frame scans the files it collected, one frame at a time,
// in the order a recursive descent would.
//
// Each statement is tried only against the units whose names it holds (one
// look-up per word) instead of against every key, in the index's key order,
// so a scan grows with the text, not with text times units. Links are made
// as found; the levels they imply are settled once at the end (longest
// path), as raising them link by link would give.
class HierarchyScan
{
public:
    using ModulesHash = ProjectData::ModulesHash;

    // `keys`: the index's keys in the order they are tried. Nothing is owned.
    HierarchyScan(HdlSubDirectory* hdl, const ModulesHash& index, const QStringList& keys,
                  const std::atomic<bool>* cancel, ProjectData::ScanReads* reads);
    ~HierarchyScan();
    HierarchyScan(const HierarchyScan&) = delete;
    HierarchyScan& operator=(const HierarchyScan&) = delete;

    // Scans `data` by its type and, depth first, every file it leads to.
    void scan(HDLFileData* data);
    // Gives every linked unit the level the links imply.
    void settleLevels();

private:
    enum class Kind { Verilog, Description, Definition };
    enum class Outcome { Next, Stop, Descend };
    // Where a statement goes on after the definition scan it asked for.
    enum class Resume { None, AfterArchitecture, AfterPackage };
    struct Frame;
    struct Request {
        HDLFileData* data = nullptr;
        Kind kind = Kind::Verilog;
        bool inherits = false; // the new frame's path continues this frame's
    };
    // The words of one statement and the units they name, in key order.
    struct Words;

    void push(const Request& request);
    void pop();
    // Runs the top frame on; false when it ended, else the frame to push.
    bool step(Frame& frame, Request* request);
    bool stepVerilog(Frame& frame, Request* request);
    bool stepDescription(Frame& frame, Request* request);
    bool stepDefinition(Frame& frame, Request* request);
    // The next collected file not on the path, as a request; false at the end.
    bool nextDescent(Frame& frame, Request* request);
    bool onPath(const Frame& frame, const QString& path) const;
    void addToPath(Frame& frame, const QString& path);
    bool cancelled() const { return cancel && *cancel; }

    // Verilog (VerilogInstanceScan.cpp).
    bool prepareVerilog(Frame& frame);
    // false when the scan of the file ends at once.
    bool verilogStatement(Frame& frame, QString statement);
    bool usesUnit(const QString& statement, int key, Words& words);

    // VHDL (VhdlInstanceScan.cpp).
    // Reads the frame's file unless `done` holds it (counted in `counts`);
    // false when it is not scanned.
    bool openVhdl(Frame& frame, QSet<QString>* done, QHash<QString, int>* counts);
    using Reader = Outcome (HierarchyScan::*)(Frame&, const QString&, Request*);
    // Reads the frame's statements on with `read`: Next when all are read,
    // Stop when the scan ends, Descend for a definition scan to run first.
    Outcome readOn(Frame& frame, Request* request, Reader read);
    Outcome describe(Frame& frame, const QString& statement, Request* request);
    Outcome describeFromPackage(Frame& frame, const QString& statement, const QStringList& words, Request* request);
    void instances(Frame& frame, const QString& statement);
    Outcome define(Frame& frame, const QString& statement, Request* request);
    // The position of the keyword of a package header ("body", else
    // "package"), or -1.
    static int packageAt(const QString& statement, const QStringList& words);
    // A package header: the used packages are linked to its unit, whose
    // definition scan runs first; then no unit is current.
    Outcome packageHeader(Frame& frame, const QStringList& words, int at, Request* request);
    // A statement's library and use clauses; false when the scan ends.
    bool clauses(Frame& frame, const QString& statement, const QStringList& words);
    // The definition scan `unit` needs (a definition file apart from its
    // description, not on the path), as a request.
    bool needsDefinition(Frame& frame, HdlConstruction* unit, Request* request);
    // After such a scan: its file joins the path.
    void definitionDone(Frame& frame);
    HdlConstruction* lookup(const QString& name, HdlConstruction* current) const;
    void addLibrary(const QStringList& words, int at, QList<HdlLibrary*>* used) const;
    QList<HdlConstruction*> usedByClause(const QString& name, const QList<HdlLibrary*>& used);
    void takeUsedPackages(const QString& name, Frame& frame);
    void linkPackages(Frame& frame, HdlConstruction* unit);

    // The keys by the case-folded names of their units, made when first asked for.
    const QHash<QString, QVector<int>>& foldedKeys();

    // Links `unit` below `parent` once; the level waits for settleLevels().
    void link(HdlConstruction* parent, HdlConstruction* unit);
    void collect(Frame& frame, HDLFileData* file);

    HdlSubDirectory* hdl;
    const ModulesHash& index;
    const QStringList keys;
    const std::atomic<bool>* cancel;
    ProjectData::ScanReads* reads;

    // Key look-ups, by position in `keys`: the unit of each, whether it is a
    // plain ASCII word, the plain keys (defines apart), the keys by the
    // case-folded name of their unit, the other case-sensitive keys that are
    // no define (found as spans between word boundaries) with their lengths,
    // the rest of the keys that are no plain word (tried on every statement)
    // and the lengths of the defines.
    QVector<HdlConstruction*> unitOfKey;
    QVector<bool> plainKey;
    QHash<QString, QVector<int>> keysByWord;
    QHash<QString, QVector<int>> keysByDefine;
    QHash<QString, QVector<int>> keysByFoldedName; // see foldedKeys()
    bool foldedKeysMade = false;
    QHash<QString, QVector<int>> keysBySpan;
    QSet<int> spanLengths;
    int longestSpan = 0;
    QVector<int> otherKeys;
    QList<int> defineLengths;
    // The word patterns of the keys that are no plain word.
    QHash<int, QRegularExpression> wordPatterns;
    // The packages of each library, in record order, by folded name.
    struct LibraryPackages {
        QList<HdlConstruction*> all;
        QHash<QString, QList<HdlConstruction*>> byName;
    };
    QHash<const HdlLibrary*, LibraryPackages> libraryPackages;

    std::vector<std::unique_ptr<Frame>> stack;
    // For each path on the stack's paths, the frames that put it there, lowest first.
    QHash<QString, QVector<int>> pathFrames;
    QSet<QString> scanned;
    QSet<QString> definitionScans;

    // Every link in the order made, and each pair once; the units linked
    // below, with the children they had before (none after the rebuild's
    // reset, as a rule).
    QVector<QPair<HdlConstruction*, HdlConstruction*>> links;
    QSet<QPair<HdlConstruction*, HdlConstruction*>> linked;
    QSet<HdlConstruction*> parents;
    QHash<HdlConstruction*, QList<HdlConstruction*>> initialChildren;
};
