#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CellObject;
class GraphicScene;
class InstanceData;
class InstanceLibData;
class UnitedInstanceData;

// One (cell, instance) pair of an edit; the library data (and the cell
// the instance held with it) for kind 7; the
// port (`name`) that carries the net `wire` for kind 8.
struct ActionItem {
    CellObject* cell = nullptr;
    InstanceData* instance = nullptr;
    InstanceLibData* libData = nullptr;
    QString name;
    QString wire;
};

// One undoable edit: what it undid (before) and what it made (after).
struct ActionRecord {
    enum Kind { Map = 1, Unmap = 2, PasteMap = 3, Unite = 5, Disunite = 6, LibDataChange = 7, PortChange = 8 };

    explicit ActionRecord(int recordKind) : kind(recordKind) {}
    void addBefore(CellObject* cell, InstanceData* instance, InstanceLibData* lib = nullptr);
    void addAfter(CellObject* cell, InstanceData* instance, InstanceLibData* lib = nullptr);

    std::vector<ActionItem> before;
    std::vector<ActionItem> after;
    int kind;
};

// The undo and redo history of the placement: records describe edits the
// scene has made and are replayed through its unrecorded primitives.
class ActionStack : public QObject
{
    Q_OBJECT

public:
    explicit ActionStack(GraphicScene* scene);
    ~ActionStack() override;

    // Takes ownership; drops any undone records first. Without
    // `refreshWires` the record's wires are left as they are (a reset drops
    // them right after).
    void push(ActionRecord* record, bool refreshWires = true);
    void undo();
    void redo();
    void clear();

    // The records and the position, taken out whole (the stack is left
    // empty) and put back in place of what the stack holds then.
    struct History {
        std::vector<std::unique_ptr<ActionRecord>> records;
        int position = -1;
    };
    History takeHistory();
    void restoreHistory(History history);

    int size() const { return int(records.size()); }
    int position() const { return pos; }
    const ActionRecord* record(int i) const { return records[std::size_t(i)].get(); }

    // The wire names of the record's instances, after-list first, each once.
    static QStringList affectedWireNames(const ActionRecord& record);
    // Puts the net `wire` of `instance` on its last pin named `port` (none
    // when empty), taking it off every other pin; a placed instance's
    // wires follow.
    void rewirePort(InstanceData* instance, const QString& wire, const QString& port);

signals:
    // A record pushed, undone or redone (the placement or an instance's
    // library cell or pins changed).
    void edited();
    void signalGroupInstances(InstanceData* inst1, InstanceData* inst2, UnitedInstanceData* uInst);
    void signalUngroupInstances(UnitedInstanceData* uInst, InstanceData* inst1, InstanceData* inst2);

public slots:
    void slotLibDataChanged(InstanceData* data, InstanceLibData* prevLibData, InstanceLibData* currentLibData,
                            bool fromActionStack);

private:
    void refreshWires(const QStringList& names);
    // A library change replayed: off the cell of `from`, the library of
    // `to`, onto the cell of `to` (either cell may be null).
    void replayLibrary(const ActionItem& from, const ActionItem& to);

    GraphicScene* scene;
    std::vector<std::unique_ptr<ActionRecord>> records;
    int pos = -1;
};
