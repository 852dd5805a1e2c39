// The project tree's drag and drop: files dragged out as URLs, dropped onto
// a folder (added or moved there) or onto a file of "hdl" (reordered).
#include "panels/ProjectTreeWidget.h"

#include "hdl/HDLFileData.h"
#include "panels/ProjectTreeItem.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "project/ProjectSession.h"
#include "sources/SubDirectory.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

// Keeps one entry per URL, in order; a URL that names no local file gives an empty string.
QStringList localPaths(const QMimeData* mime)
{
    QStringList out;
    for (const QUrl& url : mime->urls())
        out << url.toLocalFile();
    return out;
}

} // namespace

void ProjectTreeWidget::mousePressEvent(QMouseEvent* event)
{
    // The position is kept for mouseMoveEvent(), which measures the drag distance from it and
    // takes the item under it as the one dragged.
    if (event->button() == Qt::LeftButton)
        dragStartPosition = event->pos();
    QTreeWidget::mousePressEvent(event);
}

void ProjectTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    // A drag starts only from a file item and only past the platform's drag distance, so a
    // slightly shaky click still counts as a click.
    auto* start = static_cast<ProjectTreeItem*>(itemAt(dragStartPosition));
    if ((event->buttons() & Qt::LeftButton)
        && (event->pos() - dragStartPosition).manhattanLength() >= QApplication::startDragDistance() && start
        && start->type() == FileItem) {
        const QList<QTreeWidgetItem*> selected = selectedItems();
        QMimeData* mime = mimeData(selected);
        if (!mime)
            mime = new QMimeData();
        QList<QUrl> urls;
        // Selected items without a file record add no URL.
        for (QTreeWidgetItem* item : selected)
            if (HDLFileData* record = static_cast<ProjectTreeItem*>(item)->fileData())
                urls << QUrl::fromLocalFile(record->absoluteFilePath);
        mime->setUrls(urls);
        auto* drag = new QDrag(this);
        // The drag takes ownership of the MIME data, so it is not deleted here.
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
        // The base class is skipped, as it would start a drag of its own.
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void ProjectTreeWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ProjectTreeWidget::dragMoveEvent(QDragMoveEvent* event)
{
    // The base class goes first because it updates the drop indicator that dropEvent() reads; the
    // accept or ignore below then overrides its answer. Over empty space its answer stands.
    QTreeWidget::dragMoveEvent(event);
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    auto* item = static_cast<ProjectTreeItem*>(itemAt(event->pos()));
    if (!item)
        return;
    if (item->type() == DirItem) {
        clearSelection();
        item->setSelected(true);
        event->acceptProposedAction();
        return;
    }
    if (item->type() != FileItem) {
        event->ignore();
        return;
    }
    clearSelection();
    ProjectData* current = project();
    SubDirectory* hdl = current ? current->getSubDirectoryByName(QStringLiteral("hdl")) : nullptr;
    auto* node = static_cast<ProjectTreeItem*>(item->parent());
    // A file is a target only for reordering, so it must lie directly in "hdl" and every dragged
    // path must already be listed there: with a.v listed and b.v not, dragging both is refused.
    // Once false, the flag also keeps a null folder from being used.
    bool accepted = hdl && node && node->type() == DirItem && node->dirData() == hdl;
    for (const QString& path : localPaths(event->mimeData()))
        accepted = accepted && hdl->_files.contains(path);
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ProjectTreeWidget::dropEvent(QDropEvent* event)
{
    auto* item = static_cast<ProjectTreeItem*>(itemAt(event->pos()));
    // Folder items count only when they are among the project's folder nodes; on other targets the
    // drop does nothing.
    if (!item || !(item->type() == FileItem || subDirectoriesNodes.contains(item)) || !event->mimeData()->hasUrls())
        return;
    const QStringList paths = localPaths(event->mimeData());
    if (item->type() == FileItem) {
        const DropIndicatorPosition position = dropIndicatorPosition();
        // The offset is 1 on or below the target and 0 otherwise, so a drop on the file itself
        // counts as below it.
        reorderFiles(item, paths, position == OnItem || position == BelowItem ? 1 : 0);
    } else {
        addPaths(paths, item);
    }
    event->acceptProposedAction();
}

void ProjectTreeWidget::reorderFiles(ProjectTreeItem* target, const QStringList& paths, int off)
{
    ProjectSession* session = ProjectSession::of(programData);
    // The tree is rebuilt only when the session reports that the order was changed.
    if (session && session->moveFiles(target->dirName(), target->filePath(), paths, off))
        regenerate();
}
