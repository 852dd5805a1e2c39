/*
 * Creates user cells and the files that go with them: an HDL wrapper, a command in the project's
 * Tcl user-cell file and a Verilog stub library made from the project's cells. createCell() runs
 * its checks and questions first, then appends the command, adds the cell to the project and
 * writes the wrapper; if the wrapper fails, the append and the new cell are undone.
 * createCellWrapper() and createVerilogModulesLib() do just the later parts. A file written
 * without its folder synced counts as saved; its warning is collected and shown by
 * reportWarnings() at the end.
 */
#include "usercells/BlockCellWriter.h"

#include "celllib/CellGroup.h"
#include "celllib/LibCell.h"
#include "foundation/AtomicFileWriter.h"
#include "foundation/ProblemReporter.h"
#include "foundation/RegularFile.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/SaveOverQuestion.h"
#include "programdata/SaveProblem.h"
#include "project/ProjectData.h"
#include "usercells/HdlWrapper.h"
#include "usercells/UserCellBuilder.h"
#include "usercells/UserCellNames.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Null without a project, its program data or a locale; callers then use built-in texts.
const LocaleMessages* messagesOf(const ProjectData* project)
{
    const Locale* locale = project && project->p_data ? project->p_data->getLocale() : nullptr;
    return locale ? &locale->messages : nullptr;
}

QString okText(const ProjectData* project)
{
    const Locale* locale = project && project->p_data ? project->p_data->getLocale() : nullptr;
    return locale ? locale->buttons.Ok : QStringLiteral("OK");
}

// A new file written whole; an existing one is never touched. `*unsynced`:
// the file was written, but its folder could not be synced (`reason` says so).
bool writeNewFile(const QString& path, const QString& text, QString* reason, bool* unsynced)
{
    // The name is taken first, so a file made meanwhile is not replaced.
    QFile reserved(path);
    // NewOnly makes the open fail if the name exists, so the save below replaces just the empty
    // file made here.
    if (!reserved.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *reason = reserved.errorString();
        return false;
    }
    reserved.close();
    bool written = false;
    const bool saved = AtomicFileWriter::save(path, text.toUtf8(), reason, &written);
    *unsynced = !saved && written;
    // Written text counts as success even if save() returned false because of the sync.
    if (written)
        return true;
    // Takes the empty reserved file away again, or a second try would find the name in use.
    QFile::remove(path);
    return false;
}

// The file with `text` appended, replaced whole, so a failed write leaves it
// as it was. `before`: its content before; `existed`: whether it was there;
// `*unsynced` as for writeNewFile.
bool appendToFile(const QString& path, const QString& text, QByteArray* before, bool* existed, QString* reason,
                  bool* unsynced)
{
    before->clear();
    *unsynced = false;
    *existed = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    // A link whose target is gone counts as existing, though exists() denies it. An existing file
    // that cannot be read stops the append here, before anything is written, since its content
    // would be lost.
    if (*existed && !readRegularFile(path, ProjectData::maxFileBytes, before, reason))
        return false;
    bool written = false;
    const bool saved = AtomicFileWriter::save(path, *before + text.toUtf8(), reason, &written);
    *unsynced = !saved && written;
    return written;
}

} // namespace

BlockCellWriter::BlockCellWriter(ProjectData* project, ProblemReporter* reporter)
    : project(project), reporter(reporter)
{
}

void BlockCellWriter::critical(const QString& text)
{
    const LocaleMessages* m = messagesOf(project);
    Problem problem;
    problem.severity = Problem::Critical;
    problem.title = m ? m->Error : QStringLiteral("Error");
    problem.text = text;
    problem.buttons = QStringList{okText(project)};
    if (reporter)
        reporter->report(problem);
}

// Queues the warning instead of showing it, because a later step may still fail and drop it.
void BlockCellWriter::unsynced(const QString& path, const QString& reason)
{
    const Locale* locale = project && project->p_data ? project->p_data->getLocale() : nullptr;
    warnings << saveProblem(locale ? *locale : Locale(), path, reason, true);
}

void BlockCellWriter::reportWarnings()
{
    if (reporter)
        for (const Problem& problem : qAsConst(warnings))
            reporter->report(problem);
    // Cleared without a reporter too, so the next operation does not start with old warnings.
    warnings.clear();
}

QString BlockCellWriter::wrapperPath(const QString& typedName, Hdl hdl) const
{
    // The name "adder" gives adder.v for Verilog and adder.vhd otherwise, in the working
    // directory.
    return QStringLiteral("%1/%2.%3").arg(project->workingDirectory, typedName,
                                           hdl == Verilog ? QStringLiteral("v") : QStringLiteral("vhd"));
}

QString BlockCellWriter::stubLibraryPath() const
{
    // A project named "top" gives top.ulib.v.
    return QStringLiteral("%1/%2.v").arg(project->workingDirectory, QStringLiteral("%1.ulib").arg(project->projectName));
}

QString BlockCellWriter::userCellFilePath() const
{
    // The file the project already uses wins; otherwise a project named "top" gets top.ulib.tcl in
    // the working directory.
    if (!project->cellsTclFile.isEmpty())
        return project->cellsTclFile;
    return QStringLiteral("%1/%2.%3.tcl").arg(project->workingDirectory, project->projectName, QStringLiteral("ulib"));
}

bool BlockCellWriter::checkTypedName(const QString& typedName)
{
    const LocaleMessages* m = messagesOf(project);
    if (typedName.isEmpty()) {
        Problem problem;
        problem.severity = Problem::Information;
        problem.title = m ? m->Info : QStringLiteral("Info");
        problem.text = m ? m->PleaseInputCellName : QStringLiteral("The cell name is empty. Please enter the name.");
        problem.buttons = QStringList{okText(project)};
        if (reporter)
            reporter->report(problem);
        return false;
    }
    // The optional reserved callback can refuse names that are valid in themselves.
    if (!UserCellNames::isValidBlockName(typedName) || (reserved && reserved(typedName))) {
        critical((m ? m->InvalidSymbols1 : QStringLiteral("%1")).arg(typedName));
        return false;
    }
    return true;
}

// Makes the text and reports a refusal but writes no file, so createCell() can use it as a trial
// run before its first write.
bool BlockCellWriter::wrapperText(const LibCell* cell, const QString& typedName, Hdl hdl, QString* text)
{
    QString bad;
    const bool ok = hdl == Verilog ? HdlWrapper::verilogWrapper(*cell, typedName, text, &bad)
                                   : HdlWrapper::vhdlWrapper(*cell, typedName, text, &bad);
    if (!ok) {
        const LocaleMessages* m = messagesOf(project);
        critical((m ? m->InvalidSymbols1 : QStringLiteral("%1")).arg(bad.toHtmlEscaped()));
    }
    return ok;
}

bool BlockCellWriter::createCellWrapper(const LibCell* cell, const QString& typedName, Hdl hdl,
                                        const CellGroup* group, QString* file)
{
    const bool written = writeWrapper(cell, typedName, hdl, group, file);
    reportWarnings();
    return written;
}

// A true stubAsked means the caller has already settled whether the stub library may be replaced,
// so the question is not put twice.
bool BlockCellWriter::writeWrapper(const LibCell* cell, const QString& typedName, Hdl hdl, const CellGroup* group,
                                   QString* file, bool stubAsked)
{
    if (!cell || !checkTypedName(typedName))
        return false;
    const LocaleMessages* m = messagesOf(project);
    const QString path = wrapperPath(typedName, hdl);
    if (QFileInfo::exists(path)) {
        critical((m ? m->FileAlreadyExist1 : QStringLiteral("%1")).arg(path));
        return false;
    }
    QString text;
    if (!wrapperText(cell, typedName, hdl, &text))
        return false;
    // A cell found in the group but not among the project's own needs no stub, as the stub library
    // is made from the project's user cells.
    const bool libraryOnly = group && group->containsLibCell(cell->name) && !project->containsUserCell(cell->name);
    const bool stub = hdl == Verilog && !libraryOnly;
    // Asked before the wrapper is written, so a refusal leaves no new file behind.
    if (stub && !stubAsked && !stubLibraryMayBeReplaced())
        return false;
    QString reason;
    bool notSynced = false;
    if (!writeNewFile(path, text, &reason, &notSynced)) {
        // The message is rich text, joined with a line-break tag, so the reason is escaped to show
        // as plain characters.
        critical((m ? m->FileCannotBeCreated1 : QStringLiteral("%1")).arg(path) + QStringLiteral("<br>")
                 + reason.toHtmlEscaped());
        return false;
    }
    if (notSynced)
        unsynced(path, reason);
    // The wrapper stands even if this fails; writeStubLibrary() reports its own errors.
    if (stub)
        writeStubLibrary();
    if (file)
        *file = path;
    return true;
}

int BlockCellWriter::createVerilogModulesLib()
{
    if (stubLibraryMayBeReplaced())
        writeStubLibrary();
    reportWarnings();
    // The result is 1 even when the user declined or the write failed.
    return 1;
}

// Tells whether replacing the stub library would lose nothing: it is absent, or its bytes equal
// the stubs of the present cells. A file that cannot be read counts as changed, which leads to the
// question.
bool BlockCellWriter::stubLibraryIsCellStubs() const
{
    const QString path = stubLibraryPath();
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    QByteArray bytes;
    QString reason;
    QString stubs;
    // Stubs that cannot be made are refused by the write itself.
    return !HdlWrapper::verilogStubLibrary(project->userCells, &stubs)
           || (readRegularFile(path, ProjectData::maxFileBytes, &bytes, &reason) && bytes == stubs.toUtf8());
}

bool BlockCellWriter::mayReplaceStubLibrary()
{
    // Without a reporter nobody can agree, so a changed library is kept.
    if (!reporter)
        return false;
    const Locale* locale = project->p_data ? project->p_data->getLocale() : nullptr;
    const Locale english;
    const QString text = (locale ? *locale : english).messages.Question_StubLibraryChangedOutside1;
    return askSaveOver(*reporter, locale, text, stubLibraryPath(), {SaveOverAnswer::SaveOver, SaveOverAnswer::Cancel})
           == SaveOverAnswer::SaveOver;
}

bool BlockCellWriter::stubLibraryMayBeReplaced()
{
    // The question comes up just when the file differs from the stubs.
    return stubLibraryIsCellStubs() || mayReplaceStubLibrary();
}

void BlockCellWriter::writeStubLibrary()
{
    const QString path = stubLibraryPath();
    const LocaleMessages* m = messagesOf(project);
    QString text;
    QString bad;
    if (!HdlWrapper::verilogStubLibrary(project->userCells, &text, &bad)) {
        critical((m ? m->InvalidSymbols1 : QStringLiteral("%1")).arg(bad.toHtmlEscaped()));
        return;
    }
    QString reason;
    bool written = false;
    if (AtomicFileWriter::save(path, text.toUtf8(), &reason, &written))
        return;
    // The new library is in place and only the sync failed, so this is a warning rather than an
    // error.
    if (written)
        unsynced(path, reason);
    else
        critical((m ? m->FileCannotBeCreated1 : QStringLiteral("%1")).arg(path) + QStringLiteral("<br>")
                 + reason.toHtmlEscaped());
}

// False stops createCell(): the user cancelled or the file could not be read again. Without a
// reporter the file is reloaded without asking, unlike the stub library, which is then left alone.
bool BlockCellWriter::userCellsAsOnDisk()
{
    if (!project->cellsFileChangedOnDisk())
        return true;
    const Locale* locale = project->p_data ? project->p_data->getLocale() : nullptr;
    const Locale english;
    const QString text = (locale ? *locale : english).messages.Question_UserCellFileChangedOnDisk1;
    // Reading the file again loses nothing: the project's cells are the
    // ones it holds, and the cell is appended to it as it is.
    const QList<SaveOverAnswer> answers{SaveOverAnswer::Reload, SaveOverAnswer::Cancel};
    const SaveOverAnswer answer =
        reporter ? askSaveOver(*reporter, locale, text, project->cellsTclFile, answers, SaveOverAnswer::Reload)
                 : SaveOverAnswer::Reload;
    // A file that cannot be read again is reported; the project keeps its cells.
    return answer == SaveOverAnswer::Reload && project->reloadUserCells();
}

bool BlockCellWriter::createCell(const QString& typedName, CellGroup* group, const QList<const WorkModeChoice*>& rows,
                                 Hdl hdl, Tcl_Interp* interp, QString* file)
{
    if (!checkTypedName(typedName))
        return false;
    // Without a group the call fails with no message.
    if (!group)
        return false;
    const LocaleMessages* m = messagesOf(project);
    // Both languages are checked whatever hdl is, so one name cannot end up with a .v and a .vhd
    // wrapper of different cells.
    for (Hdl kind : {Verilog, Vhdl}) {
        const QString path = wrapperPath(typedName, kind);
        if (QFileInfo::exists(path)) {
            critical((m ? m->FileAlreadyExist1 : QStringLiteral("%1")).arg(path));
            return false;
        }
    }

    // The stub library as it stands is judged against the cells read
    // before the user-cell file is read again: a reload leaves a stub
    // library of the program's own behind the cells.
    const bool stubsOfTheCells = hdl != Verilog || stubLibraryIsCellStubs();
    if (!userCellsAsOnDisk())
        return false;

    UserCellBuilder builder(group, rows);
    const QString name = builder.cellName(typedName);
    // The derived name becomes a module of the stub library and a word of
    // the user-cell file.
    if (!UserCellNames::isVerilogIdentifier(name)) {
        critical((m ? m->InvalidSymbols1 : QStringLiteral("%1")).arg(name.toHtmlEscaped()));
        return false;
    }
    // Returns false in each case, so a failed build can be reported and left in one statement.
    auto reportBuild = [&]() {
        switch (builder.failure()) {
        case UserCellBuilder::Failure::InnerPinClash:
            critical((m ? m->CannotAddInnerPin1CellAlreadyHaveExternalPin : QStringLiteral("%1")).arg(builder.failedText()));
            break;
        case UserCellBuilder::Failure::CellExists:
            critical((m ? m->CellAlreadyExist1 : QStringLiteral("%1")).arg(typedName));
            break;
        case UserCellBuilder::Failure::UnsafeText:
            critical((m ? m->InvalidSymbols1 : QStringLiteral("%1")).arg(builder.failedText().toHtmlEscaped()));
            break;
        case UserCellBuilder::Failure::ScriptRefused: {
            const FileProblem& refused = builder.scriptRefusal();
            const QString where = (m ? m->ProblemAtLine123 : QStringLiteral("%1, line %2: %3"))
                                      .arg(refused.file, QString::number(refused.line), refused.detail);
            critical((m ? m->Error_ExecutingFailed1 : QStringLiteral("%1")).arg(where.toHtmlEscaped()));
            break;
        }
        case UserCellBuilder::Failure::None:
            break;
        }
        return false;
    };

    // Asked once everything that can refuse has run, before any write.
    const bool writesStubs = hdl == Verilog && !(group->containsLibCell(name) && !project->containsUserCell(name));
    // Uses the comparison made before the reload; asking stubLibraryIsCellStubs() again here could
    // take the program's own older library for a foreign change. VHDL writes no stubs and passes
    // at once.
    const auto stubsCleared = [&] { return !writesStubs || stubsOfTheCells || mayReplaceStubLibrary(); };

    // Looked up after userCellsAsOnDisk(), which may have changed the project's cells. The group's
    // cell goes before the project's.
    const LibCell* existing = group->containsLibCell(name) ? group->getLibCellByName(name) : project->getCellByName(name);
    if (existing) {
        // For a cell that exists, just the wrapper and, where needed, the stubs are written; the
        // user-cell file stays as it is. The builder's record serves this one write and is freed
        // on return.
        if (!builder.buildExisting(name, existing))
            return reportBuild();
        std::unique_ptr<LibCell> record = builder.takeRecord();
        if (!stubsCleared())
            return false;
        const bool written = writeWrapper(record.get(), typedName, hdl, group, file, true);
        reportWarnings();
        return written;
    }

    if (!builder.buildNew(name, typedName, interp))
        return reportBuild();
    // Everything that can refuse runs before the user-cell file is touched.
    QString text;
    // The text is a trial and is thrown away; writeWrapper() makes it again. The order matters:
    // the user is asked about the stubs only after the wrapper text has proved possible.
    if (!wrapperText(builder.record(), typedName, hdl, &text) || !stubsCleared())
        return false;
    const QString cellsFile = userCellFilePath();
    QByteArray before;
    bool existed = false;
    QString reason;
    bool notSynced = false;
    if (!appendToFile(cellsFile, builder.command(), &before, &existed, &reason, &notSynced)) {
        critical((m ? m->FileCannotBeCreated1 : QStringLiteral("%1")).arg(cellsFile) + QStringLiteral("<br>")
                 + reason.toHtmlEscaped());
        return false;
    }
    // Gives the project the exact bytes the file now holds, old content plus command.
    project->noteCellsFileWritten(cellsFile, before + builder.command().toUtf8());
    // Written, its folder not synced: saved, with a warning once the cell is
    // complete.
    if (notSynced)
        unsynced(cellsFile, reason);
    // Kept for the undo below, which must empty cellsTclFile again if this call was the one that
    // set it.
    const bool firstCell = project->cellsTclFile.isEmpty();
    if (firstCell)
        project->setCellsFile(cellsFile);
    LibCell* record = builder.takeRecord().release();
    // The project's list holds the record from here on. It must be in the list before
    // writeWrapper(), which looks there to decide about stubs and makes the stub library from that
    // list.
    project->userCells.append(record);
    if (writeWrapper(record, typedName, hdl, group, file, true)) {
        reportWarnings();
        return true;
    }
    // No description without its wrapper; nothing of it was saved.
    warnings.clear();
    // Taken out of the list before the delete, so the list does not keep a pointer to a freed
    // cell.
    project->userCells.removeAll(record);
    delete record;
    // Undoes the append: a file that was there gets its earlier bytes back, and the project is
    // told of them once they are saved; a file made by this call is removed.
    if (existed && AtomicFileWriter::save(cellsFile, before))
        project->noteCellsFileWritten(cellsFile, before);
    else if (!existed)
        QFile::remove(cellsFile);
    if (firstCell)
        project->cellsTclFile.clear();
    return false;
}
