// Reading and writing the project file, with the backup copies.
#include "project/ProjectData.h"

#include "celllib/LibCell.h"
#include "config/ChipPvt.h"
#include "config/ExternalToolData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "config/ToolOption.h"
#include "foundation/AtomicFileWriter.h"
#include "foundation/MadeFiles.h"
#include "foundation/RegularFile.h"
#include "foundation/WorkRunner.h"
#include "foundation/utils.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "locale/Locale.h"
#include "programdata/HistoryData.h"
#include "programdata/ProgramData.h"
#include "programdata/SaveOverQuestion.h"
#include "foundation/ProblemReporter.h"
#include "sources/HdlLibrary.h"
#include "sources/HdlSubDirectory.h"
#include "sources/SubDirectoryData.h"
#include "project/FolderBounds.h"
#include "project/ProjectRemovalRecord.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocale>
#include <mutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSet>
#include <QTextCodec>
#include <QTimer>
#include <QVector>

#include <sys/stat.h>

namespace {

QString lastComponent(const QString& path)
{
    for (int i = path.size() - 1; i >= 0; --i)
        if (path.at(i) == QLatin1Char('/') || path.at(i) == QLatin1Char('\\'))
            return path.mid(i + 1);
    return path;
}

// A field of a braced list that the older reader takes as it is written:
// no brace or comma, no blank at its ends or in a run (that reader
// simplifies), not empty and not starting with a quote.
bool plainField(const QString& field)
{
    return !field.isEmpty() && field.at(0) != QLatin1Char('"') && field.simplified() == field
           && !field.contains(QLatin1Char('{')) && !field.contains(QLatin1Char('}'))
           && !field.contains(QLatin1Char(','));
}

int skipBlanks(const QString& text, int at)
{
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    return at;
}

// Whether a field of the braced list `value` starts with a quote.
bool hasQuotedField(const QString& value)
{
    int at = skipBlanks(value, 0);
    if (at < value.size() && value.at(at) == QLatin1Char('{'))
        at = skipBlanks(value, at + 1);
    if (at < value.size() && value.at(at) == QLatin1Char('"'))
        return true;
    for (int comma = value.indexOf(QLatin1Char(',')); comma >= 0; comma = value.indexOf(QLatin1Char(','), comma + 1)) {
        const int next = skipBlanks(value, comma + 1);
        if (next < value.size() && value.at(next) == QLatin1Char('"'))
            return true;
    }
    return false;
}

// The span of a braced list inside its braces: the list's own braces are
// its first and its last character, blanks aside; every other brace belongs
// to a field (a path may hold "{" and "}").
void listSpan(const QString& value, int* begin, int* end)
{
    *begin = skipBlanks(value, 0);
    *end = value.size();
    while (*end > *begin && value.at(*end - 1).isSpace())
        --*end;
    if (*begin < *end && value.at(*begin) == QLatin1Char('{'))
        ++*begin;
    if (*end > *begin && value.at(*end - 1) == QLatin1Char('}'))
        --*end;
}

} // namespace

QString ProjectData::listValue(const QStringList& fields)
{
    QStringList written;
    for (const QString& field : fields) {
        if (plainField(field)) {
            written << field;
            continue;
        }
        written << quotedText(field);
    }
    return QLatin1Char('{') + written.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QStringList ProjectData::listFields(const QString& value)
{
    QStringList parts;
    int begin = 0;
    int end = 0;
    listSpan(value, &begin, &end);
    // An unquoted field is simplified; a comma always ends it.
    const auto addPlain = [&parts, &value](int from, int to) {
        const QString part = value.mid(from, to - from).simplified();
        if (!part.isEmpty())
            parts << part;
    };
    if (!hasQuotedField(value)) {
        for (int at = begin; at <= end;) {
            int comma = value.indexOf(QLatin1Char(','), at);
            if (comma < 0 || comma > end)
                comma = end;
            addPlain(at, comma);
            at = comma + 1;
        }
        return parts;
    }
    int at = begin;
    while (at < end) {
        at = skipBlanks(value, at);
        if (at < end && value.at(at) == QLatin1Char('"')) {
            // A field without its closing quote runs to the end.
            int after = 0;
            parts << unquotedText(value, at, &after);
            // What follows the closing quote up to the next comma (the
            // closing brace) is no part of the field.
            const int comma = after < 0 ? -1 : value.indexOf(QLatin1Char(','), after);
            at = comma < 0 ? value.size() : comma + 1;
            continue;
        }
        int comma = value.indexOf(QLatin1Char(','), at);
        if (comma < 0 || comma > end)
            comma = end;
        addPlain(at, comma);
        at = comma + 1;
    }
    return parts;
}

namespace {

// Size and modification time (ns) of what `path` leads to; false when there
// is nothing. Read straight from the system: QFileInfo's times convert to
// local time, which showed in loads of thousands of files.
bool fileStamp(const QString& path, qint64* size, qint64* modified, bool* regular = nullptr)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    *size = info.st_size;
    *modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    if (regular)
        *regular = S_ISREG(info.st_mode);
    return true;
}

// A variable line holds one line: a line feed would start a new key. A CR
// within the line reads back as it is (the reader ends lines at line feeds).
QString oneLine(QString value)
{
    return value.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// The lines of the options that differ from what a load sets before the
// file's own lines apply: the option as configured for general, core and
// chip options (the chip applies it), the default value and state for tool
// options (the reset). An untouched project holds no option lines.
void optionLines(QStringList& lines, const QString& prefix, const QList<ToolOption*>& options, bool configured)
{
    for (const ToolOption* option : options) {
        const QString ref = prefix.arg(option->signature);
        const ToolOption* loaded = configured ? option->defaultBackup : nullptr;
        if (option->state != (loaded ? loaded->state : option->default_state))
            lines << QStringLiteral("%1.state = %2").arg(ref, oneLine(option->state));
        if (option->value != (loaded ? loaded->value : option->default_value))
            lines << QStringLiteral("%1.value = %2").arg(ref, oneLine(option->value));
    }
}

// The entries of a project file's lines that name the project's files, the
// folders' tops and the files' libraries.
struct EntryCounts {
    int files = 0;
    int tops = 0;
    int libraries = 0;

    static EntryCounts of(const QStringList& lines)
    {
        EntryCounts counts;
        for (const QString& line : lines) {
            const int eq = line.indexOf(QLatin1Char('='));
            const QStringRef key = line.leftRef(eq < 0 ? line.size() : eq);
            if (key == QLatin1String("subdir_file")) {
                ++counts.files;
                if (ProjectData::listFields(line.mid(eq + 1)).size() >= 3)
                    ++counts.libraries;
            } else if (key == QLatin1String("input_file") || key == QLatin1String("synthesized_file")
                       || key == QLatin1String("simulate_file")) {
                ++counts.files;
            } else if (key == QLatin1String("subdir_top")) {
                ++counts.tops;
            } else if (key == QLatin1String("library_file")) {
                ++counts.libraries;
            }
        }
        return counts;
    }

    bool fewerThan(const EntryCounts& other) const
    {
        return files < other.files || tops < other.tops || libraries < other.libraries;
    }
};

// The only "$" references a project file may set: option values and states.
bool isOptionReference(const QString& reference)
{
    static const QRegularExpression shape(QStringLiteral("\\.(general_)?option\\([^()]*\\)\\.(value|state)$"));
    return shape.match(reference).hasMatch();
}

} // namespace

QString* ProjectData::continuedField(const QString& key)
{
    if (key == QLatin1String("additional_run_options"))
        return &additionalRunOptions;
    if (key == QLatin1String("ivl_additional_options") || key == QLatin1String("additional_sim_options"))
        return &additionalIcarusOptions;
    if (key == QLatin1String("ghdl_additional_options"))
        return &additionalGhdlOptions;
    if (key == QLatin1String("cvc_additional_options"))
        return &additionalCvcOptions;
    if (key == QLatin1String("user_synthesis_script"))
        return &userSynthesisScript;
    if (key == QLatin1String("current_constraint_file"))
        return &currentConstraintFile;
    return nullptr;
}

QString ProjectData::projectFileText(QStringList* unwritable)
{
    QStringList lines;
    // A line ends at its line feed and loses the CRs before it; a further
    // line reads back only for the keys read with continuation lines.
    auto check = [this, unwritable](const char* key, const QString& value) {
        if (!unwritable)
            return;
        const bool continued = continuedField(QString::fromLatin1(key)) != nullptr;
        for (const QStringRef& piece : value.splitRef(QLatin1Char('\n'))) {
            if (piece.endsWith(QLatin1Char('\r')) || (!continued && piece.size() < value.size())) {
                unwritable->append(value);
                return;
            }
        }
    };
    // A value with line breaks: "key=<first line>", then "key+=<line>" for
    // each further line.
    auto scalar = [&lines, &check](const char* key, const QString& value) {
        if (value.isEmpty())
            return;
        check(key, value);
        const QStringList parts = value.split(QLatin1Char('\n'));
        lines << QStringLiteral("%1=%2").arg(QLatin1String(key), parts.first());
        for (int i = 1; i < parts.size(); ++i)
            lines << QStringLiteral("%1+=%2").arg(QLatin1String(key), parts.at(i));
    };
    auto each = [&lines, &check](const char* key, const QStringList& values) {
        for (const QString& value : values) {
            check(key, value);
            lines << QStringLiteral("%1=%2").arg(QLatin1String(key), value);
        }
    };
    scalar("project_name", projectName);
    scalar("project_directory", workingDirectory);
    scalar("backup_directory", backupDirectory);
    scalar("project_full_path", fullPath);
    scalar("creation_date", creationDate);
    scalar("creation_time", creationTime);
    lines << QStringLiteral("last_change_date=%1").arg(lastChangeDate);
    lines << QStringLiteral("last_change_time=%1").arg(lastChangeTime);
    scalar("ivl_additional_options", additionalIcarusOptions);
    scalar("ghdl_additional_options", additionalGhdlOptions);
    scalar("cvc_additional_options", additionalCvcOptions);
    each("ivl_additional_file", asRead(additionalIcarusFiles));
    each("ghdl_additional_file", asRead(additionalGhdlFiles));
    each("cvc_additional_file", asRead(additionalCvcFiles));
    each("cells_liberty_file", asRead(cellsLibertyFiles));
    scalar("cell_file", asRead(cellsTclFile));
    for (SubDirectory* dir : subDirectories) {
        const QString name = dir->data()->name;
        if (dynamic_cast<HdlSubDirectory*>(dir)) {
            for (HDLFileData* record : dir->_filesDatas) {
                const QString file = asRead(record->absoluteFilePath);
                if (record->library)
                    lines << QStringLiteral("subdir_file=")
                                 + listValue({name, file, record->library->name,
                                              record->active ? QStringLiteral("active") : QStringLiteral("inactive")});
                else
                    lines << QStringLiteral("subdir_file=") + listValue({name, file});
            }
        } else {
            for (const QString& file : dir->_files)
                lines << QStringLiteral("subdir_file=") + listValue({name, asRead(file)});
        }
        if (dir->data()->top_enabled && dir->topModule()) {
            QStringList top{name};
            if (dir->topFile())
                top << asRead(dir->topFile()->absoluteFilePath);
            lines << QStringLiteral("subdir_top=") + listValue(top << dir->topModule()->name);
        }
    }
    const QString flowText = flow == NONE_FLOW_TYPE ? QString() : FlowToString(flow);
    scalar("synthesis_tool", synthesisTool);
    scalar("flow", flowText);
    each("tab_file", asRead(openedFiles));
    lines << QStringLiteral("top_changed=%1").arg(topChanged);
    lines << QStringLiteral("chip=%1").arg(kelProjectChip ? kelProjectChip->chip_name : QString());
    scalar("synthesis_tool", synthesisTool);
    scalar("flow", flowText);
    if (pvt)
        lines << QStringLiteral("pvt=%1").arg(pvt->name);
    scalar("additional_run_options", additionalRunOptions);
    scalar("user_synthesis_script", asRead(userSynthesisScript));
    scalar("current_constraint_file", asRead(currentConstraintFile));
    lines << QStringLiteral("user_synthesis_script_used=%1").arg(userSynthesisScriptUsed ? 1 : 0);
    if (kelProjectData)
        optionLines(lines, QStringLiteral("$project.kel_project.option(%1)"), kelProjectData->core_options, true);
    if (kelProjectChip)
        optionLines(lines, QStringLiteral("$project.chip.option(%1)"), kelProjectChip->chip_options, true);
    optionLines(lines, QStringLiteral("$config.general_option(%1)"), p_data->getGeneralOptions(), true);
    for (const ExternalToolData* tool : p_data->__getToolsData())
        optionLines(lines, QStringLiteral("$tool(%1).option(%2)").arg(tool->name, QStringLiteral("%1")),
                    tool->options, false);
    // Lines this version does not read go back as they came, and so do the
    // older option lines the run options still hold.
    if (olderOptionLines.isEmpty()) {
        lines << keptLines;
    } else {
        const QSet<QString> held(runOptions.cbegin(), runOptions.cend());
        for (const QString& line : keptLines)
            if (!olderOptionLines.contains(line) || held.contains(line))
                lines << line;
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool ProjectData::save()
{
    return saveFile(false) != SaveResult::Written;
}

ProjectData::SaveResult ProjectData::saveFile(bool closing)
{
    if (closing)
        reloadWanted = false;
    // Reload chosen and not yet carried out: the file is read again, so
    // nothing is written over it or asked (the reload's own question about
    // changed tabs saves them, and a tab's save saves the project too).
    else if (reloadWanted)
        return SaveResult::Reloading;
    if (changedOnDisk()) {
        if (heldChoice < 0) {
            const Locale* texts = p_data->getLocale();
            const Locale english;
            heldChoice = p_data->reporter()->report(saveOverQuestion(
                texts, (texts ? *texts : english).messages.Question_ProjectFileChangedOnDiskBeforeSave1, fullPath));
            // The saves of one action (a tab's save saves the project too)
            // take the one answer.
            QTimer::singleShot(0, this, [this] { heldChoice = -1; });
        }
        if (heldChoice == 1) {
            if (!closing && !reloadWanted) {
                reloadWanted = true;
                emit reloadRequested();
            }
            return SaveResult::Reloading;
        }
        if (heldChoice != 0)
            return SaveResult::Kept;
    }
    return writeProjectFile(false) ? SaveResult::Failed : SaveResult::Written;
}

void ProjectData::reportUnwritable(const QStringList& values)
{
    const Locale* texts = p_data->getLocale();
    critical((texts ? texts->messages.ProjectFileCannotHoldValue12 : QStringLiteral("%1<br>%2"))
                 .arg(fullPath.toHtmlEscaped(), values.first().toHtmlEscaped()));
}

bool ProjectData::takeReloadRequest()
{
    const bool wanted = reloadWanted;
    reloadWanted = false;
    return wanted;
}

bool ProjectData::changedOnDisk() const
{
    return !fullPath.isEmpty() && diskCopy.compare(fullPath) == DiskCopy::State::Changed;
}

bool ProjectData::writeProjectFile(bool afterLoad)
{
    const Locale* texts = p_data->getLocale();
    const QString previousDate = lastChangeDate;
    const QString previousTime = lastChangeTime;
    const auto keepDates = [&] {
        lastChangeDate = previousDate;
        lastChangeTime = previousTime;
    };
    lastChangeDate = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    lastChangeTime = QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat);
    QStringList unwritable;
    QByteArray bytes;
    {
        auto lock = lockForChange();
        bytes = projectFileText(&unwritable).toUtf8();
    }
    // Said before anything is written: the file stays as it was.
    if (!unwritable.isEmpty()) {
        keepDates();
        reportUnwritable(unwritable);
        return true;
    }
    if (workingDirectory.isEmpty()) {
        keepDates();
        critical((texts ? texts->messages.DirectoryCannotBeCreated1 : QStringLiteral("%1")).arg(workingDirectory));
        return true;
    }
    // A folder moved away is not made anew: a new folder would hold a
    // project file whose every source looks gone.
    const QString unreachable = folderProblem();
    if (!unreachable.isEmpty()) {
        keepDates();
        reportUnreachable(fullPath, unreachable);
        return true;
    }
    // A folder moved away and back is no longer watched: watched anew.
    if (!fileWatcher() || !fileWatcher()->directories().contains(workingDirectory))
        watchFolder(workingDirectory);
    QString reason;
    bool written = false;
    const bool synced = AtomicFileWriter::save(fullPath, bytes, &reason, &written);
    if (!written) {
        keepDates();
        critical((texts ? texts->messages.FileCannotBeCreated1 : QStringLiteral("%1")).arg(fullPath)
                 + QStringLiteral("<br>") + reason.toHtmlEscaped());
        return true;
    }
    diskCopy.note(bytes, currentFileStamp(fullPath));
    // The file written is a new one: the mark moves to it.
    openLock.take(fullPath);
    ProjectRemovalRecord::note(ProjectRemovalRecord::folderOf(p_data), fullPath, listedFiles());
    // The file is no longer as the load left it.
    loadNote.clear();
    refreshBackups(afterLoad);
    projectChanged = false;
    // Written but its folder not synced: saved, with a warning.
    if (!synced)
        report(Problem::Warning, texts ? texts->messages.Warning : QStringLiteral("Warning"),
               (texts ? texts->messages.FileSavedWithWarning12 : QStringLiteral("%1<br>%2"))
                   .arg(fullPath, reason.toHtmlEscaped()),
               {texts ? texts->buttons.Ok : QStringLiteral("OK")});
    return false;
}

void ProjectData::releaseLoadNote()
{
    loadNoteHeld = false;
    if (!loadNote.isEmpty())
        qWarning().noquote() << loadNote;
    loadNote.clear();
}

void ProjectData::noteFileSaved(const QString& path)
{
    SavedStamp stamp;
    bool regular = false;
    if (fileStamp(path, &stamp.size, &stamp.modified, &regular) && regular)
        programSaves.insert(QFileInfo(path).absoluteFilePath(), stamp);
}

bool ProjectData::savedByProgram(const QString& path) const
{
    const auto saved = programSaves.constFind(QFileInfo(path).absoluteFilePath());
    SavedStamp now;
    return saved != programSaves.constEnd() && fileStamp(path, &now.size, &now.modified)
           && saved->size == now.size && saved->modified == now.modified;
}

QStringList ProjectData::backupSources(QVector<FileStamp>* readStamps) const
{
    QStringList sources;
    {
        auto lock = lockForChange();
        for (SubDirectory* dir : subDirectories) {
            sources << dir->_files;
            if (readStamps)
                for (int i = 0; i < dir->_files.size(); ++i)
                    *readStamps << (i < dir->_filesDatas.size() ? dir->_filesDatas.at(i)->readStamp : FileStamp());
        }
    }
    if (!cellsTclFile.isEmpty())
        sources << cellsTclFile;
    return sources;
}

QStringList ProjectData::listedFiles() const
{
    QStringList files = backupSources();
    files << currentConstraintFile << userSynthesisScript << cellsLibertyFiles << additionalIcarusFiles
          << additionalGhdlFiles << additionalCvcFiles;
    files.removeAll(QString());
    return files;
}

void ProjectData::refreshBackups(bool stampsFromLoad)
{
    // A load's copies are made off the window's thread.
    runWork(workRunner, [this, stampsFromLoad] { copyToBackups(stampsFromLoad); });
}

void ProjectData::copyToBackups(bool stampsFromLoad)
{
    if (backupDirectory.isEmpty() || backupFolderRefused)
        return;
    // The folder and the copies are the program's: a removal of the project
    // takes them (the project's record of made files).
    QStringList made;
    if (!QFileInfo(backupDirectory).isDir() && QDir().mkdir(backupDirectory))
        made << backupDirectory;
    QVector<FileStamp> readStamps;
    const QStringList sources = backupSources(stampsFromLoad ? &readStamps : nullptr);
    FolderBounds bounds(workingDirectory);
    QSet<QString> taken;
    for (int i = 0; i < sources.size(); ++i) {
        const QString& source = sources.at(i);
        const QString name = lastComponent(source);
        // Of two files with one name, the first keeps the backup slot; a
        // file kept out of the backup takes none.
        if (name.isEmpty() || taken.contains(name) || keptFromBackup(source))
            continue;
        taken.insert(name);
        qint64 fromSize = 0;
        qint64 fromTime = 0;
        bool regular = false;
        const FileStamp read = readStamps.value(i);
        if (read.known()) {
            fromSize = read.size;
            fromTime = read.modified;
        } else if (!fileStamp(source, &fromSize, &fromTime, &regular) || !regular) {
            continue;
        }
        const QString target = backupDirectory + QLatin1Char('/') + name;
        qint64 toSize = 0;
        qint64 toTime = 0;
        if (fileStamp(target, &toSize, &toTime)) {
            if (toSize == fromSize && toTime >= fromTime)
                continue;
            // A file that shrank behind the program's back (a failed save
            // of another program, a cut copy) keeps the good copy.
            if (fromSize < toSize && !savedByProgram(source)) {
                qWarning().noquote() << QStringLiteral("Warning: %1 is shorter than its backup copy %2, which is kept.")
                                            .arg(source, target);
                continue;
            }
        }
        // A file outside the folder that nobody let in is never copied.
        if (!backupAllowed(source, bounds))
            continue;
        // A failed copy keeps the old one and leaves no temporary file.
        QString reason;
        if (AtomicFileWriter::copy(source, target, AtomicFileWriter::Unsynced | AtomicFileWriter::ReplaceEntry,
                                   &reason))
            made << target;
        else
            qWarning().noquote() << QStringLiteral("Warning: no backup copy of %1: %2").arg(source, reason);
    }
    if (!made.isEmpty() && !fullPath.isEmpty()) {
        MadeFiles record = MadeFiles::ofProject(fullPath);
        if (record.load()) {
            for (const QString& path : made)
                record.note(path);
            record.save();
        }
    }
    // Files the user added from outside the folder stay let in.
    if (outsideAnswersChanged)
        rememberOutsideAnswers(sources);
}

QString ProjectData::movedPath(const QString& path) const
{
    return movedPath(path, storedFolder, workingDirectory);
}

QString ProjectData::inProjectFolder(const QString& path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    const QString taken =
        QDir::cleanPath((workingDirectory.isEmpty() ? readFolder : workingDirectory) + QLatin1Char('/') + path);
    readAs.insert(taken, path);
    return taken;
}

QString ProjectData::listedPath(const QString& path)
{
    return inProjectFolder(movedPath(path));
}

QString ProjectData::asRead(const QString& path) const
{
    if (readAs.isEmpty())
        return path;
    return readAs.value(path, path);
}

QStringList ProjectData::asRead(const QStringList& paths) const
{
    if (readAs.isEmpty())
        return paths;
    QStringList read;
    read.reserve(paths.size());
    for (const QString& path : paths)
        read << readAs.value(path, path);
    return read;
}

QString ProjectData::movedPath(const QString& path, const QString& storedFolder, const QString& folder)
{
    if (storedFolder.isEmpty())
        return path;
    QString prefix = QDir::cleanPath(storedFolder);
    if (path == prefix)
        return folder;
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    if (!path.startsWith(prefix))
        return path;
    QString moved = folder;
    if (!moved.endsWith(QLatin1Char('/')))
        moved += QLatin1Char('/');
    return moved + path.mid(prefix.size());
}

int ProjectData::load(const QString& path)
{
    QStringList parts = path.split(QLatin1Char('/'));
    const QString name = parts.takeLast().remove(QStringLiteral(".zkprj"));
    return load(parts.join(QLatin1Char('/')), name);
}

bool ProjectData::addPathLine(SubDirectory* folder, const QString& path, const QString& library,
                              const QString& activeWord)
{
    if (!folder)
        return false;
    const QString rebased = listedPath(path);
    if (folder->containsFile(rebased))
        return true;
    // The parse, off the window's thread while a load runs.
    int added = 1;
    runWork(workRunner, [&] { added = folder->addFile(rebased); });
    if (added != 0) {
        if (!folder->lastError().isEmpty())
            critical(folder->lastError());
        folder->addFile(new HDLFileData(rebased));
        return true;
    }
    auto* hdl = dynamic_cast<HdlSubDirectory*>(folder);
    // The "hdl" folder takes only files it can read.
    if (hdl)
        readableAtLoad.insert(rebased);
    if (hdl && !library.isEmpty()) {
        // The record just added is the folder's last.
        HDLFileData* record = folder->_filesDatas.last();
        if (!record->library || record->library->name != library)
            hdl->addFileDataToLibrary(record, library);
        if (!activeWord.isEmpty())
            record->setActive(activeWord != QLatin1String("inactive"));
    }
    return true;
}

int ProjectData::refuse(const QString& file, const QString& reason)
{
    const Locale* texts = p_data->getLocale();
    lastLoadError = (texts ? texts->messages.ProjectFileRefused12 : QStringLiteral("%1<br>%2"))
                        .arg(file.toHtmlEscaped(), reason);
    critical(lastLoadError);
    clear();
    return 1;
}

QString ProjectData::textProblem(const QByteArray& bytes) const
{
    const Locale* texts = p_data->getLocale();
    auto text = [texts](QString LocaleMessages::*member) { return texts ? texts->messages.*member : QString(); };
    auto lineOf = [&bytes](int index) { return QString::number(bytes.left(index).count('\n') + 1); };
    if (bytes.trimmed().isEmpty())
        return text(&LocaleMessages::ProjectFileEmpty);
    // UTF-16 with or without its mark: every other byte of ASCII text is 0.
    const auto zeroAt = [&bytes](int i) { return bytes.at(i) == 0; };
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")
        || (bytes.size() >= 4 && zeroAt(0) == zeroAt(2) && zeroAt(1) == zeroAt(3) && zeroAt(0) != zeroAt(1)))
        return text(&LocaleMessages::ProjectFileUtf16);
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        return text(&LocaleMessages::ProjectFileNulByte1).arg(lineOf(nul));
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0) {
        int start = 0;
        while (start < bytes.size()) {
            int end = bytes.indexOf('\n', start);
            if (end < 0)
                end = bytes.size();
            QTextCodec::ConverterState lineState;
            utf8->toUnicode(bytes.constData() + start, end - start, &lineState);
            if (lineState.invalidChars > 0 || lineState.remainingChars > 0)
                return text(&LocaleMessages::ProjectFileNotUtf8_1).arg(lineOf(start));
            start = end + 1;
        }
    }
    return QString();
}

void ProjectData::resolveBackupFolder()
{
    if (backupDirectory.isEmpty())
        backupDirectory = workingDirectory + QStringLiteral("/Backup");
    // A relative or bare value names a folder of the project.
    backupDirectory = QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(backupDirectory));
    if (pathIsStrictlyInside(backupDirectory, workingDirectory))
        return;
    // The project's own backup folder, a link that leads out of the
    // project folder (a received project may hold one): nothing is copied
    // to it or restored from it.
    const QString own = workingDirectory + QStringLiteral("/Backup");
    const auto refuseOwn = [this, &own] {
        backupFolderRefused = true;
        qWarning().noquote() << QStringLiteral("Warning: the backup folder %1 leads out of the project folder; "
                                               "no backup copies are made or restored.")
                                    .arg(own);
    };
    if (backupDirectory == QDir::cleanPath(own)) {
        refuseOwn();
        return;
    }
    // Copies elsewhere only when the user says so; headless programs answer
    // with the first button, the project's own folder.
    const Locale* texts = p_data->getLocale();
    const int answer =
        report(Problem::Question, texts ? texts->messages.Question : QStringLiteral("Question"),
               (texts ? texts->messages.BackupFolderOutsideProject12 : QStringLiteral("%1 %2"))
                   .arg(backupDirectory.toHtmlEscaped(), own.toHtmlEscaped()),
               {texts ? texts->buttons.UseProjectBackupDir : QStringLiteral("Backup"),
                texts ? texts->buttons.UseNamedBackupDir : QStringLiteral("Named")});
    if (answer == 1)
        return;
    backupDirectory = own;
    if (!pathIsStrictlyInside(own, workingDirectory))
        refuseOwn();
}

QStringList ProjectData::fileLines(const QByteArray& text)
{
    QStringList lines = QString::fromUtf8(text.constData(), text.size()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

int ProjectData::load(const QString& givenDir, const QString& name)
{
    const QScopedValueRollback<bool> reading(loading, true);
    // From the start of the opening, the project is marked on its file
    // (another program's Remove project sees it); refused, it is not. Open,
    // what it lists outside its folder is noted for such a removal.
    const auto marked = qScopeGuard([this] {
        if (lastLoadError.isEmpty()) {
            openLock.take(fullPath);
            ProjectRemovalRecord::note(ProjectRemovalRecord::folderOf(p_data), fullPath, listedFiles());
        } else {
            openLock.release();
        }
    });
    const Locale* texts = p_data->getLocale();
    auto text = [texts](QString LocaleMessages::*member) { return texts ? texts->messages.*member : QString(); };
    QString dir = givenDir;
    QString filePath = dir + QLatin1Char('/') + name + QStringLiteral(".zkprj");
    // A project file reached through a link is the file it leads to: its
    // folder is the project's folder, whatever the link's name and folder.
    const QFileInfo given(filePath);
    if (given.isSymLink()) {
        const QString target = given.canonicalFilePath();
        if (!target.isEmpty()) {
            filePath = target;
            dir = QFileInfo(target).absolutePath();
        }
    }
    openLock.take(filePath);
    lastLoadError.clear();
    clear();
    readableAtLoad.clear();
    diskCopy.clear();
    QByteArray bytes;
    QString reason;
    FileStamp readStamp;
    if (!readRegularFile(filePath, maxFileBytes, &bytes, &reason, &readStamp))
        return refuse(filePath, reason.toHtmlEscaped());
    diskCopy.note(bytes, readStamp);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    reason = textProblem(bytes);
    if (!reason.isEmpty())
        return refuse(filePath, reason);
    const QStringList lines = fileLines(bytes);

    auto lock = lockForChange();
    storedFolder.clear();
    readFolder = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    QString continued;
    bool anyKnown = false;
    bool chipLine = false;
    bool folderLine = false;
    bool pathLine = false;
    // The "$" lines as written, for those no option takes.
    QHash<QString, QString> variableLines;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? line : line.left(eq);
        // Everything after the first "=": values and paths may hold "=".
        const QString value = eq < 0 ? line : line.mid(eq + 1);
        if (eq > 0 && key.endsWith(QLatin1Char('+'))) {
            // A further line of the previous text value.
            QString* field = continuedField(key.chopped(1));
            if (field && continued == key.chopped(1))
                field->append(QLatin1Char('\n') + value);
            else
                keptLines << line;
            continue;
        }
        continued = key;
        bool changes = true;
        if (key == QLatin1String("project_name")) {
            projectName = value;
        } else if (key == QLatin1String("project_directory")) {
            folderLine = true;
            // A relative value would be taken in the current folder.
            if (QDir::isAbsolutePath(value) && sameLocation(value, dir)) {
                workingDirectory = value;
            } else {
                workingDirectory = QFileInfo(dir).absoluteFilePath();
                storedFolder = value;
            }
            lastDir = workingDirectory;
        } else if (key == QLatin1String("backup_directory")) {
            backupDirectory = movedPath(value);
        } else if (key == QLatin1String("project_full_path")) {
            pathLine = true;
            fullPath = QDir::isAbsolutePath(value) && sameLocation(value, filePath)
                           ? value
                           : QFileInfo(filePath).absoluteFilePath();
        } else if (key == QLatin1String("subdir_file") || key == QLatin1String("subdir_top")) {
            changes = false;
            const QStringList items = listFields(value);
            SubDirectory* folder = items.size() < 2 ? nullptr : getSubDirectoryByName(items.first());
            if (!folder || (key == QLatin1String("subdir_top") && items.size() < 3)) {
                // A folder kind this installation lacks: kept for the next.
                keptLines << line;
                continue;
            }
            if (key == QLatin1String("subdir_file")) {
                if (items.size() == 3 || items.size() == 4)
                    addPathLine(folder, items.at(1), items.at(2), items.value(3));
                else
                    addPathLine(folder, items.last(), QString(), QString());
            } else {
                folder->setTopModule(listedPath(items.at(1)), items.at(2));
            }
        } else if (key == QLatin1String("library_file")) {
            changes = false;
            const QStringList items = listFields(value);
            auto* hdl = dynamic_cast<HdlSubDirectory*>(getSubDirectoryByName(QStringLiteral("hdl")));
            if (hdl && items.size() >= 2)
                if (HDLFileData* record = hdl->getFileDataByName(lastComponent(items.last())))
                    hdl->addFileDataToLibrary(record, items.first());
        } else if (key == QLatin1String("input_file") || key == QLatin1String("synthesized_file")
                   || key == QLatin1String("simulate_file")) {
            changes = false;
            const char* folder = key == QLatin1String("input_file")         ? "hdl"
                                 : key == QLatin1String("synthesized_file") ? "synth"
                                                                            : "sim";
            addFile(QLatin1String(folder), listedPath(value));
        } else if (key == QLatin1String("cells_liberty_file")) {
            cellsLibertyFiles << listedPath(value);
        } else if (key == QLatin1String("cell_file")) {
            cellsTclFile = listedPath(value);
        } else if (key == QLatin1String("chip")) {
            chipLine = true;
            setChip(value);
        } else if (key == QLatin1String("synthesis_tool")) {
            setSynthesisTool(value);
        } else if (key == QLatin1String("flow")) {
            setFlow(value);
            changes = false;
        } else if (key == QLatin1String("pvt")) {
            setPvt(value);
        } else if (key == QLatin1String("tab_file")) {
            addOpenedFile(listedPath(value));
            changes = false;
        } else if (key == QLatin1String("user_synthesis_script")) {
            userSynthesisScript = movedPath(value);
            changes = false;
        } else if (key == QLatin1String("user_synthesis_script_used")) {
            userSynthesisScriptUsed = value.toInt() != 0;
            changes = false;
        } else if (key == QLatin1String("creation_time")) {
            creationTime = value;
        } else if (key == QLatin1String("creation_date")) {
            creationDate = value;
        } else if (key == QLatin1String("last_change_date")) {
            lastChangeDate = value;
        } else if (key == QLatin1String("last_change_time")) {
            lastChangeTime = value;
        } else if (key == QLatin1String("top_changed")) {
            topChanged = value.toInt();
        } else if (key == QLatin1String("ivl_additional_file") || key == QLatin1String("simulate_file_addition")) {
            additionalIcarusFiles << listedPath(value);
        } else if (key == QLatin1String("ghdl_additional_file")) {
            additionalGhdlFiles << listedPath(value);
        } else if (key == QLatin1String("cvc_additional_file") || key == QLatin1String("cvc_file_addition")) {
            additionalCvcFiles << listedPath(value);
        } else if (key == QLatin1String("ivl_additional_options") || key == QLatin1String("additional_sim_options")) {
            additionalIcarusOptions = value;
        } else if (key == QLatin1String("ghdl_additional_options")) {
            additionalGhdlOptions = value;
        } else if (key == QLatin1String("cvc_additional_options")) {
            additionalCvcOptions = value;
        } else if (key == QLatin1String("additional_run_options")) {
            additionalRunOptions = value;
            changes = false;
        } else if (key == QLatin1String("current_constraint_file")) {
            const QString file = movedPath(value);
            changes = currentConstraintFile != file;
            currentConstraintFile = file;
        } else if (line.contains(QLatin1String("option")) && !line.contains(QLatin1Char('$'))) {
            // Older files list switched-on options as "option <sig> ..." (a
            // value may hold "="); a key line of a newer version is also
            // kept as it is.
            static const QRegularExpression older(QStringLiteral("^\\s*option\\s"));
            runOptions << line;
            keptLines << line;
            if (eq < 0 || older.match(line).hasMatch())
                olderOptionLines.insert(line);
        } else if (line.contains(QLatin1Char('$'))) {
            changes = false;
            // Only the blanks around " = " go: a value keeps its inner spaces.
            const QString reference = key.trimmed();
            if (isOptionReference(reference)) {
                variablesMap.insert(reference, movedPath(value.trimmed()));
                variableLines.insert(reference, line);
            } else {
                // A project file cannot change executables, call strings,
                // paths or scripts: such lines are kept, never applied.
                qWarning().noquote()
                    << QStringLiteral("Warning: the project file may not set %1; the line is ignored.").arg(reference);
                keptLines << line;
            }
        } else {
            keptLines << line;
            continue;
        }
        anyKnown = true;
        if (changes)
            projectChanged = true;
    }
    // The text fields that may continue on further lines, once whole.
    userSynthesisScript = inProjectFolder(userSynthesisScript);
    currentConstraintFile = inProjectFolder(currentConstraintFile);
    lock.unlock();

    if (!anyKnown)
        return refuse(filePath, text(&LocaleMessages::ProjectFileNotAProject));
    for (const auto& required : {std::make_pair(folderLine, "project_directory"),
                                 std::make_pair(pathLine, "project_full_path"), std::make_pair(chipLine, "chip")})
        if (!required.first)
            return refuse(filePath, text(&LocaleMessages::ProjectFileLineMissing1).arg(QLatin1String(required.second)));
    if (!currentCompilerData && !p_data->getCompilersData().isEmpty() && kelProjectData)
        chooseDefaultSynthesisTool();
    if (!kelProjectData || !kelProjectChip)
        return refuse(filePath, text(&LocaleMessages::CannotFindDataForChipOrKelProject));
    if (!currentCompilerData)
        return refuse(filePath, text(&LocaleMessages::ProjectFileNoSynthesisTool));
    resolveBackupFolder();
    if (flow == NONE_FLOW_TYPE)
        flow = LIB;
    if (HistoryData* history = p_data->getHistoryData())
        history->addUnit(fullPath, kelProjectChip->chip_name);
    restoreFromBackup(dir);
    readableAtLoad.clear();
    askAboutOutsideSources();
    if (!cellsTclFile.isEmpty())
        parseCellFiles();
    // Option lines of tools or options this installation lacks stay too.
    for (const QString& reference : p_data->applyProjectVariables(this))
        keptLines << variableLines.value(reference);
    for (const QString& line : keptLines) {
        if (olderOptionLines.contains(line))
            continue;
        report(Problem::Warning, text(&LocaleMessages::Warning),
               text(&LocaleMessages::ProjectFileUnknownLines12).arg(filePath.toHtmlEscaped(), line.toHtmlEscaped()),
               {texts ? texts->buttons.Ok : QStringLiteral("OK")});
        break;
    }
    watchFolder(dir);
    // The file is written again only when it would change: opening a
    // project never rewrites values nobody set, never writes fewer entries
    // than it read and never writes over a change made since the read.
    {
        auto textLock = lockForChange();
        QStringList unwritable;
        const QByteArray written = projectFileText(&unwritable).toUtf8();
        if (written == bytes) {
            textLock.unlock();
            refreshBackups(true);
            projectChanged = false;
            return 0;
        }
        // The project opens; the file stays as it was.
        if (!unwritable.isEmpty()) {
            textLock.unlock();
            reportUnwritable(unwritable);
            return 0;
        }
        if (EntryCounts::of(fileLines(written)).fewerThan(EntryCounts::of(lines))) {
            textLock.unlock();
            loadNote = QStringLiteral("Warning: opening %1 would write fewer files, tops or libraries than it "
                                      "holds; the file is left as it was.")
                           .arg(filePath);
            if (!loadNoteHeld)
                releaseLoadNote();
            refreshBackups(true);
            return 0;
        }
    }
    // A project that cannot be written (read-only media) still opens.
    if (!QFileInfo(fullPath).isWritable() || changedOnDisk())
        return 0;
    return writeProjectFile(true) ? 1 : 0;
}

void ProjectData::restoreFromBackup(const QString& dir)
{
    if (backupDirectory.isEmpty() || backupFolderRefused || !QFileInfo(backupDirectory).isDir())
        return;
    const Locale* texts = p_data->getLocale();
    const AtomicFileWriter::Options copyOptions = AtomicFileWriter::ReplaceEntry;
    // Only names the backup folder holds can come back: one listing, made
    // when a listed file is first found unreadable, spares a look at every
    // listed file.
    QSet<QString> copies;
    bool listed = false;
    for (SubDirectory* folder : subDirectories) {
        const QStringList entries = folder->_files;
        for (const QString& entry : entries) {
            if (readableAtLoad.contains(entry))
                continue;
            if (!listed) {
                const QStringList held = QDir(backupDirectory).entryList(QDir::Files | QDir::Hidden | QDir::System);
                copies = QSet<QString>(held.cbegin(), held.cend());
                listed = true;
            }
            const QString name = lastComponent(entry);
            if (!copies.contains(name) || isFileAccessible(entry) == 0)
                continue;
            const QString copy = backupDirectory + QLatin1Char('/') + name;
            // Backup copies are files of their own: a link there leads to
            // a file of somewhere else.
            if (isFileAccessible(copy) != 0 || QFileInfo(copy).isSymLink())
                continue;
            // Restored where it was when that is inside the project folder,
            // else into the folder the project file was read from: a project
            // file never makes the program write elsewhere.
            QString target = dir + QLatin1Char('/') + name;
            if (QFileInfo(QFileInfo(entry).absolutePath()).isDir() && pathIsStrictlyInside(entry, dir))
                target = entry;
            bool usable = false;
            if (QFileInfo::exists(target)) {
                const int answer = report(
                    Problem::Question, texts ? texts->messages.Question : QStringLiteral("Question"),
                    (texts ? texts->messages.Question_File1WasFoundInProjectDirAndBackupDir : QStringLiteral("%1"))
                        .arg(name),
                    {texts ? texts->buttons.UseFromProjectDir : QString(),
                     texts ? texts->buttons.UseFromBackupDir : QString()});
                // A failed copy keeps the project file.
                usable = answer == 0 || AtomicFileWriter::copy(copy, target, copyOptions);
            } else {
                usable = AtomicFileWriter::copy(copy, target, copyOptions);
            }
            if (!usable)
                continue;
            {
                auto lock = lockForChange();
                folder->removeFile(entry);
            }
            addFile(folder->data()->name, target);
        }
    }
    if (!cellsTclFile.isEmpty() && !QFileInfo::exists(cellsTclFile)) {
        const QString name = lastComponent(cellsTclFile);
        const QFileInfo copy(backupDirectory + QLatin1Char('/') + name);
        if (!name.isEmpty() && copy.isFile() && !copy.isSymLink()) {
            AtomicFileWriter::copy(backupDirectory + QLatin1Char('/') + name, dir + QLatin1Char('/') + name,
                                   copyOptions);
            cellsTclFile = dir + QLatin1Char('/') + name;
        }
    }
}
