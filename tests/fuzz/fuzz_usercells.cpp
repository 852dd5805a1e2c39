// The project's user-cell file (parseCellFiles) with the demo chip: the
// input is the file. At most one cell comes of each line naming
// zk_lib_cell, each with a group of the chip.
// Then written as the block wizard writes (BlockCellWriter) in a project
// folder of the scratch folder:
//  - a new cell appended to the input: the file is the input with the
//    cell's command after it, byte for byte;
//  - each cell read (its group, its inner pins as the work-mode row's
//    lines) into a project without a user-cell file: the file written
//    reads back as the cells the project holds, and a cell the writer
//    refuses leaves the file as it was.
// A file written whose folder could not be synced counts as written (the
// writer warns): such a cell is made as any other.
#include "CoreFuzzSupport.h"
#include "celllib/CellBus.h"
#include "celllib/CellGroup.h"
#include "celllib/CellPin.h"
#include "celllib/CellWorkMode.h"
#include "celllib/LibCell.h"
#include "project/ProjectData.h"
#include "usercells/BlockCellWriter.h"
#include "usercells/UserCellBuilder.h"
#include "usercells/UserCellNames.h"
#include "usercells/WorkModeChoice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

std::unique_ptr<ProgramData> model;
// The writer's boxes: the last one's text.
fuzz::SilentReporter boxes;

// The work-mode row of the wizard: a static mode whose chosen value gives
// parameter lines, which become the cell's inner pins.
class Row : public WorkModeChoice
{
public:
    explicit Row(QStringList lines) : lines(std::move(lines)) {}
    CellWorkMode* getWorkMode() const override { return &mode(); }
    int getCurrentIndex() const override { return 0; }
    QString getCurrentValue() const override { return QString(); }
    QStringList toText() const override { return lines; }

private:
    static CellWorkMode& mode()
    {
        static CellWorkMode fixed;
        return fixed;
    }
    QStringList lines;
};

void describePins(QStringList& out, const char* kind, const QList<CellPin*>& pins)
{
    for (const CellPin* pin : pins) {
        QString line = QStringLiteral("%1 %2 %3 [%4]").arg(QLatin1String(kind), pin->name).arg(int(pin->direction)).arg(pin->value);
        if (const CellBus* bus = pin->type == PIN_TYPE_BUS ? pin->asBus() : nullptr) {
            line += QStringLiteral(" bus of %1%2:").arg(bus->width).arg(bus->hardBus ? " (range)" : "");
            for (const CellPin* bit : bus->usedPins)
                line += QStringLiteral(" %1 [%2]").arg(bit->name, bit->value);
        }
        out << line;
    }
}

// What a user-cell file carries of the project's cells.
QStringList describe(const QList<LibCell*>& cells)
{
    QStringList out;
    for (const LibCell* cell : cells) {
        out << QStringLiteral("cell %1 of %2").arg(cell->name, cell->cellGroup ? cell->cellGroup->name : QString());
        describePins(out, "input", cell->inputPins);
        describePins(out, "output", cell->outputPins);
        describePins(out, "inout", cell->inoutPins);
        describePins(out, "inner", cell->innerPins);
    }
    return out;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

[[noreturn]] void fail(const char* what, const QStringList& expected = {}, const QStringList& got = {})
{
    std::fprintf(stderr, "%s\n", what);
    for (int i = 0; i < qMax(expected.size(), got.size()); ++i)
        if (expected.value(i) != got.value(i)) {
            std::fprintf(stderr, "  held:      %s\n  read back: %s\n", qPrintable(expected.value(i)),
                         qPrintable(got.value(i)));
            break;
        }
    std::abort();
}

// A project folder of its own, without a user-cell file or cells.
void freshProject(ProjectData* project, const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    project->workingDirectory = folder;
    project->projectName = QStringLiteral("p");
    project->cellsTclFile.clear();
    project->userCells.clear();
}

// A new cell appended to the input as the project's user-cell file.
void appendToInput(ProjectData* project, BlockCellWriter& writer, const QByteArray& input)
{
    freshProject(project, QString::fromStdString(fuzz::scratchPath("append")));
    const QString file = project->workingDirectory + QStringLiteral("/cells.tcl");
    fuzz::writeFile(file.toStdString(), input.toStdString());
    project->cellsTclFile = file;
    CellGroup* group = project->getCellGroupByName(QStringLiteral("LE"));
    const Row row({QStringLiteral("INIT=16'h8001")});
    UserCellBuilder builder(group, {&row});
    const QString typed = QStringLiteral("fuzz_new");
    if (!builder.buildNew(builder.cellName(typed), typed, nullptr))
        fail("the harness's cell is refused");
    if (!writer.createCell(typed, group, {&row}, BlockCellWriter::Verilog, nullptr))
        fail("a new cell was not appended to the user-cell file");
    if (bytesOf(file) != input + builder.command().toUtf8())
        fail("the user-cell file is not the input with the new cell after it");
}

// Each cell read written into a project without a user-cell file; the file
// reads back as the cells the project then holds.
void writeCells(ProjectData* project, BlockCellWriter& writer, const QList<LibCell*>& read)
{
    freshProject(project, QString::fromStdString(fuzz::scratchPath("written")));
    for (int i = 0; i < read.size() && i < 8; ++i) {
        const LibCell* cell = read.at(i);
        QStringList lines;
        for (const CellPin* pin : cell->innerPins)
            lines << pin->name + QLatin1Char('=') + pin->value;
        const Row row(lines);
        const QString typed = UserCellNames::isValidBlockName(cell->name) ? cell->name : QStringLiteral("cell%1").arg(i);
        const QString file = writer.userCellFilePath();
        const QByteArray before = QFileInfo::exists(file) ? bytesOf(file) : QByteArray();
        const int count = project->userCells.size();
        if (writer.createCell(typed, cell->cellGroup, {&row}, i % 2 ? BlockCellWriter::Vhdl : BlockCellWriter::Verilog,
                              nullptr))
            continue;
        const QByteArray after = QFileInfo::exists(file) ? bytesOf(file) : QByteArray();
        if (after != before || project->userCells.size() != count)
            fail("a refused cell changed the user-cell file or the project's cells");
    }
    if (project->cellsTclFile.isEmpty())
        return;
    const QList<LibCell*> held = project->userCells;
    project->userCells.clear();
    project->parseCellFiles();
    const QStringList expected = describe(held);
    const QStringList got = describe(project->userCells);
    qDeleteAll(held);
    if (got != expected)
        fail("the written user-cell file reads back otherwise", expected, got);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv, [] {
        model = fuzz::demoModel();
        ProjectData::install(model.get());
        ProjectData::of(model.get())->setChip(QStringLiteral("K1C100"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::TclRun run(fuzz::coreInterp());
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzz::scratchPath("cells.tcl");
    fuzz::writeFile(path, text);
    std::size_t named = 0;
    for (std::size_t at = text.find("zk_lib_cell"); at != std::string::npos; at = text.find("zk_lib_cell", at + 1))
        ++named;
    ProjectData* project = ProjectData::of(model.get());
    try {
        project->setCellsFile(QString::fromStdString(path));
        project->parseCellFiles();
    } catch (const fuzz::FatalStop&) {
    }
    if (static_cast<std::size_t>(project->userCells.size()) > named)
        std::abort();
    for (LibCell* cell : project->userCells) {
        if (!project->getCellGroupByName(cell->cellGroup ? cell->cellGroup->name : QString()))
            std::abort();
    }
    const QList<LibCell*> read = project->userCells;
    BlockCellWriter writer(project, &boxes);
    try {
        appendToInput(project, writer, QByteArray::fromStdString(text));
        qDeleteAll(project->userCells);
        writeCells(project, writer, read);
    } catch (const fuzz::FatalStop&) {
    }
    qDeleteAll(project->userCells);
    project->userCells.clear();
    qDeleteAll(read);
    return 0;
}
