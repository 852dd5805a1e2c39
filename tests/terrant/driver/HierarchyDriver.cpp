// The plugin's hierarchy driver (QT_QPA_GENERIC_PLUGINS=terranthierarchy):
// it opens the first project of the start page and, once the main window's
// hierarchy panel has drawn a tree, follows its first items down and prints
//   hierarchy: <levels below the top> <text of the deepest item>
// and, for any box shown on the way, "other-box: <text>" (the script fails
// on it).
#include "DriverSupport.h"

#include <QMessageBox>
#include <QPointer>

#include <cstdlib>

QObject* makeHierarchyDriver();

namespace {

using driver::say;

class HierarchyDriver : public QObject
{
public:
    HierarchyDriver()
    {
        connect(&poll, &QTimer::timeout, this, [this] { step(); });
        poll.start(100);
        // The script kills the program; never left running should it die.
        QTimer::singleShot(240000, [] { std::_Exit(3); });
    }

private:
    void step()
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            if (modal->isVisible() && modal != seen) {
                seen = modal;
                auto* box = qobject_cast<QMessageBox*>(modal);
                say(QStringLiteral("other-box: ") + (box ? box->text() : modal->windowTitle()));
            }
        if (!opened) {
            opened = driver::openFirstProject();
            return;
        }
        QWidget* gui = driver::shownWindow("ZK_GUI");
        QTreeWidget* tree = nullptr;
        if (gui)
            for (QTreeWidget* candidate : gui->findChildren<QTreeWidget*>())
                if (candidate->inherits("HierarchyTreeWidget"))
                    tree = candidate;
        if (!tree || !tree->isEnabled() || tree->topLevelItemCount() == 0)
            return;
        int levels = 0;
        QTreeWidgetItem* item = tree->topLevelItem(0);
        while (item->childCount() > 0) {
            item = item->child(0);
            ++levels;
        }
        say(QStringLiteral("hierarchy: %1 %2").arg(levels).arg(item->text(0)));
        poll.stop();
    }

    QTimer poll;
    bool opened = false;
    QPointer<QWidget> seen;
};

} // namespace

QObject* makeHierarchyDriver()
{
    return new HierarchyDriver();
}
