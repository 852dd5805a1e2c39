// The view's input: keys, mouse gestures (click, rubber bands, pan), hover
// hints, and drag and drop of instances.
#include "GraphicView.h"

#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/ChipModel.h"
#include "model/CellsGroup.h"
#include "scene/DragPayload.h"
#include "scene/GraphicScene.h"
#include "scene/SceneHost.h"
#include "scene/Wire.h"

#include "locale/Locale.h"
#include "placement/InstanceData.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <set>

namespace {

// Native scan codes of the view's keys on this platform.
struct ScanCodes {
    // nativeCodes() fills these fields by position, so reordering them means reordering each table
    // there as well, or keys swap their actions.
    quint32 backspace, q, f, up, down, left, right;
};

constexpr ScanCodes nativeCodes()
{
#if defined(Q_OS_WIN)
    // PC set 1, extended keys as 256 + code.
    return {14, 16, 33, 328, 336, 331, 333};
#elif defined(Q_OS_MACOS)
    // With a table of zeros no nonzero scan code can match, so on this platform viewKey()
    // recognises a key when its scan code is 0 and event->key() decides.
    return {0, 0, 0, 0, 0, 0, 0};
#else
    // X11 key codes (evdev + 8).
    return {22, 24, 41, 111, 116, 113, 114};
#endif
}

// Measured in widget pixels and turned into scene units by wireUnder(), so the catch distance
// looks the same at any zoom.
constexpr int HintTolerancePixels = 3;
// The move must exceed this on at least one axis: 4 pixels still count as a click, 5 start the
// rubber band.
constexpr int BandThreshold = 4;
// Step for both the arrow keys and edge scrolling. At 0.5 scene units per pixel it moves the view
// by 5 units.
constexpr int KeyPanPixels = 10;

} // namespace

// Goes by the physical key first, so the shortcuts keep their place under any keyboard layout. A
// nonzero scan code decides alone: if the table lacks it, the result is NoViewKey and event->key()
// is not consulted.
GraphicView::ViewKey GraphicView::viewKey(const QKeyEvent* event)
{
    const quint32 code = event->nativeScanCode();
    constexpr ScanCodes c = nativeCodes();
    if (code != 0) {
        if (code == c.backspace) return KeyBackspace;
        if (code == c.q) return KeyQ;
        if (code == c.f) return KeyF;
        if (code == c.up) return KeyUp;
        if (code == c.down) return KeyDown;
        if (code == c.left) return KeyLeft;
        if (code == c.right) return KeyRight;
        return NoViewKey;
    }
    switch (event->key()) {
    case Qt::Key_Backspace: return KeyBackspace;
    case Qt::Key_Q: return KeyQ;
    case Qt::Key_F: return KeyF;
    case Qt::Key_Up: return KeyUp;
    case Qt::Key_Down: return KeyDown;
    case Qt::Key_Left: return KeyLeft;
    case Qt::Key_Right: return KeyRight;
    default: return NoViewKey;
    }
}

// An instance R1 of type RES in cell P7 of type IO gives "IO: P7 [RES (R1)]"; without an instance
// the bracket is left out. A non-empty displayText takes the place of the name.
QString GraphicView::cellInfoText(const CellObject* cell)
{
    const QString shown = cell->data->displayText.isEmpty() ? cell->data->name : cell->data->displayText;
    // Both values go into one arg() call, which substitutes in a single pass, so a "%1" inside a
    // name stays plain text.
    QString text = QStringLiteral("%1: %2").arg(cell->data->type, shown);
    if (cell->instance)
        text = QStringLiteral("%1 [%2 (%3)]").arg(text, cell->instance->type, cell->instance->name);
    return text;
}

// Mouse handlers call this before they act, because the release handler picks between toggling and
// replacing the selection by the stored controlHeld.
void GraphicView::readModifiers(Qt::KeyboardModifiers modifiers)
{
    shiftHeld = modifiers & Qt::ShiftModifier;
    controlHeld = modifiers & Qt::ControlModifier;
}

// A wire N5 with 3 cells becomes "N5 {3}", which is then set into the translated text.
QString GraphicView::wireText(const Wire* wire) const
{
    return host->locale()->mainWindow.workspace.Wire.arg(QStringLiteral("%1 {%2}").arg(wire->name).arg(wire->cells.size()));
}

// Returns null while wires are hidden, so hovering, pressing and releasing then treat the point as
// having no wire. A tolerance of 3 pixels at 0.5 units per pixel is 1.5 scene units.
Wire* GraphicView::wireUnder(const QPointF& scenePoint) const
{
    if (!graphicScene->wiresVisible)
        return nullptr;
    return graphicScene->wireAt(scenePoint, float(HintTolerancePixels * cam.unitsPerPixelX));
}

// The label is created on first use, so other handlers must test hint for null; as a child of the
// view it is deleted with it. Its bottom edge sits 5 pixels above the point: for y 100 and a text
// height of 16 it moves to y 79.
void GraphicView::showHint(const QString& text, const QPoint& at)
{
    if (!hint) {
        hint = new QLabel(this);
        hint->setObjectName(QStringLiteral("SceneHintWidget"));
        // This fallback look is chosen once, when the label is created, and just when the
        // application has no style sheet that could style it by object name.
        if (qApp->styleSheet().isEmpty())
            hint->setStyleSheet(
                QStringLiteral("QLabel{background-color: rgba(192,192,192,128); color: rgb(255,255,255);}"));
    }
    hint->setText(text);
    const QFontMetrics metrics(hint->font());
    hint->resize(metrics.horizontalAdvance(text), metrics.height());
    hint->move(at.x(), at.y() - metrics.height() - 5);
    hint->show();
}

// A wire wins over the cell beneath it. hoveredWire is also stored when null, which ends the
// highlight in the painter. During a rubber band both hoveredWire and the hint stay as they were.
void GraphicView::hover(const QPoint& p)
{
    if (leftFrameActive || rightFrameActive)
        return;
    const QPointF s = mapToScene(p);
    graphicScene->hoveredWire = wireUnder(s);
    if (graphicScene->hoveredWire) {
        showHint(wireText(graphicScene->hoveredWire), p);
    } else if (CellObject* cell = graphicScene->cellAtPoint(s)) {
        showHint(cellInfoText(cell), p);
    } else if (hint) {
        hint->hide();
    }
}

void GraphicView::errorBox(int icon, const QString& title, const QString& text)
{
    host->showMessageBox(icon, title, text, {host->locale()->buttons.Ok});
}

// With Shift or Control held the view's own keys do nothing. The base handler runs in either case,
// even after a key was used here.
void GraphicView::keyPressEvent(QKeyEvent* event)
{
    const bool modified = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (!modified && graphicScene) {
        const double stepX = KeyPanPixels * cam.unitsPerPixelX, stepY = KeyPanPixels * cam.unitsPerPixelY;
        switch (viewKey(event)) {
        case KeyBackspace: graphicScene->unmapSelectedCells(); break;
        case KeyQ: slotCellInfo(); break;
        case KeyF: fitInView(); break;
        // Scene y grows upward, so Up adds to y and Down subtracts.
        case KeyUp: panBy(0, stepY, false); break;
        case KeyDown: panBy(0, -stepY, false); break;
        case KeyRight: panBy(stepX, 0, false); break;
        case KeyLeft: panBy(-stepX, 0, false); break;
        case NoViewKey: break;
        }
    }
    QOpenGLWidget::keyPressEvent(event);
}

void GraphicView::mousePressEvent(QMouseEvent* event)
{
    if (hint)
        hint->hide();
    readModifiers(event->modifiers());
    const QPoint p = event->pos();
    const QPointF s = mapToScene(p);
    // The zoom band starts at once with zero size, without the threshold the left band has;
    // release ignores it if it has not grown.
    if (event->button() == Qt::RightButton) {
        host->showStatus(QString());
        rightFrameActive = true;
        graphicScene->frameActive = true;
        graphicScene->frameX1 = graphicScene->frameX2 = s.x();
        graphicScene->frameY1 = graphicScene->frameY2 = s.y();
    } else if (event->button() == Qt::LeftButton) {
        // The first left press after the tree drove the selection drops that selection. The flag
        // must be tested before it is reset below.
        if (host->treeDrivesSelection)
            graphicScene->setSelection({}, false);
        host->treeDrivesSelection = false;
        leftPress = p;
        warnedOnPress = false;
        CellObject* cell = graphicScene->cellAtPoint(s);
        Wire* wire = wireUnder(s);
        if (wire)
            host->showStatus(wireText(wire));
        else if (cell)
            host->showStatus(cellInfoText(cell));
        // A band may start on empty ground or on a cell without an instance, even if a wire
        // crosses that cell. An occupied cell is kept for dragging, and a wire outside any cell
        // for clicking.
        if (!((cell && cell->instance) || (wire && !cell))) {
            host->showStatus(QString());
            leftFramePending = true;
            graphicScene->frameX1 = graphicScene->frameX2 = s.x();
            graphicScene->frameY1 = graphicScene->frameY2 = s.y();
        }
    } else if (event->button() == Qt::MiddleButton) {
        middlePress = p;
    }
    setFocus();
    update();
}

void GraphicView::mouseMoveEvent(QMouseEvent* event)
{
    readModifiers(event->modifiers());
    setFocus();
    const QPoint p = event->pos();
    const QPointF s = mapToScene(p);
    hover(p);
    host->showStatus(QStringLiteral("[%1,%2] : [%3:%4]").arg(p.x()).arg(p.y()).arg(s.x()).arg(s.y()));
    // Qt's event lives just for this call, so a copy is kept for slotTimerUpdate() to replay while
    // the pointer rests. A replayed move skips this, since the timer slot itself puts the new
    // event in place of the saved one.
    auto bandStep = [&]() {
        if (!replaying) {
            savedMouse.reset(new QMouseEvent(QEvent::MouseMove, event->localPos(), event->windowPos(),
                                             event->screenPos(), event->button(), event->buttons(),
                                             event->modifiers()));
            timer.start();
        }
        trackDragPoint(p);
    };
    if (event->buttons() & Qt::RightButton) {
        if (rightFrameActive)
            bandStep();
    } else if (event->buttons() & Qt::LeftButton) {
        // Once the threshold is passed leftFrameActive holds until release, so moving back to the
        // press point does not turn the band into a click.
        if (!leftFrameActive && leftFramePending
            && (std::abs(p.x() - leftPress.x()) > BandThreshold || std::abs(p.y() - leftPress.y()) > BandThreshold)) {
            leftFrameActive = true;
            graphicScene->dynamicFrameActive = dynamicSelection;
            graphicScene->frameActive = true;
        }
        // bandStep() must come first, as it moves the band's free corner. The selection is then
        // emptied and, in dynamic mode, rebuilt from the band, so cells that a shrinking band
        // leaves drop out. Otherwise the cells are picked on release.
        if (leftFrameActive) {
            bandStep();
            graphicScene->setSelection({}, false);
            if (dynamicSelection)
                graphicScene->selectByFrame();
        } else {
            // The cell under the press point counts, not the one now under the pointer, which may
            // have left it before the drag distance was reached.
            CellObject* pressed = graphicScene->cellAtPoint(mapToScene(leftPress));
            if (pressed && pressed->selected && pressed->instance && !dragging) {
                const Locale* texts = host->locale();
                if (!pressed->editable) {
                    // Said once per press, not on every move.
                    if (!warnedOnPress) {
                        warnedOnPress = true;
                        errorBox(QMessageBox::Warning, texts->messages.Warning,
                                 texts->messages.Error_CellIsNotEditable1.arg(pressed->data->displayText));
                    }
                } else if ((p - leftPress).manhattanLength() > QApplication::startDragDistance()) {
                    QList<CellObject*> cells;
                    QStringList fixed;
                    std::set<QString> types;
                    // Selected cells without an instance are left out of the drag. Every remaining
                    // cell must be editable and all must share one type, or a message replaces the
                    // drag.
                    for (CellObject* cell : graphicScene->selection) {
                        if (!cell->instance)
                            continue;
                        cells.append(cell);
                        types.insert(cell->data->type);
                        if (!cell->editable)
                            fixed << (cell->data->displayText.isEmpty() ? cell->data->name : cell->data->displayText);
                    }
                    if (!fixed.isEmpty())
                        errorBox(QMessageBox::Critical, texts->messages.Error,
                                 texts->messages.Error_CellIsNotEditable1.arg(QLatin1Char('\n') + fixed.join('\n')));
                    else if (types.size() > 1)
                        errorBox(QMessageBox::Critical, texts->messages.Error,
                                 texts->messages.Error_CantMoveInstancesWithDifferentTypes12.arg(*types.begin(),
                                                                                               *types.rbegin()));
                    else
                        startInstanceDrag(cells, pressed);
                }
            }
        }
    } else if (event->buttons() & Qt::MiddleButton) {
        // The view moves against the pointer, so the scene follows it: 20 pixels to the right at
        // 0.5 units per pixel pan by -10. The y sign is flipped because widget y grows downward.
        panBy((middlePress.x() - p.x()) * cam.unitsPerPixelX, -(middlePress.y() - p.y()) * cam.unitsPerPixelY, false);
        // Each move pans by the distance since the last one, so the anchor has to follow or
        // earlier distance would be added again.
        middlePress = p;
    }
    update();
}

// Timer and saved events are cleared before anything else, so no replayed move can follow the
// release.
void GraphicView::mouseReleaseEvent(QMouseEvent* event)
{
    readModifiers(event->modifiers());
    timer.stop();
    savedMouse.reset();
    savedDrag.reset();
    dragging = false;
    const QPoint p = event->pos();
    const QPointF s = mapToScene(p);
    if (event->button() == Qt::RightButton && rightFrameActive) {
        rightFrameActive = false;
        graphicScene->frameActive = false;
        const QPointF a(graphicScene->frameX1, graphicScene->frameY1), b(graphicScene->frameX2, graphicScene->frameY2);
        // A right click without movement leaves both corners equal and must not zoom to an empty
        // rectangle.
        if (!(qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y())))
            zoomToRect(a, b);
    } else if (event->button() == Qt::LeftButton) {
        CellObject* cell = graphicScene->cellAtPoint(s);
        Wire* wire = wireUnder(s);
        leftFramePending = false;
        if (leftFrameActive) {
            leftFrameActive = false;
            if (dynamicSelection) {
                graphicScene->frameActive = graphicScene->dynamicFrameActive = false;
                graphicScene->keepOccupiedSelection();
            } else {
                // Called while frameActive is still set and the corners still hold the band; the
                // frame is switched off afterwards.
                graphicScene->selectByFrameOnRelease(controlHeld);
                graphicScene->frameActive = false;
            }
        } else if (controlHeld) {
            if (wire) {
                host->selectWire(wire, true);
                showHint(wireText(wire), p);
            } else if (cell) {
                graphicScene->toggleCellAt(s);
                host->clearWiresSelection();
            } else {
                if (hint)
                    hint->hide();
                // Unlike a plain click on empty ground, this leaves the wire selection alone.
                graphicScene->setSelection({}, false);
            }
        } else if (wire) {
            host->selectWire(wire, false);
            showHint(wireText(wire), p);
        } else if (cell) {
            // Clicking the one cell that is already selected changes nothing and emits no
            // cellClicked.
            if (!(cell->selected && graphicScene->selection.size() == 1)) {
                host->clearWiresSelection();
                graphicScene->setSelection({}, false);
                graphicScene->selectCellOrBlock(cell);
                emit cellClicked(cell, event->globalPos());
            }
        } else {
            if (hint)
                hint->hide();
            graphicScene->setSelection({}, false);
            host->clearWiresSelection();
        }
    }
    setFocus();
    update();
}

// Qt sends the second press of a double click here instead of to mousePressEvent(), so the
// modifiers and treeDrivesSelection are updated here too.
void GraphicView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    readModifiers(event->modifiers());
    host->treeDrivesSelection = false;
    if (CellObject* cell = graphicScene->cellAtPoint(mapToScene(event->pos()))) {
        graphicScene->selectCellOrBlock(cell);
        emit cellDoubleClicked(cell, event->globalPos());
    }
}

// The margin is a twentieth of the shorter side of the visible rectangle: 30 units for 800 by 600.
// Points beyond the edge count as well, a corner gives a step on both axes, and a null result
// means the point lies inside the margins.
QPointF GraphicView::edgeScrollStep(const QPoint& p) const
{
    const QPointF s = mapToScene(p);
    const ViewRect& r = cam.rect;
    const double m = std::min(r.width(), r.height()) / 20;
    double dx = 0, dy = 0;
    if (s.x() >= r.right - m)
        dx = KeyPanPixels * cam.unitsPerPixelX;
    else if (s.x() <= r.left + m)
        dx = -KeyPanPixels * cam.unitsPerPixelX;
    if (s.y() >= r.top - m)
        dy = KeyPanPixels * cam.unitsPerPixelY;
    else if (s.y() <= r.bottom + m)
        dy = -KeyPanPixels * cam.unitsPerPixelY;
    return QPointF(dx, dy);
}

// Shared by rubber bands and instance drags. The step is taken from the original point, before the
// cursor is put back inside the widget.
void GraphicView::trackDragPoint(const QPoint& p)
{
    const QPointF s = mapToScene(p);
    graphicScene->frameX2 = s.x();
    graphicScene->frameY2 = s.y();
    const QPointF step = edgeScrollStep(p);
    if (!rect().contains(p))
        QCursor::setPos(mapToGlobal(QPoint(std::clamp(p.x(), 0, width() - 1), std::clamp(p.y(), 0, height() - 1))));
    // Rubber bands scroll at once; a drag has to be armed first.
    if (!step.isNull() && (!dragging || edgeScrollArmed))
        panBy(step.x(), step.y(), false);
}

// Keeps edge scrolling going while the pointer rests, by sending the last move again at the
// current pointer position. The replaying flag stops the handlers from saving the event and
// restarting the timer.
void GraphicView::slotTimerUpdate()
{
    if (!savedMouse && !(dragging && savedDrag)) {
        timer.stop();
        return;
    }
    replaying = true;
    const QPoint p = mapFromGlobal(pointerSource ? pointerSource() : QCursor::pos());
    if (dragging && savedDrag) {
        // The new event replaces the saved one.
        auto replay = std::make_unique<QDragMoveEvent>(p, savedDrag->possibleActions(), savedDrag->mimeData(),
                                                       savedDrag->mouseButtons(), savedDrag->keyboardModifiers());
        dragMoveEvent(replay.get());
        savedDrag = std::move(replay);
    } else {
        // The saved buttons are carried over, because mouseMoveEvent() picks its branch by them.
        auto replay = std::make_unique<QMouseEvent>(QEvent::MouseMove, p, mapToGlobal(p), Qt::NoButton,
                                                    savedMouse->buttons(), savedMouse->modifiers());
        mouseMoveEvent(replay.get());
        savedMouse = std::move(replay);
    }
    replaying = false;
    update();
}

void GraphicView::startInstanceDrag(const QList<CellObject*>& cells, CellObject* source)
{
    // The drag starts inside the view: its edges scroll at once.
    dragging = true;
    edgeScrollArmed = true;
    host->treeDrivesSelection = false;
    auto* data = new WidgetMimeData();
    data->cells = cells;
    data->anchor = source;
    auto* drag = new QDrag(parentWidget() ? parentWidget() : this);
    // The drag takes ownership of the data, so deleting the drag below frees both.
    drag->setMimeData(data);
    const QString type = data->payload().cellType();
    graphicScene->availableType = type;
    if (!chip->group(type)) {
        delete drag;
        return;
    }
    // Must come before exec(), which does not return until the drag has ended.
    chip->group(type)->setAllAvailable(true);
    drag->exec(Qt::CopyAction);
}

void GraphicView::dragEnterEvent(QDragEnterEvent* event)
{
    // The cast succeeds just for a live object of this program, so data dragged in from another
    // process is not accepted.
    auto* data = qobject_cast<const WidgetMimeData*>(event->mimeData());
    if (!data || !event->mimeData()->hasFormat(WidgetMimeData::mimeType))
        return;
    event->acceptProposedAction();
    graphicScene->dragEntered(data->payload());
    // A drag from outside has to cross the edge margin to get in, so scrolling waits until it has
    // been further inside. A drag begun in this view has dragging set already and stays armed; the
    // test must precede the assignment below.
    if (!dragging)
        edgeScrollArmed = edgeScrollStep(event->pos()).isNull();
    dragging = true;
}

void GraphicView::dragMoveEvent(QDragMoveEvent* event)
{
    auto* data = qobject_cast<const WidgetMimeData*>(event->mimeData());
    if (!data) {
        event->ignore();
        return;
    }
    if (edgeScrollStep(event->pos()).isNull())
        edgeScrollArmed = true;
    // Unlike a rubber band, a drag scrolls on timer ticks alone; real moves just store the event
    // and start the timer.
    if (replaying) {
        trackDragPoint(event->pos());
    } else {
        savedDrag = std::make_unique<QDragMoveEvent>(event->pos(), event->possibleActions(), event->mimeData(),
                                                     event->mouseButtons(), event->keyboardModifiers());
        timer.start();
    }
    const QPointF s = mapToScene(event->pos());
    const bool alt = event->keyboardModifiers() & Qt::AltModifier;
    if (graphicScene->dragMoveOver(data->payload(), s, alt))
        event->acceptProposedAction();
    else
        event->ignore();
    if (CellObject* cell = graphicScene->cellAtPoint(s))
        host->showStatus(cellInfoText(cell));
    update();
}

void GraphicView::dragLeaveEvent(QDragLeaveEvent*)
{
    if (hint)
        hint->hide();
    graphicScene->dragLeft();
    timer.stop();
    // The saved event holds a bare pointer to the drag's mime data, so it must not outlive the
    // drag.
    savedDrag.reset();
    dragging = false;
    // Makes the next left press in the view start by emptying the selection.
    host->treeDrivesSelection = true;
    update();
}

void GraphicView::dropEvent(QDropEvent* event)
{
    if (!dragging)
        return;
    // Reset before the payload is dropped, so code reached from there no longer sees a drag in
    // progress.
    dragging = false;
    if (auto* data = qobject_cast<const WidgetMimeData*>(event->mimeData())) {
        const bool alt = event->keyboardModifiers() & Qt::AltModifier;
        graphicScene->dropPayload(data->payload(), mapToScene(event->pos()), alt);
        event->acceptProposedAction();
    }
    timer.stop();
    savedDrag.reset();
    update();
}

void GraphicView::slotCut()
{
    // Cut and paste are ignored during a drag, which works on the same cells.
    if (!dragging)
        graphicScene->cut();
}

void GraphicView::slotPaste()
{
    if (!dragging)
        graphicScene->paste();
}
