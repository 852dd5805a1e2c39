/*
 * Lets a simulator window run against the demo project with no real main window behind it. setUp()
 * has to succeed first, because it loads the project and installs the launcher; attach() then
 * routes the window's signals into the console and process members. Tests start a run and poll
 * with waitFor(), which reads the same console lines that the signal handlers append.
 */
#pragma once
// The demo project copy with English texts, scripted dialogs, a recording
// process launcher and a stand-in main window that takes what the
// simulator windows send it (console text, the process to stop, the "sim"
// folder's top).

#include "../flow/FlowFixture.h"
#include "DialogTestSupport.h"
#include "ProcessTestSupport.h"

#include "config/ProgramToolsData.h"
#include "flow/ToolProcess.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "simulation/SimulatorWindow.h"
#include "sources/SubDirectory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTreeWidget>
#include <QWidget>

class SimFixture : public FlowFixture
{
public:
    ScriptedDialogs dialogs;
    RecordingProcessLauncher launcher;
    QWidget mainWindow;
    QStringList console;
    // QPointer entries turn null once a process object is deleted, so a test can look at them
    // after a run.
    QList<QPointer<QProcess>> processes;
    int processChanges = 0;

    bool setUp()
    {
        data->initLocale(nullptr);
        if (!loadDemo())
            return false;
        data->setProcessLauncher(&launcher);
        return true;
    }

    // Wires a window as the main window does.
    void attach(SimulatorWindow* window)
    {
        QObject::connect(window, &SimulatorWindow::signalMessageSent, [this](const QString& t) { console << t; });
        QObject::connect(window, &SimulatorWindow::signalProcessChanged, [this](QProcess* p) {
            ++processChanges;
            processes << QPointer<QProcess>(p);
        });
        QObject::connect(window, &SimulatorWindow::signalTopTestBenchFileChanged, [this](const QString& path) {
            HDLFileData* record = project()->getHDLFileDataByAbsoluteFilepath(path);
            SubDirectory* sim = project()->getSubDirectoryByName("sim");
            // A path unknown to the project, or a file with no module, leaves the top as it was;
            // first() needs a non-empty list.
            if (record && !record->modules.isEmpty())
                sim->setTop(record, record->modules.first());
        });
    }

    QString text() const { return console.join('\n'); }

    // Pumps the event loop so that process output can arrive, until the needle shows or the time
    // is up. It searches all text collected so far, so clear the console before waiting for a
    // later run.
    bool waitFor(const QString& needle, int ms = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (!text().contains(needle) && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return text().contains(needle);
    }

    static QTreeWidgetItem* item(SimulatorWindow& w, int group, const QString& fileName)
    {
        QTreeWidgetItem* g = w.groupItem(group);
        for (int i = 0; i < g->childCount(); ++i)
            if (g->child(i)->text(0) == fileName)
                return g->child(i);
        return nullptr;
    }
    static QStringList names(SimulatorWindow& w, int group)
    {
        QStringList out;
        QTreeWidgetItem* g = w.groupItem(group);
        for (int i = 0; i < g->childCount(); ++i)
            out << g->child(i)->text(0);
        return out;
    }
};
