// Creates the program data with the whole start-up, in the installation tree
// the binary was copied into, and prints what it found. Dialogs are answered
// at once and printed to stderr, as are fatal exits.
//   startup_probe [second]   "second": a program whose start-up registers no
//                            commands, shows no cells message and keeps its
//                            own per-user files
#include "config/CompilerData.h"
#include "config/ProgramToolsData.h"
#include "locale/Locale.h"
#include "programdata/HistoryData.h"
#include "programdata/ProgramData.h"
#include "programdata/ProgramStartup.h"
#include "programdata/UserData.h"
#include "resources/StyleData.h"

#include "foundation/FatalExit.h"
#include "ui/DialogSeam.h"
#include "ui/MessageBoxReporter.h"
#include "ui/WidgetApplicationLook.h"

#include <QApplication>
#include <QTextStream>

#include <cstring>

namespace {

// The two file names replace those of the base class, while the empty bodies replace its hooks
// without calling them. In main the cells error count is read from the data itself, so that line
// is printed in both modes.
class SecondProgramStartup : public ProgramStartup
{
public:
    QString userSettingsFileName() const override { return QStringLiteral("user_settings_p.cfg"); }
    QString windowStateFileName() const override { return QStringLiteral("win_state_p.ws"); }

protected:
    void registerCommands(ProgramData*) override {}
    void reportCellsErrors(ProgramData*) override {}
};

// The text is the interpreter's result, copied into a QString before another script can replace
// it. Tcl leaves its error message in the same place, so a failing script returns that message.
// For "info commands zk_lib_cell" the result is the command's name when it exists and empty when
// it doesn't.
QString tcl(ProgramData* data, const char* script)
{
    Tcl_Eval(data->getTclInterp(), script);
    return QString::fromUtf8(Tcl_GetStringResult(data->getTclInterp()));
}

} // namespace

int main(int argc, char** argv)
{
    // The application object has to exist before any widget is made, so it comes ahead of the
    // reporter, the look and the start-up.
    QApplication app(argc, argv);
    const bool second = argc > 1 && std::strcmp(argv[1], "second") == 0;

    // Set before the program data is made, so that a dialog raised at any point of the start-up
    // gets a default answer and nobody has to click.
    DialogSeam::setAnswerer([](const DialogRequest& request) {
        QTextStream err(stderr);
        err << "DIALOG " << request.kind << ' ' << request.title << " | " << request.text << '\n';
        // Line breaks become the two characters \n, which keeps the details of one dialog on one
        // output line.
        if (!request.details.isEmpty())
            err << "DETAILS " << QString(request.details).replace(QLatin1Char('\n'), QLatin1String("\\n")) << '\n';
        return DialogAnswer();
    });
    // The handler only prints and returns; it does not end the process itself.
    setFatalExitHandler([](int status, const QString& message) {
        QTextStream(stderr) << "FATAL " << status << ' ' << message << '\n';
    });

    // Both are handed over by address, so they must outlive the program data: they stand on main's
    // stack, and data is deleted before main returns.
    MessageBoxReporter reporter;
    WidgetApplicationLook look;
    ProgramData* data = new ProgramData(&reporter, &look);
    if (second)
        SecondProgramStartup().run(data);
    else
        ProgramStartup().run(data);

    QStringList styles;
    for (const StyleData* style : data->getStyles())
        styles << style->name;
    // The programs the configuration names, as the runs would start them.
    QStringList compilers;
    for (const CompilerData* compiler : data->getCompilersData())
        compilers << compiler->name + QLatin1Char(':') + compiler->exec_path;
    // Results go to stdout as key=value lines, apart from the dialogs and fatal exits on stderr,
    // so a caller can parse them alone.
    QTextStream out(stdout);
    out << "appDir=" << data->getAppDir() << '\n'
        << "configFile=" << data->getProgramConfigFilePath() << '\n'
        << "configDir=" << data->getProgramConfigDirPath() << '\n'
        << "system=" << data->getSystem() << '\n'
        << "homeDir=" << data->getHomeDir() << '\n'
        << "settingsFile=" << data->getUserSettingsFilePath() << '\n'
        << "windowStateFile=" << data->getWindowStateFilePath() << '\n'
        << "historyFile=" << data->getHistoryFilePath() << '\n'
        << "history=" << data->getHistoryData()->getHistory().size() << '\n'
        << "language=" << data->getLocale()->currentLanguage() << '\n'
        << "style=" << data->getUserData()->getApplicationStyle() << '\n'
        << "projectsDir=" << data->getUserProjectsDirPath() << '\n'
        << "screen=" << data->getPrimaryScreenSize().width() << 'x' << data->getPrimaryScreenSize().height() << '\n'
        << "iconSize=" << data->getToolBarIconBaseSize().width() << 'x' << data->getToolBarIconBaseSize().height()
        << '\n'
        << "styles=" << styles.join(QLatin1Char(',')) << '\n'
        << "cores=" << data->getKelProjectDataList().size() << '\n'
        << "cellsErrors=" << data->getCellsErrors().size() << '\n'
        << "project=" << (data->getProjectData() ? "yes" : "no") << '\n'
        << "zk_lib_cell=" << tcl(data, "info commands zk_lib_cell") << '\n'
        << "compilers=" << compilers.join(QLatin1Char(',')) << '\n'
        << "ghdlExec=" << data->getToolsData()->GHDLExecPath << '\n'
        << "icarusExec=" << data->getToolsData()->IcarusVerilogExecPath << '\n';
    // Flushed before the teardown, so the results are out even if deleting the data should end the
    // process.
    out.flush();
    delete data;
    return 0;
}
