// The project's user cells: a line reader of the user-cell Tcl file.
#include "project/ProjectData.h"

#include "celllib/CellGroup.h"
#include "celllib/LibCell.h"
#include "config/KelProjectChip.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "foundation/ProblemReporter.h"
#include "foundation/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

bool ProjectData::readCellFile(const QString& path, QList<LibCell*>* cells, QString* reason)
{
    QFile file;
    // Binary: Tcl ends a line at a line feed only and reads a lone CR as a
    // blank, which text mode would drop.
    if (!openRegularFile(file, path, reason))
        return false;
    // Each line is cut at its own first NUL byte (its line feed stays);
    // later lines are kept.
    QStringList lines;
    const QByteArray bytes = file.readAll();
    // Stamped after the read: a change meanwhile still differs from the
    // bytes noted.
    cellsCopy.note(bytes, currentFileStamp(path));
    cellsCopyPath = path;
    for (int at = 0; at < bytes.size();) {
        int end = bytes.indexOf('\n', at);
        end = end < 0 ? bytes.size() : end + 1;
        QByteArray line = bytes.mid(at, end - at);
        const int nul = line.indexOf('\0');
        if (nul >= 0)
            line = line.left(nul) + (line.endsWith('\n') ? "\n" : "");
        lines << QString::fromUtf8(line);
        at = end;
    }

    static const QRegularExpression comment(QStringLiteral("#.*"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    std::unique_ptr<LibCell> pending;
    QStringList block;
    int level = 0;
    for (QString line : lines) {
        line.remove(comment);
        if (pending) {
            block << line;
            level += line.count(QLatin1Char('{')) - line.count(QLatin1Char('}'));
            if (level == 0) {
                p_data->parseInputsForCell(pending.get(), block);
                *cells << pending.release();
                block.clear();
            }
        }
        if (!line.contains(QLatin1String("zk_lib_cell")))
            continue;
        const QStringList parts = line.split(blanks);
        if (parts.size() <= 2)
            continue;
        CellGroup* group = getCellGroupByName(parts.at(2));
        if (!group)
            continue;
        // A block still open is dropped with its cell.
        pending = std::make_unique<LibCell>(parts.at(1), group);
        pending->shown_name_eng = QStringLiteral("%1 %2").arg(group->shown_name_eng, parts.at(1));
        pending->shown_name_rus = QStringLiteral("%1 %2").arg(group->shown_name_rus, parts.at(1));
        block = QStringList{line};
        level = line.count(QLatin1Char('{')) - line.count(QLatin1Char('}'));
    }
    return true;
}

void ProjectData::parseCellFiles()
{
    if (cellsTclFile.isEmpty())
        return;
    const Locale* texts = p_data->getLocale();
    const QString title = texts ? texts->messages.Warning : QStringLiteral("Warning");
    const QStringList ok{texts ? texts->buttons.Ok : QStringLiteral("OK")};
    if (!QFileInfo::exists(cellsTclFile)) {
        report(Problem::Warning, title, (texts ? texts->messages.FileNotExist1 : QStringLiteral("%1")).arg(cellsTclFile), ok);
        cellsTclFile.clear();
        return;
    }
    QString reason;
    if (!readCellFile(cellsTclFile, &userCells, &reason)) {
        report(Problem::Warning, title,
               (texts ? texts->messages.FileCannotBeRead12 : QStringLiteral("%1 %2")).arg(cellsTclFile, reason), ok);
        cellsTclFile.clear();
    }
}

bool ProjectData::cellsFileChangedOnDisk() const
{
    return !cellsTclFile.isEmpty() && cellsCopyPath == cellsTclFile
        && cellsCopy.compare(cellsTclFile) == DiskCopy::State::Changed;
}

bool ProjectData::reloadUserCells()
{
    // Read aside first: a file that cannot be read now (replaced by a FIFO,
    // made unreadable, gone) leaves the project's cells and its link to the
    // file, which the next project save writes, as they were.
    QList<LibCell*> fresh;
    QString reason;
    if (!readCellFile(cellsTclFile, &fresh, &reason)) {
        qDeleteAll(fresh);
        const Locale* texts = p_data->getLocale();
        report(Problem::Warning, texts ? texts->messages.Warning : QStringLiteral("Warning"),
               (texts ? texts->messages.UserCellFileNotReadAgain12 : QStringLiteral("%1<br>%2"))
                   .arg(cellsTclFile.toHtmlEscaped(), reason.toHtmlEscaped()),
               {texts ? texts->buttons.Ok : QStringLiteral("OK")});
        return false;
    }
    qDeleteAll(userCells);
    userCells = fresh;
    return true;
}

void ProjectData::noteCellsFileWritten(const QString& path, const QByteArray& bytes)
{
    cellsCopy.note(bytes, currentFileStamp(path));
    cellsCopyPath = path;
}

LibCell* ProjectData::getCellByName(const QString& name) const
{
    for (LibCell* cell : userCells)
        if (cell->name == name)
            return cell;
    return nullptr;
}

bool ProjectData::containsUserCell(const QString& name) const
{
    return getCellByName(name) != nullptr;
}

CellGroup* ProjectData::getCellGroupByName(const QString& name) const
{
    if (!kelProjectChip)
        return nullptr;
    for (CellGroup* group : kelProjectChip->chip_cell_groups)
        if (group->name == name)
            return group;
    return nullptr;
}
