/*
 * Turns a cell-defines file and a list of library Tcl files into cell groups with their cells and
 * work modes. The file is first cut into brace-balanced group blocks, whose lines are sorted into
 * group keys, work-mode text and cell text. The library files are then evaluated with the groups
 * as loading context, and the text set aside is parsed last, because a declared cell is a copy of
 * one that those files define. Loading uses the process's one interpreter and global context
 * pointers, so one load has to end before another starts.
 */
#include "celllib/CellLibraryLoader.h"

#include "celllib/CellDefinesSyntax.h"
#include "celllib/CellGroup.h"
#include "celllib/CellLibraryCommands.h"
#include "celllib/CellModuleRecord.h"
#include "celllib/CellPin.h"
#include "celllib/CellPinNames.h"
#include "celllib/LibCell.h"
#include "foundation/commandsHandler.h"
#include "foundation/ConfigLine.h"
#include "foundation/RegularFile.h"

#include <QFile>
#include <QFileInfo>

using namespace CellDefinesSyntax;

namespace {

// One group of the cell-defines file with the lines of its sub-blocks.
struct GroupText {
    // Held without ownership: the pointer moves on to the list that parseCellGroups returns.
    CellGroup* group = nullptr;
    // The lines of several sub-blocks follow each other here, each with its opening and closing
    // line, so the later parsers find the block borders again by keyword and brace count.
    QStringList workModeLines;
    QStringList cellLines;
};

// Groups opened by "ip_cell_group" get this name, whatever else stands on their line.
const QString kIpGroupName = QStringLiteral("Soft IP");

// The error that evaluating the library file `path` raised: its message and
// the line of the file's command that failed.
FileProblem tclErrorOf(Tcl_Interp* interp, const QString& path)
{
    FileProblem problem{path, 0, FileProblem::TclError, QString::fromUtf8(Tcl_GetStringResult(interp))};
    // Tcl hands out the options dictionary and the new key with a reference count of zero, so both
    // are claimed here and released below. The value found in the dictionary is only borrowed and
    // has to be read before the dictionary is released.
    Tcl_Obj* options = Tcl_GetReturnOptions(interp, TCL_ERROR);
    Tcl_IncrRefCount(options);
    Tcl_Obj* key = Tcl_NewStringObj("-errorline", -1);
    Tcl_IncrRefCount(key);
    Tcl_Obj* line = nullptr;
    int number = 0;
    if (Tcl_DictObjGet(nullptr, options, key, &line) == TCL_OK && line
        && Tcl_GetIntFromObj(nullptr, line, &number) == TCL_OK)
        problem.line = number;
    Tcl_DecrRefCount(key);
    Tcl_DecrRefCount(options);
    return problem;
}

} // namespace

CellLibraryLoader::CellLibraryLoader(Evaluator evaluator)
    : evaluator(std::move(evaluator))
{
}

QString CellLibraryLoader::evaluate(const QString& raw) const
{
    // Without an evaluator the text is kept as written. With one, an expression that gives an
    // empty string falls back to its own text, so a value is empty only if it was written empty.
    if (!evaluator)
        return raw;
    const QString value = evaluator(raw);
    return value.isEmpty() && !raw.isEmpty() ? raw : value;
}

CellLibraryLoader::Result CellLibraryLoader::load(const QString& cellDefinesPath, const QStringList& libraryFiles)
{
    Result result;
    QList<QStringList> blocks;
    // A file that can be read but holds no group does not stop here: the library files are still
    // evaluated, with an empty list of groups.
    if (cellDefinesPath.isEmpty() || !readGroupBlocks(cellDefinesPath, &blocks, &result.problems))
        return result;
    // Every core reads the pin lists of its groups afresh.
    parsedCellGroups.clear();
    // The result is also passed in by pointer: parseCellGroups adds records, cell errors and
    // problems to it, while the groups come back as the return value. Problems of the cell-defines
    // file are already in the list, which keeps them ahead of the Tcl errors.
    result.groups = parseCellGroups(blocks, libraryFiles, &result);
    return result;
}

bool CellLibraryLoader::readGroupBlocks(const QString& path, QList<QStringList>* blocks,
                                        QList<FileProblem>* problems)
{
    // The largest cell-defines file read.
    constexpr qint64 maxBytes = 64 * 1024 * 1024;
    QByteArray bytes;
    QString reason;
    if (!readRegularFile(path, maxBytes, &bytes, &reason))
        return false;
    QStringList block;
    bool open = false;
    int depth = 0;
    int opening = 0;
    int number = 0;
    for (QString line : splitTextLines(bytes, path, problems)) {
        ++number;
        // Comments go before the braces are counted, so a brace in a comment cannot open or close
        // a block.
        line = ConfigLine::withoutComment(line);
        // The brace has to stand on the keyword line itself. A keyword line without one is
        // ordinary text inside an open block and is skipped outside.
        if ((isKeywordLine(line, QStringLiteral("cell_group")) || isKeywordLine(line, QStringLiteral("ip_cell_group")))
            && line.contains(QLatin1Char('{'))) {
            block = QStringList{line};
            open = true;
            depth = braceBalance(line);
            opening = number;
        } else if (open) {
            block << line;
            depth += braceBalance(line);
        } else {
            continue;
        }
        // The test also runs on the opening line, so "cell_group X { }", with a balance of 0, is a
        // complete block of one line. A block opened with balance 1 ends at the line that brings
        // the sum back to 0.
        if (depth <= 0) {
            blocks->append(block);
            block.clear();
            open = false;
        }
    }
    // The problem carries the line where the block opened, not the end of the file. The unfinished
    // block itself is not handed on.
    if (open && problems)
        problems->append({path, opening, FileProblem::BlockNotClosed, block.first().simplified()});
    return true;
}

QList<CellGroup*> CellLibraryLoader::parseCellGroups(const QList<QStringList>& blocks,
                                                     const QStringList& libraryFiles, Result* result)
{
    QList<GroupText> texts;
    for (const QStringList& block : blocks) {
        // An index is used because appending to texts can move its elements, which would leave a
        // pointer to one of them dangling.
        int current = -1;   // index in texts
        enum { NoSub, WorkModeSub, CellSub } sub = NoSub;
        QStringList subLines;
        int depth = 0;
        auto closeSub = [&]() {
            if (sub == WorkModeSub)
                texts[current].workModeLines << subLines;
            else if (sub == CellSub)
                texts[current].cellLines << subLines;
            subLines.clear();
            sub = NoSub;
        };
        for (const QString& line : block) {
            if (isKeywordLine(line, QStringLiteral("cell_group"))) {
                const QString name = secondItem(line);
                current = -1;
                sub = NoSub;
                // With no name there is no group to fill: current stays at -1 and the lines that
                // follow are skipped until another group line.
                if (name.isEmpty())
                    continue;
                texts.append(GroupText{new CellGroup(name), {}, {}});
                current = texts.size() - 1;
                continue;
            }
            if (isKeywordLine(line, QStringLiteral("ip_cell_group"))) {
                texts.append(GroupText{new CellGroup(kIpGroupName, true), {}, {}});
                current = texts.size() - 1;
                sub = NoSub;
                continue;
            }
            if (current < 0)
                continue;
            // Inside a sub-block lines are only collected, so a key such as shown_name_eng in a
            // cell is not taken for a key of the group.
            if (sub != NoSub) {
                subLines << line;
                depth += braceBalance(line);
                if (depth <= 0)
                    closeSub();
                continue;
            }
            const bool workModeLine = isKeywordLine(line, QStringLiteral("work_mode"))
                || isKeywordLine(line, QStringLiteral("work_mode_group"));
            const bool cellLine = isKeywordLine(line, QStringLiteral("cell"));
            if (workModeLine || cellLine) {
                if (!line.contains(QLatin1Char('{')))
                    continue;
                sub = workModeLine ? WorkModeSub : CellSub;
                subLines = QStringList{line};
                depth = braceBalance(line);
                if (depth <= 0)
                    closeSub();
                continue;
            }
            QString key;
            QString raw;
            if (!splitKeyLine(line, &key, &raw))
                continue;
            CellGroup* group = texts[current].group;
            // The value is evaluated before the key is compared, so expressions under unknown keys
            // are evaluated as well.
            const QString value = evaluate(raw);
            if (key == QLatin1String("shown_name_eng"))
                group->shown_name_eng = value;
            else if (key == QLatin1String("shown_group_name"))
                group->shown_group_name = value;
            else if (key == QLatin1String("shown_name_rus"))
                group->shown_name_rus = value;
            else if (key == QLatin1String("output_name"))
                group->output_name = value;
            else if (key == QLatin1String("script"))
                group->scriptPath = value;
            else if (key == QLatin1String("func_script"))
                group->funcScriptPath = value;
            else if (key == QLatin1String("image"))
                group->imagePath = value;
            else if (key == QLatin1String("ports")) {
                // Each item is split at its first "=": "CLK = clk_i" gives a pin CLK with the port
                // name clk_i. Items without "=" are left out.
                for (const QString& item : bracketList(value)) {
                    const int eq = item.indexOf(QLatin1Char('='));
                    if (eq < 0)
                        continue;
                    auto* pin = new CellPin(item.left(eq).simplified(), DIRECTION_NONE);
                    pin->portname << item.mid(eq + 1).simplified();
                    group->configPins << pin;
                }
            }
        }
    }

    QList<CellGroup*> groups;
    for (const GroupText& text : texts)
        groups << text.group;

    // The library files define the cells, with the groups as context.
    QList<CellGroup*> contextGroups = groups;
    // Filled through the loading context while the files are evaluated. The list holds the cells
    // until they are given to the IP group or freed below.
    QList<LibCell*> ipCells;
    {
        // The inner block ends the scope before the two local lists go away, so the global
        // pointers do not outlive what they point to.
        CellLibraryLoadScope scope(&contextGroups, &ipCells);
        Tcl_Interp* interp = CommandsHandler::getInstance()->tclInterp();
        for (const QString& path : libraryFiles) {
            if (path.isEmpty() || !QFileInfo(path).isFile())
                continue;
            HDLFileData* record = createLibraryFileRecord(path);
            if (record)
                result->fileDatas << record;
            // Set even when the record is null, so that cells of this file are not booked under
            // the file before it.
            scope.setCurrentFile(record);
            // Errors inside a library file end only that file; they are
            // reported with its line. One a stopped save left cut, or one
            // nested too deep, is not read.
            FileProblem refused;
            // A filled detail marks a file that was refused before evaluation; otherwise the
            // interpreter itself holds the error. The problem object is new in each round, so a
            // refusal cannot carry over to the next file.
            if (evalTclFile(interp, path, nullptr, &refused) == TCL_ERROR)
                result->problems << (refused.detail.isEmpty() ? tclErrorOf(interp, path) : refused);
        }
        // The interpreter is shared by the process, so the result of the last file is not left
        // behind in it.
        Tcl_ResetResult(interp);
    }

    for (const GroupText& text : texts) {
        // This has to follow the evaluation: declared cells are looked up among the cells the
        // files defined, and links of work modes among the pins of the group.
        if (text.group->ipCellGroup) {
            parseLibIpCells(text.cellLines, text.group, ipCells);
        } else {
            parseLibCells(text.cellLines, text.group, &result->cellErrors);
            parseCellWorkModes(text.workModeLines, text.group);
        }
    }

    // The IP cells the files defined live in the IP group, beside the
    // declared copies that share their pins.
    CellGroup* ipGroup = nullptr;
    for (CellGroup* group : groups) {
        if (group->ipCellGroup) {
            ipGroup = group;
            break;
        }
    }
    // Only the first IP group takes the cells, so no two groups hold the same pointers. Without an
    // IP group nobody would own them, and they are freed.
    if (ipGroup)
        ipGroup->libCells << ipCells;
    else
        qDeleteAll(ipCells);

    // Groups that only the library files named are not kept.
    for (CellGroup* group : contextGroups) {
        // contextGroups started as a copy of groups, so whatever is in it but not in groups was
        // added during the evaluation and has no other owner here.
        if (!groups.contains(group))
            delete group;
    }
    return groups;
}

void CellLibraryLoader::parseLibCells(const QStringList& lines, CellGroup* group, QStringList* errors) const
{
    parseDeclaredCells(lines, group, group->libCells, errors);
}

void CellLibraryLoader::parseLibIpCells(const QStringList& lines, CellGroup* group, const QList<LibCell*>& ipCells) const
{
    parseDeclaredCells(lines, group, ipCells, nullptr);
}

void CellLibraryLoader::parseDeclaredCells(const QStringList& lines, CellGroup* group,
                                           const QList<LibCell*>& definedCells, QStringList* errors) const
{
    // Owned by this method until its braces balance and it is appended to the group.
    LibCell* cell = nullptr;
    int depth = 0;
    bool inPinOptions = false;
    QStringList pinOptionLines;
    for (const QString& line : lines) {
        if (isKeywordLine(line, QStringLiteral("cell"))) {
            delete cell;   // a cell whose braces never closed
            cell = nullptr;
            inPinOptions = false;
            depth = 0;
            const QString name = secondItem(line);
            // With several cells of one name the first is copied.
            for (LibCell* defined : definedCells) {
                if (defined->name == name) {
                    cell = LibCell::sharedCopy(defined, group);
                    break;
                }
            }
            if (!cell && errors)
                errors->append(QStringLiteral("--\"%1\"").arg(name));
        } else if (!cell) {
            continue;
        } else if (inPinOptions) {
            // The sub-block ends at the first line with a closing brace, not by depth. Its lines
            // still reach the brace count below, which the enclosing cell needs.
            pinOptionLines << line;
            if (line.contains(QLatin1Char('}'))) {
                parsePinOption(pinOptionLines, cell);
                inPinOptions = false;
            }
        } else if (isKeywordLine(line, QStringLiteral("pin_options")) && line.contains(QLatin1Char('{'))) {
            pinOptionLines = QStringList{line};
            if (closesOnOpeningLine(line))
                parsePinOption(pinOptionLines, cell);
            else
                inPinOptions = true;
        } else {
            QString key;
            QString raw;
            if (splitKeyLine(line, &key, &raw)) {
                if (key == QLatin1String("shown_name_eng"))
                    cell->shown_name_eng = evaluate(raw);
                else if (key == QLatin1String("shown_name_rus"))
                    cell->shown_name_rus = evaluate(raw);
            }
        }
        if (!cell)
            continue;
        // For "cell X {", "pin_options A {", "}", "}" the depth runs 1, 2, 1, 0, and the cell is
        // finished on the last line. A cell line without a brace gives 0 and is finished at once.
        depth += braceBalance(line);
        if (depth <= 0) {
            group->definedlibCells << cell;
            cell = nullptr;
        }
    }
    // A last cell whose braces did not balance is discarded; after a finished one the pointer is
    // null and this does nothing.
    delete cell;
}

void CellLibraryLoader::parseInputsForCell(LibCell* cell, const QStringList& lines) const
{
    if (!cell)
        return;
    // 0: pin block, 1: inner-pin block, 2 and later: function block.
    int block = 0;
    for (const QString& line : lines) {
        // A line with a closing brace only moves on to the next block; anything else on it is not
        // read as a pin.
        if (line.contains(QLatin1Char('}'))) {
            ++block;
            continue;
        }
        if (block > 1 || !line.contains(QLatin1Char('=')))
            continue;
        const QString name = ConfigLine::key(line);
        if (block == 0) {
            // Directions come from the group, so without one the connection lines are skipped,
            // while inner pins can still be added.
            if (!cell->cellGroup)
                continue;
            // The text before "=" may be an expression that names several pins; each part gets its
            // own direction.
            for (const QString& part : CellPinNames::splitPinExpression(name))
                cell->addPin(part, cell->cellGroup->getConnectionDirection(part));
        } else {
            const QString value = evaluate(ConfigLine::value(line));
            cell->addPin(name, DIRECTION_INNER);
            if (CellPin* pin = cell->getPinByName(name))
                pin->value = value;
        }
    }
}
