/*
 * Stacks the project list over its search field without gaps and hands out both through getters.
 */
#include "ProjectsTreeWidgetWrapper.h"

#include "ProjectsTreeWidget.h"

#include <QLineEdit>
#include <QVBoxLayout>

ProjectsTreeWidgetWrapper::ProjectsTreeWidgetWrapper(QWidget* parent)
    : QWidget(parent)
{
    projectsTree = new ProjectsTreeWidget(this);
    // A starting colour; a style sheet can replace it through the property.
    projectsTree->setInaccessibleForegroundColor(QColor(QStringLiteral("#F0A080")));
    searchBar = new QLineEdit(this);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(projectsTree);
    layout->addWidget(searchBar);
}

ProjectsTreeWidgetWrapper::~ProjectsTreeWidgetWrapper()
{
    delete projectsTree;
    delete searchBar;
}
