// Creates Varlo's program data in the installation tree the binary was
// copied into and prints what it found. Dialogs are answered at once and
// printed to stderr, as are fatal exits.
//   varlo_startup_probe [save]   "save": also writes a window state
#include "ui/MessageBoxReporter.h"
#include "ui/WidgetApplicationLook.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/UserData.h"
#include "varlodata/VarloStartup.h"

#include "ui/DialogSeam.h"
#include "foundation/FatalExit.h"

#include <QApplication>
#include <QTextStream>

#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DialogSeam::setAnswerer([](const DialogRequest& request) {
        QTextStream(stderr) << "DIALOG " << request.title << " | " << request.text << '\n';
        return DialogAnswer();
    });
    setFatalExitHandler([](int status, const QString& message) {
        QTextStream(stderr) << "FATAL " << status << ' ' << message << '\n';
    });
    MessageBoxReporter reporter;
    WidgetApplicationLook look;
    auto* data = new ProgramData(&reporter, &look);
    VarloStartup().run(data);
    if (argc > 1 && std::strcmp(argv[1], "save") == 0)
        data->saveWindowState("layout");
    Tcl_Eval(data->getTclInterp(), "info commands zk_*");
    QTextStream out(stdout);
    out << "settingsFile=" << data->getUserSettingsFilePath() << '\n'
        << "windowStateFile=" << data->getWindowStateFilePath() << '\n'
        << "language=" << data->getLocale()->currentLanguage() << '\n'
        << "style=" << data->getUserData()->getApplicationStyle() << '\n'
        << "header=" << data->getLocale()->mainWindow.Header << '\n'
        << "system=" << data->getSystem() << '\n'
        << "iconSize=" << data->getToolBarIconBaseSize().width() << '\n'
        << "cellsErrors=" << data->getCellsErrors().size() << '\n'
        << "commands=" << Tcl_GetStringResult(data->getTclInterp()) << '\n';
    out.flush();
    delete data;
    return 0;
}
