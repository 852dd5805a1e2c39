#pragma once

#include <QTreeWidget>

class ProgramData;

// Stands in for the project tree panel until it is wired: the project with
// its source folders and their files.
class ProjectTreePlaceholder : public QTreeWidget
{
    Q_OBJECT

public:
    ProjectTreePlaceholder(ProgramData* programData, QWidget* parent);

    void regenerate();
    void applyProjectData() { regenerate(); }
    void expandTopItem();
    void updateLocale() {}

private:
    ProgramData* programData = nullptr;
};
