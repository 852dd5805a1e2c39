/*
 * Starts the Qt application, or answers a lone version option and returns. main() hands
 * terrantMain() to a large stack; there the version and display checks come before QApplication,
 * so both work without a window system. Resources are set up before the splash image, which is
 * read from a resource path.
 */
#include "ProgramManager.h"
#include "StartWidget.h"
#include "TerrantResources.h"

#include <QApplication>
#include <QBitmap>
#include <QPixmap>
#include <QSplashScreen>
#include <QTextCodec>
#include <cstdio>

#include "tcltext/LargeStack.h"
#include "version.h"

namespace {

int terrantMain(int argc, char* argv[])
{
    if (argc == 2) {
        const QString option = QString::fromLocal8Bit(argv[1]);
        if (option == QLatin1String("--version") || option == QLatin1String("-v")) {
            std::printf("Terrant %s\n", TERRANT_VERSION);
            return 0;
        }
    }
    // An unset variable counts as empty here. The check must precede QApplication, which aborts
    // the process when it finds no usable display.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "terrant: no display. Set DISPLAY, or QT_QPA_PLATFORM=offscreen to run without one.\n");
        return 1;
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(TERRANT_VERSION));
    initTerrantResources();
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath() + QStringLiteral("/plugins"));
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    QPixmap image;
    image.load(QStringLiteral(":/RC/icons/TerrantSplash.png"), "PNG", Qt::DiffuseAlphaDither | Qt::PreferDither);
    QSplashScreen splash(image);
    splash.setMask(image.mask());
    splash.show();
    // The event loop is not running yet, so the splash is painted by this call.
    QCoreApplication::processEvents();

    // Command-line arguments do not reach the program manager.
    auto* manager = new ProgramManager(0, nullptr);
    splash.finish(manager->g_startWidget);
    return app.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    // The whole application, its window thread and Tcl's interpreter, on a
    // stack that Tcl's recursion does not exhaust first.
    tcltext::runOnLargeStack(terrantMain, argc, argv);
}
