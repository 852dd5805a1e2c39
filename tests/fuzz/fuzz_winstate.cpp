// The window-state file ("win_state.ws" in the per-user folder): the input
// is the file, read by ProgramData::loadWindowState (which refuses what does
// not read as a main window's state) and given to
// restoreState of a main window with the docks and tool bars of Terrant's
// (their object names) and Varlo's console dock, as the main windows do at
// start (a new window each time). The state saved then (saveWindowState) reads back as written, and
// restores; restored again it is saved unchanged.
#include "CoreFuzzSupport.h"

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>

namespace {

std::unique_ptr<ProgramData> model;
QMainWindow* window = nullptr;

QMainWindow* mainWindow()
{
    auto* w = new QMainWindow;
    w->setObjectName(QStringLiteral("ZK_GUI Class"));
    w->setCentralWidget(new QLabel(QStringLiteral("editor tabs")));
    for (const char* name : {"fileToolBar", "editToolBar", "mainToolBar", "toolsToolBar"}) {
        QToolBar* bar = w->addToolBar(QString::fromLatin1(name));
        bar->setObjectName(QString::fromLatin1(name));
        bar->addAction(QString::fromLatin1(name));
    }
    const struct {
        const char* name;
        Qt::DockWidgetArea area;
    } docks[] = {{"projectDock", Qt::LeftDockWidgetArea},         {"projectExplorerDock", Qt::LeftDockWidgetArea},
                 {"projectHierarchyDock", Qt::LeftDockWidgetArea}, {"projectLibrariesDock", Qt::LeftDockWidgetArea},
                 {"consoleDock", Qt::BottomDockWidgetArea},       {"ConsoleDock", Qt::BottomDockWidgetArea}};
    for (const auto& d : docks) {
        auto* dock = new QDockWidget(QString::fromLatin1(d.name), w);
        dock->setObjectName(QString::fromLatin1(d.name));
        dock->setWidget(new QLabel(QString::fromLatin1(d.name)));
        w->addDockWidget(d.area, dock);
    }
    w->statusBar()->setObjectName(QStringLiteral("statusBar"));
    w->resize(800, 800);
    return w;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv, [] {
        model = fuzz::demoModel();
        window = mainWindow();
    });
    QDir().mkpath(QFileInfo(model->getWindowStateFilePath()).absolutePath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::TclRun run(fuzz::coreInterp());
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    fuzz::writeFile(model->getWindowStateFilePath().toStdString(), bytes.toStdString());
    // What reads as no main window's state reads as none.
    const QByteArray state = model->loadWindowState();
    if (!state.isEmpty() && state != bytes)
        std::abort();
    // A fresh window for each input, as the program restores its state at
    // start: a state restored over another's can cost Qt's layout seconds.
    delete window;
    window = mainWindow();
    window->restoreState(state, 0);
    const QByteArray saved = window->saveState(0);
    fuzz::modelReporter().last.clear();
    model->saveWindowState(saved);
    if (model->loadWindowState() != saved) {
        std::fprintf(stderr, "the window state does not read back as saved: %s\n",
                     qPrintable(fuzz::modelReporter().last));
        std::abort();
    }
    // The window is never laid out: its areas take their sizes from the
    // state restored, so the state settles after a second restore.
    if (!window->restoreState(saved, 0)) {
        std::fprintf(stderr, "a saved window state does not restore\n");
        std::abort();
    }
    const QByteArray settled = window->saveState(0);
    if (!window->restoreState(settled, 0) || window->saveState(0) != settled) {
        std::fprintf(stderr, "a saved window state does not restore to itself\n");
        std::abort();
    }
    return 0;
}
