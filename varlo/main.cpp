/*
 * Starts the program: it answers a version query, checks for a display, shows a splash screen,
 * opens the window on the parsed command line and then runs either a batch or the event loop. The
 * two early exits come before QApplication is created, so they work without a display.
 */
#include "app/CommandLine.h"
#include "app/PinPlannerBatch.h"
#include "resources/CoreResources.h"
#include "app/Placement_GUI.h"

#include <QApplication>
#include <QBitmap>
#include <QGuiApplication>
#include <QPixmap>
#include <QSplashScreen>
#include <cstdio>
#include <memory>

#include "tcltext/LargeStack.h"
#include "version.h"

int qMain(int argc, char* argv[])
{
    if (isVersionQuery(argc, argv)) {
        std::printf("VARLO %s\n", VARLO_VERSION);
        return 0;
    }
    // QApplication would abort the process if it could not reach a display, so this case ends
    // earlier with a message. A variable set to an empty text counts as unset.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "varlo: no display. Set DISPLAY, or QT_QPA_PLATFORM=offscreen to run without one.\n");
        return 1;
    }
    QApplication app(argc, argv);
    initCoreResources();
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath() + QStringLiteral("/plugins"));

    QPixmap image(QStringLiteral(":/RC/icons/wq-icon.png"), "PNG");
    QSplashScreen splash(image);
    splash.setMask(image.mask());
    splash.show();
    // The event loop is not running yet; without this call the splash screen might not be painted.
    QCoreApplication::processEvents();

    QStringList words;
    for (int i = 1; i < QCoreApplication::arguments().size(); ++i)
        words << QCoreApplication::arguments().at(i);
    const CommandLine line = parseCommandLine(words);
    // Also serves as the flag for a batch run: null means an interactive one. Declared before the
    // window, it is destroyed after it.
    std::unique_ptr<PinPlannerBatch> batch;
    if (!line.batchFolder.isEmpty())
        batch = std::make_unique<PinPlannerBatch>();

    Placement_GUI window(nullptr);
    // Nobody answers a question in a run without a user.
    window.setAsksBeforeDroppingWork(!batch);
    window.showMaximized();
    splash.finish(&window);

    window.setWorkMode(line.pinPlanner ? 1 : 0);
    window.openFromCommandLine(line.inputFiles, line.placementFiles, line.chipName, line.libraryFile,
                               line.topModule);
    // The batch's result becomes the exit code, and app.exec is not entered.
    if (batch)
        return batch->run(window, line.batchFolder);
    return app.exec();
}

int main(int argc, char* argv[])
{
    // The whole application, its window thread and Tcl's interpreter, on a
    // stack that Tcl's recursion does not exhaust first.
    tcltext::runOnLargeStack(qMain, argc, argv);
}
