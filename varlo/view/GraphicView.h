#pragma once

#include "model/CellColors.h"
#include "model/ImagePalette.h"
#include "scene/ViewCamera.h"
#include "WireColors.h"

#include <QColor>
#include <QHash>
#include <QOpenGLDebugMessage>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QTimer>

#include <functional>
#include <memory>

class CellObject;

class CellsGroup;
class ChipModel;
class GlCellBuffers;
class GlWireRenderer;
class GraphicScene;
class QFrame;
class QOpenGLShaderProgram;
class QOpenGLTexture;
class QLabel;
class QMimeData;
class SceneHost;
class Wire;
struct DragPayload;

// The seven colours of the view itself; the defaults are the built-in
// values.
struct ViewColors {
    QColor sceneBackground {32, 32, 32};
    QColor gridBase {96, 96, 96};
    QColor gridSecondary {85, 85, 85};
    QColor selectionFrame {180, 180, 180};
    QColor legend {255, 255, 255};
    QColor fpgaBase {64, 64, 64};
    QColor fpgaFrame {200, 0, 0};
};

// A colour property the style sheet sets ("qproperty-<name>").
#define VARLO_COLOR_ACCESSORS(name, target)                                                                           \
    void set_##name(const QColor& c) { target = c; }                                                                   \
    QColor name() const { return target; }

// The placement view: shows the chip's cells, grid and wires with
// fixed-function OpenGL and lets the user zoom and pan. Owns the scene and
// the camera; the style sheet sets its colours through "#Scene".
class GraphicView : public QOpenGLWidget, protected QOpenGLFunctions
{
    Q_OBJECT
    Q_PROPERTY(QColor sceneBackgroundColor READ sceneBackgroundColor WRITE set_sceneBackgroundColor)
    Q_PROPERTY(QColor gridBaseColor READ gridBaseColor WRITE set_gridBaseColor)
    Q_PROPERTY(QColor gridSecondaryColor READ gridSecondaryColor WRITE set_gridSecondaryColor)
    Q_PROPERTY(QColor selectionFrameColor READ selectionFrameColor WRITE set_selectionFrameColor)
    Q_PROPERTY(QColor legendColor READ legendColor WRITE set_legendColor)
    Q_PROPERTY(QColor fpgaBaseColor READ fpgaBaseColor WRITE set_fpgaBaseColor)
    Q_PROPERTY(QColor fpgaFrameColor READ fpgaFrameColor WRITE set_fpgaFrameColor)
    Q_PROPERTY(QColor cellBaseColor READ cellBaseColor WRITE set_cellBaseColor)
    Q_PROPERTY(QColor cellFilledColor READ cellFilledColor WRITE set_cellFilledColor)
    Q_PROPERTY(QColor cellUneditableBaseColor READ cellUneditableBaseColor WRITE set_cellUneditableBaseColor)
    Q_PROPERTY(QColor cellUneditableFilledColor READ cellUneditableFilledColor WRITE set_cellUneditableFilledColor)
    Q_PROPERTY(QColor cellAvailableBaseColor READ cellAvailableBaseColor WRITE set_cellAvailableBaseColor)
    Q_PROPERTY(QColor cellAvailableFilledColor READ cellAvailableFilledColor WRITE set_cellAvailableFilledColor)
    Q_PROPERTY(QColor cellFrameBaseColor READ cellFrameBaseColor WRITE set_cellFrameBaseColor)
    Q_PROPERTY(QColor cellFrameSelectedColor READ cellFrameSelectedColor WRITE set_cellFrameSelectedColor)
    Q_PROPERTY(QColor cellFrameUneditableBaseColor READ cellFrameUneditableBaseColor WRITE set_cellFrameUneditableBaseColor)
    Q_PROPERTY(QColor cellFrameUneditableSelectedColor READ cellFrameUneditableSelectedColor WRITE set_cellFrameUneditableSelectedColor)
    Q_PROPERTY(QColor cellFrameAvailableBaseColor READ cellFrameAvailableBaseColor WRITE set_cellFrameAvailableBaseColor)
    Q_PROPERTY(QColor cellFrameAvailableSelectedColor READ cellFrameAvailableSelectedColor WRITE set_cellFrameAvailableSelectedColor)
    Q_PROPERTY(QColor wireSourceColor READ wireSourceColor WRITE set_wireSourceColor)
    Q_PROPERTY(QColor wireDrainColor READ wireDrainColor WRITE set_wireDrainColor)
    Q_PROPERTY(QColor wireSourceSelectedColor READ wireSourceSelectedColor WRITE set_wireSourceSelectedColor)
    Q_PROPERTY(QColor wireDrainSelectedColor READ wireDrainSelectedColor WRITE set_wireDrainSelectedColor)

public:
    GraphicView(ChipModel* chip, SceneHost* host, QWidget* parent = nullptr);
    ~GraphicView() override;


    VARLO_COLOR_ACCESSORS(sceneBackgroundColor, own.sceneBackground)
    VARLO_COLOR_ACCESSORS(gridBaseColor, own.gridBase)
    VARLO_COLOR_ACCESSORS(gridSecondaryColor, own.gridSecondary)
    VARLO_COLOR_ACCESSORS(selectionFrameColor, own.selectionFrame)
    VARLO_COLOR_ACCESSORS(legendColor, own.legend)
    VARLO_COLOR_ACCESSORS(fpgaBaseColor, own.fpgaBase)
    VARLO_COLOR_ACCESSORS(fpgaFrameColor, own.fpgaFrame)
    VARLO_COLOR_ACCESSORS(cellBaseColor, cellColorsRef().cellBaseColor)
    VARLO_COLOR_ACCESSORS(cellFilledColor, cellColorsRef().cellFilledColor)
    VARLO_COLOR_ACCESSORS(cellUneditableBaseColor, cellColorsRef().cellUneditableBaseColor)
    VARLO_COLOR_ACCESSORS(cellUneditableFilledColor, cellColorsRef().cellUneditableFilledColor)
    VARLO_COLOR_ACCESSORS(cellAvailableBaseColor, cellColorsRef().cellAvailableBaseColor)
    VARLO_COLOR_ACCESSORS(cellAvailableFilledColor, cellColorsRef().cellAvailableFilledColor)
    VARLO_COLOR_ACCESSORS(cellFrameBaseColor, cellColorsRef().cellFrameBaseColor)
    VARLO_COLOR_ACCESSORS(cellFrameSelectedColor, cellColorsRef().cellFrameSelectedColor)
    VARLO_COLOR_ACCESSORS(cellFrameUneditableBaseColor, cellColorsRef().cellFrameUneditableBaseColor)
    VARLO_COLOR_ACCESSORS(cellFrameUneditableSelectedColor, cellColorsRef().cellFrameUneditableSelectedColor)
    VARLO_COLOR_ACCESSORS(cellFrameAvailableBaseColor, cellColorsRef().cellFrameAvailableBaseColor)
    VARLO_COLOR_ACCESSORS(cellFrameAvailableSelectedColor, cellColorsRef().cellFrameAvailableSelectedColor)
    VARLO_COLOR_ACCESSORS(wireSourceColor, wireColors.source)
    VARLO_COLOR_ACCESSORS(wireDrainColor, wireColors.drain)
    VARLO_COLOR_ACCESSORS(wireSourceSelectedColor, wireColors.sourceSelected)
    VARLO_COLOR_ACCESSORS(wireDrainSelectedColor, wireColors.drainSelected)

    GraphicScene* scene() const { return graphicScene; }
    ChipModel* chipModel() const { return chip; }
    ViewCamera& camera() { return cam; }
    const WireColors& wires() const { return wireColors; }
    GlWireRenderer* wireRenderer() const { return renderer.get(); }
    bool chipLoaded() const { return loaded; }
    bool dragUnderway() const { return dragging; }

    // Back to the initial camera and an empty chip.
    void resetView();
    // After a chip is built: buffers, hit-test index, fit.
    void initChipView();
    void fitInView();
    void zoomAt(const QPointF& widgetPos, int delta);
    void zoomToRect(const QPointF& a, const QPointF& b);
    void panBy(double dx, double dy, bool free);
    void centerOn(const QPointF& p);
    QPointF mapToScene(const QPoint& widgetPos) const { return cam.mapToScene(widgetPos); }

    void setLegendVisible(bool visible);
    void setChipVisible(bool visible);
    void setWiresVisible(bool visible);
    void setWiresPaintMode(int mode);
    void setInstanceWiresMode(int mode);
    void setCellsWithInstanceVisible(bool visible);
    void resetCells(bool clearHistory);
    // Colours from the current style: clear colour, wire lists, cell buffers
    // and the legend swatches.
    void applyColors();
    void retranslateUi();
    // Draws the visible cells of every group from its buffers (inside the
    // paint step); frames only where a cell spans MinFramePixels, selected
    // frames always.
    void drawCells();
    bool cellFramesShown() const;
    static constexpr double MinFramePixels = 4;
    // The chip image's longer side in texels (within every GL 3 limit).
    static constexpr double ImageSize = 4096;
    enum LevelOfDetail { AutoDetail, DirectDetail, ImageDetail };
    void setLevelOfDetail(int level);
    // Draws the cells and the shown wires through the cached chip image when
    // the zoom asks for it (patching the image where cells changed); false
    // when the caller is to draw them directly.
    bool drawChipImage();
    // The frames of the selected cells, on top.
    void drawSelectedFrames();
    bool imageUsed() const { return usedImage; }
    // Whether the chip image holds palette indices (one byte a texel)
    // rather than RGBA texels.
    bool imageIndexed() const { return chipImage && indexedImage; }

    // Makes the GL context current unless it already is; false before the
    // widget has one. Pairs with endGl.
    bool beginGl();
    void endGl();

    // Whether a GL debug message is shown on the console.
    CellColors& cellColorsRef() const;

    static bool reportsDebugMessage(QOpenGLDebugMessage::Source source, QOpenGLDebugMessage::Severity severity);

    // The view's own seven colours.
    ViewColors own;
    // The rubber band selects while it is drawn.
    bool dynamicSelection = false;

signals:
    void messageToConsole(const QString&);
    void cellDoubleClicked(CellObject*, QPoint);
    void cellClicked(CellObject*, QPoint);

public:
    // The view's physical keys, from the native scan code of the platform
    // (Qt's key where none is delivered).
    enum ViewKey { NoViewKey, KeyBackspace, KeyQ, KeyF, KeyUp, KeyDown, KeyLeft, KeyRight };
    static ViewKey viewKey(const QKeyEvent* event);
    // "type: text" of a cell, with "[instance type (name)]" when it holds one.
    static QString cellInfoText(const CellObject* cell);
    QLabel* hintLabel() const { return hint; }
    bool leftBandActive() const { return leftFrameActive; }
    // Starts a drag of the cells' instances (the view's own drag).
    void startInstanceDrag(const QList<CellObject*>& cells, CellObject* source);
    // The band's second corner follows the point; pans near the edges
    // (a drag that came in from outside the view only once it has been
    // inside the edge margins).
    void trackDragPoint(const QPoint& p);
    // The pan of one scroll step at the point: 10 pixels towards each edge
    // the point lies near (within a twentieth of the visible extent), else 0.
    QPointF edgeScrollStep(const QPoint& p) const;
    // Replays the last band or drag move every 20 ms while it is saved, so
    // a band or a drag resting near an edge keeps scrolling.
    QTimer* replayTimer() { return &timer; }
    // Where the pointer is, in global coordinates (tests replace it).
    void setPointerSource(std::function<QPoint()> source) { pointerSource = std::move(source); }

public slots:
    void slotCut();
    void slotPaste();
    void slotRestoreView();
    void slotZoomIn();
    void slotZoomOut();
    void slotUndo();
    void slotRedo();
    void slotTimerUpdate();
    void slotCellInfo();
    void slotHandleGlDebugMessage(const QOpenGLDebugMessage& message);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void readModifiers(Qt::KeyboardModifiers modifiers);
    void showHint(const QString& text, const QPoint& at);
    void hover(const QPoint& p);
    QString wireText(const Wire* wire) const;
    Wire* wireUnder(const QPointF& scenePoint) const;
    void errorBox(int icon, const QString& title, const QString& text);
    void updateProjection();
    // Cells placed or changed since the last paint join their group's
    // buffers; a group's first upload waits for `direct` drawing.
    void prepareCells(bool direct);
    // Cells of the rectangle from their buffers; queued cell writes first.
    void drawCellRuns(double x1, double y1, double x2, double y2, bool frames);
    bool rasterImage(int width, int height, int x1, int y1, int x2, int y2, bool cells, bool wires);
    void allocateImage(int width, int height, bool indexed);
    bool paletteShaderReady();
    void drawImageQuad();
    double pixelsPerCell() const;
    void applyProjection();
    void ensureBuffers();
    ChipExtent chipExtent() const;
    void createLegend();
    void resetBuiltInColors();
    void setClearColor();

    ChipModel* chip;
    SceneHost* host;
    GraphicScene* graphicScene = nullptr;
    ViewCamera cam;
    WireColors wireColors;
    std::unique_ptr<GlWireRenderer> renderer;
    QHash<CellsGroup*, GlCellBuffers*> buffers;
    QTimer timer;
    QWidget* legendWidget = nullptr;
    QLabel* outputLabel = nullptr;
    QLabel* inputLabel = nullptr;
    QLabel* scaleLabel = nullptr;
    QLabel* scaleValue = nullptr;
    QFrame* sourceSwatch = nullptr;
    QFrame* drainSwatch = nullptr;
    void dropChipImage();
    std::unique_ptr<QOpenGLTexture> chipImage;
    // An indexed image is drawn through the palette shader.
    bool indexedImage = false;
    // The chip needed more colours than a palette holds: RGBA until the
    // colours or the chip change.
    bool paletteOverflowed = false;
    ImagePalette imagePalette;
    int paletteUploaded = -1;
    std::unique_ptr<QOpenGLTexture> paletteTexture;
    std::unique_ptr<QOpenGLShaderProgram> paletteShader;
    bool paletteShaderFailed = false;
    double imageArea[4] = {0, 0, 0, 0};
    bool imageValid = false;
    int imageKey = -1;
    int detail = AutoDetail;
    bool usedImage = false;
    bool loaded = false;
    bool dragging = false;
    // A drag entering the view crosses an edge margin on its way in: that
    // margin scrolls only after the pointer has been inside the margins.
    bool edgeScrollArmed = true;
    bool leftFramePending = false;
    bool leftFrameActive = false;
    bool rightFrameActive = false;
    bool shiftHeld = false;
    bool controlHeld = false;
    bool replaying = false;
    // The not-editable warning of this press was shown.
    bool warnedOnPress = false;
    QPoint leftPress;
    QPoint middlePress;
    QLabel* hint = nullptr;
    std::unique_ptr<QMouseEvent> savedMouse;
    std::unique_ptr<QDragMoveEvent> savedDrag;
    std::function<QPoint()> pointerSource;
    bool glReady = false;
    bool colorsApplied = false;
    int glDepth = 0;
    bool madeCurrent = false;
};
