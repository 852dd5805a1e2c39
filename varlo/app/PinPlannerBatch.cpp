#include "PinPlannerBatch.h"

#include "Placement_GUI.h"

#include "console/qtclconsole.h"
#include "foundation/ProblemReporter.h"
#include "model/CellObject.h"
#include "placement/InstanceData.h"
#include "ui/DialogSeam.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

#include <cstdio>

namespace {

void printLine(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stream);
}

// The notices posted to the event loop, which a run without one never
// reaches: the repairs of stopped saves that reads made (their boxes).
void tellPosted()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace

PinPlannerBatch::PinPlannerBatch()
{
    DialogSeam::setAnswerer([this](const DialogRequest& request) {
        DialogAnswer answer;
        if (request.kind == DialogRequest::MessageBox || request.kind == DialogRequest::DetailedMessageBox) {
            if (request.icon == QMessageBox::Critical || request.icon == QMessageBox::Warning)
                ++problemBoxes;
            QString text = request.title + QStringLiteral(": ") + terminalText(request.text);
            if (!request.details.isEmpty())
                text += QStringLiteral(" (") + terminalText(request.details) + QLatin1Char(')');
            printLine(stderr, QStringLiteral("varlo: ") + text);
        }
        answer.handled = false;
        return answer;
    });
    previousFatalExit = setFatalExitHandler([this](int status, const QString& message) {
        tellPosted();
        if (previousFatalExit)
            previousFatalExit(status, message);
    });
}

PinPlannerBatch::~PinPlannerBatch()
{
    setFatalExitHandler(previousFatalExit);
    DialogSeam::setAnswerer({});
}

int PinPlannerBatch::run(Placement_GUI& window, const QString& folder)
{
    // What the loads put right is told before what failed after it.
    tellPosted();
    const int code = placeAndExport(window, folder);
    // The console's errors and warnings of the loads and the placement, each
    // with its indented lines (the file line it came from).
    bool inMessage = false;
    for (const QString& line : window.tclConsole()->toPlainText().split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Error")) || line.startsWith(QStringLiteral("Warning")))
            inMessage = true;
        else if (!inMessage || !line.startsWith(QStringLiteral("    ")))
            inMessage = false;
        if (inMessage)
            printLine(stderr, QStringLiteral("varlo: ") + line);
    }
    return code;
}

int PinPlannerBatch::placeAndExport(Placement_GUI& window, const QString& folder)
{
    CircuitRegistry* circuit = window.circuitRegistry();
    if (!window.chip() || circuit->instances().isEmpty() || window.circuit().isEmpty()) {
        printLine(stderr, QStringLiteral("varlo: -batch: no pin-planner circuit on a chip to place."));
        return 1;
    }
    if (!QDir(folder).exists()) {
        printLine(stderr, QStringLiteral("varlo: -batch: no folder %1.").arg(folder));
        return 1;
    }
    window.slotEdit_AutoPlace();
    QStringList unplaced;
    for (const InstanceData* instance : circuit->instances()) {
        const InstanceData* shown = circuit->instanceByName(instance->name);
        if (instance->cellType != CELL_IO || instance->currentCell || (shown && shown->currentCell))
            continue;
        unplaced << (instance->libData ? instance->name : instance->name + QStringLiteral(" (no library cell)"));
    }
    if (!unplaced.isEmpty())
        printLine(stderr, QStringLiteral("varlo: -batch: ports without a cell: %1.").arg(unplaced.join(QStringLiteral(", "))));
    const QString stem = QDir(folder).filePath(window.circuit());
    const QString inout = stem + QStringLiteral(".inout.tcl");
    const QString macro = stem + QStringLiteral(".macro.tcl");
    // The macro file follows an inout file that is in place, also one whose
    // folder could not be synced: the two stay one run's. Such a run fails.
    bool inoutWritten = false;
    bool macroWritten = false;
    const bool inoutSaved = window.writeInoutFile(inout, &inoutWritten);
    const bool macroSaved = inoutWritten && window.writeMacroFile(macro, &macroWritten);
    if (inoutWritten)
        printLine(stdout, QStringLiteral("varlo: wrote %1").arg(inout));
    if (macroWritten)
        printLine(stdout, QStringLiteral("varlo: wrote %1").arg(macro));
    tellPosted();
    // Status 1 with both files written: a box told of a problem (a file put
    // right after a stopped save, a folder not synced), printed above.
    if (inoutSaved && macroSaved && unplaced.isEmpty() && problemBoxes > 0)
        printLine(stderr, QStringLiteral("varlo: -batch: both files were written, but %1 %2 told of a problem "
                                         "(above): the run ends with status 1.")
                              .arg(problemBoxes)
                              .arg(problemBoxes == 1 ? QStringLiteral("box") : QStringLiteral("boxes")));
    return inoutSaved && macroSaved && unplaced.isEmpty() && problemBoxes == 0 ? 0 : 1;
}
