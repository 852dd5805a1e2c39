#pragma once
// The demo installation and a copy of the demo project, loaded, for the
// panel tests; with scripted dialogs and a stand-in for the editor tabs'
// side of the removal handshake.

#include "../project/ProjectFixture.h"
#include "DialogTestSupport.h"
#include "panels/PanelMetaTypes.h"
#include "panels/ProjectTreeWidget.h"
#include "resources/ProgramIcons.h"

#include <QAction>
#include <QSet>
#include <QTreeWidget>

class PanelsFixture : public ProjectFixture
{
public:
    ScriptedDialogs dialogs;
    QString projectFile;

    PanelsFixture()
    {
        registerPanelMetaTypes();
        data->initResources();
        projectFile = demoCopy();
        project()->load(projectFile);
    }

    QString folder() const { return project()->workingDirectory; }
    QString src(const QString& name) const { return folder() + QStringLiteral("/src/") + name; }
    QStringList files(const char* kind) const { return project()->getSubDirectoryByName(QLatin1String(kind))->_files; }
};

// Answers removal requests as the editor tabs do: every path may go except
// those whose tab the user keeps.
class EditorTabsStandIn
{
public:
    QSet<QString> kept;
    int requests = 0;

    void attach(ProjectTreeWidget* tree)
    {
        QObject::connect(tree, &ProjectTreeWidget::signalRemoveRequest, tree, [this, tree](QString path, bool) {
            ++requests;
            if (!kept.contains(path))
                tree->slotSubmittedRemove(path);
        });
        QObject::connect(tree, &ProjectTreeWidget::signalRemoveFilesRequest, tree,
                         [this, tree](QStringList paths, bool) {
                             ++requests;
                             QStringList going;
                             for (const QString& path : paths)
                                 if (!kept.contains(path))
                                     going << path;
                             tree->slotSubmittedRemoveFiles(going);
                         });
    }
};

// Item of `tree` whose text is `text`, depth first; null when none.
inline QTreeWidgetItem* findItem(QTreeWidget* tree, const QString& text)
{
    QList<QTreeWidgetItem*> stack;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        stack << tree->topLevelItem(i);
    while (!stack.isEmpty()) {
        QTreeWidgetItem* item = stack.takeFirst();
        if (item->text(0) == text)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            stack.insert(i, item->child(i));
    }
    return nullptr;
}

inline QStringList childTexts(const QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

inline bool sameImage(const QIcon& icon, const QPixmap& pixmap)
{
    return !pixmap.isNull() && icon.pixmap(pixmap.size()).toImage().convertToFormat(QImage::Format_ARGB32)
        == pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The action of `owner` with the text `text`; null when none.
inline QAction* findAction(const QObject* owner, const QString& text)
{
    for (QAction* action : owner->findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}
