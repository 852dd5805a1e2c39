#pragma once
// The core library's side of the harnesses: an offscreen application,
// dialogs answered at once, fatal exits that unwind, the process's
// interpreter made safe (TclSandbox.h) and bounded, and a model loaded from
// the demo installation.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/commandsHandler.h"
#include "foundation/FatalExit.h"
#include "foundation/ProblemReporter.h"
#include "FuzzSupport.h"
#include "programdata/ProgramData.h"
#include "ui/DialogSeam.h"

namespace fuzz {

// Problems of the model are part of the fuzzed behaviour, not output.
// Answers every problem with its first button; the last one's text stays,
// for a harness to print when it stops.
struct SilentReporter : ProblemReporter
{
    QString last;
    int report(const Problem& problem) override
    {
        last = problem.text;
        return 0;
    }
};

inline SilentReporter& modelReporter()
{
    static SilentReporter silent;
    return silent;
}

struct FatalStop : std::runtime_error
{
    FatalStop() : std::runtime_error("fatal exit") {}
};

// Prints the lines of each list that the other lacks, each after its head.
inline void printDifference(const QStringList& first, const char* firstHead, const QStringList& second,
                            const char* secondHead)
{
    for (const QString& line : first)
        if (!second.contains(line))
            std::fprintf(stderr, "  %s%s\n", firstHead, qPrintable(line));
    for (const QString& line : second)
        if (!first.contains(line))
            std::fprintf(stderr, "  %s%s\n", secondHead, qPrintable(line));
}

inline Tcl_Interp* coreInterp()
{
    return CommandsHandler::getInstance()->tclInterp();
}

// The program's commands: those registered with CommandsHandler, as its
// `help` lists them ("name: help text" lines).
inline std::vector<std::string> registeredCommands()
{
    std::vector<std::string> names;
    Tcl_Interp* interp = coreInterp();
    if (Tcl_Eval(interp, "help") == TCL_OK) {
        const QStringList lines = QString::fromUtf8(Tcl_GetStringResult(interp)).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const int colon = line.indexOf(QLatin1Char(':'));
            if (colon > 0 && !line.startsWith(QLatin1Char('=')) && line != QLatin1String("Commands:"))
                names.push_back(line.left(colon).toStdString());
        }
    }
    Tcl_ResetResult(interp);
    return names;
}

// The harness's set-up: `setup` registers its commands and builds what it
// keeps (after the application and the interpreter exist); then the
// interpreter is made safe, the program's commands bounded, and its state
// taken as the one every input starts from. Every input runs in a TclRun
// (fresh limits, the state set back after it), also where the harness
// evaluates no Tcl of its own: the product's code may (the replay program
// stops at an input that did not renew the limits).
inline void coreInit(int* argc, char*** argv, const std::function<void()>& setup = {})
{
    enterScratch(argc, argv);
    // The model's warnings on the console are the fuzzed behaviour, not
    // output (FUZZ_VERBOSE keeps them); a fatal one still stops.
    if (!std::getenv("FUZZ_VERBOSE"))
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
            if (type == QtFatalMsg)
                std::abort();
        });
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int appArgc = 1;
    static char name[] = "fuzz";
    static char* appArgv[] = {name, nullptr};
    static QApplication* app = new QApplication(appArgc, appArgv);
    (void)app;
    DialogSeam::setAnswerer([](const DialogRequest&) { return DialogAnswer(); });
    setFatalExitHandler([](int, const QString&) { throw FatalStop(); });
    Tcl_Interp* interp = coreInterp();
    secureInterpreter(interp, registeredCommands());
    if (setup)
        setup();
    boundProductCommands(interp, registeredCommands());
    snapshotInterpreter(interp);
    checkSandbox(interp, scratchDir());
    listOffered(interp, registeredCommands());
    clearLimits(interp);
    requireRenewalPerInput();
}

// A model with the demo installation's configuration (its folder copied
// into the scratch folder once).
inline std::unique_ptr<ProgramData> demoModel()
{
    const QString root = QString::fromStdString(scratchPath("demo"));
    static const bool copied = [&] {
        const QString from = QString::fromUtf8(TERRANT_SOURCE_DIR) + QStringLiteral("/demo/configs");
        QDir().mkpath(root + QStringLiteral("/bin"));
        for (const QString& name : {QStringLiteral("config.ini"), QStringLiteral("tools.ini"),
                                    QStringLiteral("k1_cells.def"), QStringLiteral("templates/yosys.sc"),
                                    QStringLiteral("lib/k1_le.tcl"), QStringLiteral("lib/k1_io.tcl"),
                                    QStringLiteral("lib/k1_ram.tcl"), QStringLiteral("lib/k1_le.lib"),
                                    QStringLiteral("lib/k1c100.index.tcl"), QStringLiteral("lib/k1c100.place.tcl"),
                                    QStringLiteral("lib/k1c100.ext.tcl")}) {
            const QString target = root + QStringLiteral("/configs/") + name;
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(from + QLatin1Char('/') + name, target);
        }
        return true;
    }();
    (void)copied;
    auto data = std::make_unique<ProgramData>(root + QStringLiteral("/bin"));
    data->setReporter(&modelReporter());
    data->readConfiguration(root + QStringLiteral("/configs/config.ini"));
    return data;
}

// The demo project copied into the scratch folder (its project file and
// sources); the path of its project file.
inline QString demoProjectCopy(const QString& name)
{
    const QString from = QString::fromUtf8(TERRANT_SOURCE_DIR) + QStringLiteral("/demo/project");
    const QString to = QString::fromStdString(scratchPath(name.toStdString()));
    QDir(to).removeRecursively();
    QDir().mkpath(to + QStringLiteral("/src"));
    for (const QString& file : {QStringLiteral("demo.zkprj"), QStringLiteral("src/top.v"),
                                QStringLiteral("src/counter.v"), QStringLiteral("src/parity.vhd")})
        QFile::copy(from + QLatin1Char('/') + file, to + QLatin1Char('/') + file);
    return to + QStringLiteral("/demo.zkprj");
}

} // namespace fuzz
