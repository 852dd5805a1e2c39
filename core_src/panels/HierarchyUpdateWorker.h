#pragma once

#include <QObject>

class ProgramData;

// Runs the module-hierarchy rebuild of the open project on the thread it
// was moved to; one rebuild per request, in request order.
class HierarchyUpdateWorker : public QObject
{
    Q_OBJECT

public:
    explicit HierarchyUpdateWorker(ProgramData* programData);

public slots:
    void slotStartUpdate();

signals:
    void updateFinished();

private:
    ProgramData* programData;
};
