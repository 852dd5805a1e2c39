#pragma once

#include <QWidget>

class ProjectsTreeWidget;
class QLineEdit;

// The list of recent projects with its search bar below it.
class ProjectsTreeWidgetWrapper : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectsTreeWidgetWrapper(QWidget* parent = nullptr);
    ~ProjectsTreeWidgetWrapper() override;

    ProjectsTreeWidget* getProjectsTree() const { return projectsTree; }
    QLineEdit* getSearchBar() const { return searchBar; }

private:
    ProjectsTreeWidget* projectsTree = nullptr;
    QLineEdit* searchBar = nullptr;
};
