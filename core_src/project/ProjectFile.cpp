// Reading and writing the project file, with the backup copies.
#include "project/ProjectData.h"

#include "celllib/LibCell.h"
#include "config/ChipPvt.h"
#include "config/ExternalToolData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "config/ToolOption.h"
#include "foundation/utils.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "locale/Locale.h"
#include "programdata/HistoryData.h"
#include "programdata/ProgramData.h"
#include "foundation/ProblemReporter.h"
#include "sources/HdlLibrary.h"
#include "sources/HdlSubDirectory.h"
#include "sources/SubDirectoryData.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <mutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

namespace {

QString lastComponent(const QString& path)
{
    return path.split(QRegularExpression(QStringLiteral("[\\\\/]"))).last();
}

// The parts of a braced list value: braces removed, split at commas.
QStringList listParts(QString value)
{
    value.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    QStringList parts = value.split(QRegularExpression(QStringLiteral(",\\s*")), Qt::SkipEmptyParts);
    for (QString& part : parts)
        part = part.simplified();
    parts.removeAll(QString());
    return parts;
}

bool sameLocation(const QString& a, const QString& b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// Copies `source` to `target` (created or truncated) with the source's
// permissions. Unlike QFile::copy no temporary file of its own and no sync
// to disk per file: thousands of backup copies took seconds that way.
bool copyFileContents(const QString& source, const QString& target)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    char buffer[64 * 1024];
    bool copied = true;
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0 || out.write(buffer, got) != got) {
            copied = false;
            break;
        }
    }
    out.close();
    if (!copied || out.error() != QFileDevice::NoError) {
        out.remove();
        return false;
    }
    out.setPermissions(in.permissions());
    return true;
}

// A variable line holds one line: line breaks would start new keys.
QString oneLine(QString value)
{
    return value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void optionLines(QStringList& lines, const QString& prefix, const QList<ToolOption*>& options)
{
    for (const ToolOption* option : options) {
        const QString ref = prefix.arg(option->signature);
        // Also written when it differs from the option as configured, which
        // is what the option holds again before the project's lines apply.
        const ToolOption* loaded = option->defaultBackup;
        if (option->state != option->default_state || (loaded && option->state != loaded->state))
            lines << QStringLiteral("%1.state = %2").arg(ref, oneLine(option->state));
        if (option->value != option->default_value || (loaded && option->value != loaded->value))
            lines << QStringLiteral("%1.value = %2").arg(ref, oneLine(option->value));
    }
}

// The only "$" references a project file may set: option values and states.
bool isOptionReference(const QString& reference)
{
    static const QRegularExpression shape(QStringLiteral("\\.(general_)?option\\([^()]*\\)\\.(value|state)$"));
    return shape.match(reference).hasMatch();
}

} // namespace

QString ProjectData::projectFileText()
{
    QStringList lines;
    // A value with line breaks: "key=<first line>", then "key+=<line>" for
    // each further line.
    auto scalar = [&lines](const char* key, const QString& value) {
        if (value.isEmpty())
            return;
        const QStringList parts = value.split(QLatin1Char('\n'));
        lines << QStringLiteral("%1=%2").arg(QLatin1String(key), parts.first());
        for (int i = 1; i < parts.size(); ++i)
            lines << QStringLiteral("%1+=%2").arg(QLatin1String(key), parts.at(i));
    };
    auto each = [&lines](const char* key, const QStringList& values) {
        for (const QString& value : values)
            lines << QStringLiteral("%1=%2").arg(QLatin1String(key), value);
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
    each("ivl_additional_file", additionalIcarusFiles);
    each("ghdl_additional_file", additionalGhdlFiles);
    each("cvc_additional_file", additionalCvcFiles);
    each("cells_liberty_file", cellsLibertyFiles);
    scalar("cell_file", cellsTclFile);
    for (SubDirectory* dir : subDirectories) {
        const QString name = dir->data()->name;
        if (dynamic_cast<HdlSubDirectory*>(dir)) {
            for (HDLFileData* record : dir->_filesDatas) {
                if (record->library)
                    lines << QStringLiteral("subdir_file={%1, %2, %3, %4}")
                                 .arg(name, record->absoluteFilePath, record->library->name,
                                      record->active ? QStringLiteral("active") : QStringLiteral("inactive"));
                else
                    lines << QStringLiteral("subdir_file={%1, %2}").arg(name, record->absoluteFilePath);
            }
        } else {
            for (const QString& file : dir->_files)
                lines << QStringLiteral("subdir_file={%1, %2}").arg(name, file);
        }
        if (dir->data()->top_enabled && dir->topModule()) {
            const QString filePart = dir->topFile() ? QStringLiteral(", ") + dir->topFile()->absoluteFilePath : QString();
            lines << QStringLiteral("subdir_top={%1%2, %3}").arg(name, filePart, dir->topModule()->name);
        }
    }
    const QString flowText = flow == NONE_FLOW_TYPE ? QString() : FlowToString(flow);
    scalar("synthesis_tool", synthesisTool);
    scalar("flow", flowText);
    each("tab_file", openedFiles);
    lines << QStringLiteral("top_changed=%1").arg(topChanged);
    lines << QStringLiteral("chip=%1").arg(kelProjectChip ? kelProjectChip->chip_name : QString());
    scalar("synthesis_tool", synthesisTool);
    scalar("flow", flowText);
    if (pvt)
        lines << QStringLiteral("pvt=%1").arg(pvt->name);
    scalar("additional_run_options", additionalRunOptions);
    scalar("user_synthesis_script", userSynthesisScript);
    scalar("current_constraint_file", currentConstraintFile);
    lines << QStringLiteral("user_synthesis_script_used=%1").arg(userSynthesisScriptUsed ? 1 : 0);
    if (kelProjectData)
        optionLines(lines, QStringLiteral("$project.kel_project.option(%1)"), kelProjectData->core_options);
    if (kelProjectChip)
        optionLines(lines, QStringLiteral("$project.chip.option(%1)"), kelProjectChip->chip_options);
    optionLines(lines, QStringLiteral("$config.general_option(%1)"), p_data->getGeneralOptions());
    for (const ExternalToolData* tool : p_data->__getToolsData())
        optionLines(lines, QStringLiteral("$tool(%1).option(%2)").arg(tool->name, QStringLiteral("%1")),
                    tool->options);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool ProjectData::save()
{
    const Locale* texts = p_data->getLocale();
    QDir folder(workingDirectory);
    if (workingDirectory.isEmpty() || !folder.exists()) {
        if (workingDirectory.isEmpty() || !QDir().mkpath(workingDirectory)) {
            critical((texts ? texts->messages.DirectoryCannotBeCreated1 : QStringLiteral("%1")).arg(workingDirectory));
            return true;
        }
        watchFolder(workingDirectory);
    }
    const QString previousDate = lastChangeDate;
    const QString previousTime = lastChangeTime;
    lastChangeDate = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    lastChangeTime = QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat);
    QSaveFile file(fullPath);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (written) {
        std::unique_lock<std::recursive_mutex> lock(mutex);
        file.write(projectFileText().toUtf8());
        written = file.commit();
    }
    if (!written) {
        lastChangeDate = previousDate;
        lastChangeTime = previousTime;
        critical((texts ? texts->messages.FileCannotBeCreated1 : QStringLiteral("%1")).arg(fullPath));
        return true;
    }
    refreshBackups();
    projectChanged = false;
    return false;
}

void ProjectData::refreshBackups()
{
    if (backupDirectory.isEmpty())
        return;
    QDir().mkdir(backupDirectory);
    QStringList sources;
    {
        std::unique_lock<std::recursive_mutex> lock(mutex);
        for (SubDirectory* dir : subDirectories)
            sources << dir->_files;
    }
    if (!cellsTclFile.isEmpty())
        sources << cellsTclFile;
    QStringList taken;
    for (const QString& source : sources) {
        const QString name = lastComponent(source);
        // Of two files with one name, the first keeps the backup slot.
        if (name.isEmpty() || taken.contains(name))
            continue;
        taken << name;
        const QFileInfo from(source);
        if (!from.isFile())
            continue;
        const QString target = backupDirectory + QLatin1Char('/') + name;
        const QFileInfo to(target);
        if (to.exists() && to.size() == from.size() && to.lastModified() >= from.lastModified())
            continue;
        // Refreshed through a temporary copy, so a failed copy keeps the old one.
        const QString temporary = target + QStringLiteral(".part");
        QFile::remove(temporary);
        if (!copyFileContents(source, temporary))
            continue;
        QFile::remove(target);
        QFile::rename(temporary, target);
    }
}

int ProjectData::load(const QString& path)
{
    QStringList parts = path.split(QLatin1Char('/'));
    const QString name = parts.takeLast().remove(QStringLiteral(".zkprj"));
    return load(parts.join(QLatin1Char('/')), name);
}

void ProjectData::dropUnsafeVariables()
{
    for (auto it = variablesMap.begin(); it != variablesMap.end();) {
        if (isOptionReference(it.key())) {
            ++it;
            continue;
        }
        qWarning().noquote() << QStringLiteral("Warning: the project file may not set %1; the line is ignored.")
                                    .arg(it.key());
        it = variablesMap.erase(it);
    }
}

bool ProjectData::addPathLine(SubDirectory* folder, const QString& path, const QString& library,
                              const QString& activeWord)
{
    if (!folder)
        return false;
    QString rebased = path;
    if (!storedFolder.isEmpty() && rebased.startsWith(storedFolder))
        rebased.replace(storedFolder, workingDirectory);
    if (folder->_files.contains(rebased))
        return true;
    if (folder->addFile(rebased) != 0) {
        if (!folder->lastError().isEmpty())
            critical(folder->lastError());
        folder->addFile(new HDLFileData(rebased));
        return true;
    }
    auto* hdl = dynamic_cast<HdlSubDirectory*>(folder);
    if (hdl && !library.isEmpty()) {
        HDLFileData* record = folder->getFileDataByPath(rebased);
        hdl->addFileDataToLibrary(record, library);
        if (!activeWord.isEmpty())
            record->setActive(activeWord != QLatin1String("inactive"));
    }
    return true;
}

int ProjectData::load(const QString& dir, const QString& name)
{
    const Locale* texts = p_data->getLocale();
    const QString filePath = dir + QLatin1Char('/') + name + QStringLiteral(".zkprj");
    QFile file(filePath);
    clear();
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        critical((texts ? texts->messages.CannotOpenFile1 : QStringLiteral("%1")).arg(filePath));
        return 1;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    file.close();
    std::unique_lock<std::recursive_mutex> lock(mutex);
    storedFolder.clear();
    // The text fields whose values may continue on "key+=" lines.
    const auto textField = [this](const QString& key) -> QString* {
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
    };
    QString continued;
    bool anyKnown = false;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? line : line.left(eq);
        // Everything after the first "=": values and paths may hold "=".
        const QString value = eq < 0 ? line : line.mid(eq + 1);
        if (eq > 0 && key.endsWith(QLatin1Char('+'))) {
            // A further line of the previous text value; stray ones are ignored.
            QString* field = textField(key.chopped(1));
            if (field && continued == key.chopped(1))
                field->append(QLatin1Char('\n') + value);
            continue;
        }
        continued = key;
        bool changes = true;
        if (key == QLatin1String("project_name")) {
            projectName = value;
        } else if (key == QLatin1String("project_directory")) {
            if (sameLocation(value, dir)) {
                workingDirectory = value;
            } else {
                workingDirectory = QFileInfo(dir).absoluteFilePath();
                storedFolder = value;
            }
            lastDir = workingDirectory;
        } else if (key == QLatin1String("backup_directory")) {
            QString folder = value;
            if (!storedFolder.isEmpty())
                folder.replace(storedFolder, workingDirectory);
            backupDirectory = folder;
        } else if (key == QLatin1String("project_full_path")) {
            fullPath = sameLocation(value, filePath) ? value : QFileInfo(filePath).absoluteFilePath();
        } else if (key == QLatin1String("subdir_file") || key == QLatin1String("subdir_top")) {
            changes = false;
            const QStringList items = listParts(value);
            if (items.size() < 2)
                continue;
            SubDirectory* folder = getSubDirectoryByName(items.first());
            if (!folder)
                continue;
            if (key == QLatin1String("subdir_file")) {
                if (items.size() == 3 || items.size() == 4)
                    addPathLine(folder, items.at(1), items.at(2), items.value(3));
                else
                    addPathLine(folder, items.last(), QString(), QString());
            } else if (items.size() >= 3) {
                QString top = items.at(1);
                if (!storedFolder.isEmpty() && top.startsWith(storedFolder))
                    top.replace(storedFolder, workingDirectory);
                folder->setTopModule(top, items.at(2));
            }
        } else if (key == QLatin1String("library_file")) {
            changes = false;
            const QStringList items = listParts(value);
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
            addFile(QLatin1String(folder), value);
        } else if (key == QLatin1String("cells_liberty_file")) {
            cellsLibertyFiles << value;
        } else if (key == QLatin1String("cell_file")) {
            cellsTclFile = value;
        } else if (key == QLatin1String("chip")) {
            setChip(value);
        } else if (key == QLatin1String("synthesis_tool")) {
            setSynthesisTool(value);
        } else if (key == QLatin1String("flow")) {
            setFlow(value);
            changes = false;
        } else if (key == QLatin1String("pvt")) {
            setPvt(value);
        } else if (key == QLatin1String("tab_file")) {
            addOpenedFile(value);
            changes = false;
        } else if (key == QLatin1String("user_synthesis_script")) {
            userSynthesisScript = value;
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
            additionalIcarusFiles << value;
        } else if (key == QLatin1String("ghdl_additional_file")) {
            additionalGhdlFiles << value;
        } else if (key == QLatin1String("cvc_additional_file") || key == QLatin1String("cvc_file_addition")) {
            additionalCvcFiles << value;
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
            // A moved project's constraint file moves with it.
            QString file = value;
            if (!storedFolder.isEmpty() && file.startsWith(storedFolder))
                file.replace(0, storedFolder.size(), workingDirectory);
            changes = currentConstraintFile != file;
            currentConstraintFile = file;
        } else if (line.contains(QLatin1String("option")) && !line.contains(QLatin1Char('$'))) {
            runOptions << line;
        } else if (line.contains(QLatin1Char('$'))) {
            changes = false;
            // Only the blanks around " = " go: a value keeps its inner spaces.
            variablesMap.insert(key.trimmed(), value.trimmed());
        } else {
            continue;
        }
        anyKnown = true;
        if (changes)
            projectChanged = true;
    }
    lock.unlock();

    // A file without a single known line is not a project file: it is
    // reported and left untouched, never overwritten by an empty project.
    if (!anyKnown || workingDirectory.isEmpty() || fullPath.isEmpty()) {
        critical(texts ? texts->messages.ErrorWhileLoadingProject : QString());
        clear();
        return 1;
    }
    if (!currentCompilerData && !p_data->getCompilersData().isEmpty() && kelProjectData)
        chooseDefaultSynthesisTool();
    if (!currentCompilerData) {
        clear();
        return 1;
    }
    if (backupDirectory.isEmpty())
        backupDirectory = workingDirectory + QStringLiteral("/Backup");
    if (!kelProjectData || !kelProjectChip) {
        critical(texts ? texts->messages.CannotFindDataForChipOrKelProject : QString());
        clear();
        return 1;
    }
    if (flow == NONE_FLOW_TYPE)
        flow = LIB;
    if (HistoryData* history = p_data->getHistoryData())
        history->addUnit(fullPath, kelProjectChip->chip_name);
    restoreFromBackup(dir);
    if (!cellsTclFile.isEmpty())
        parseCellFiles();
    dropUnsafeVariables();
    p_data->applyProjectVariables();
    watchFolder(dir);
    if (!projectChanged)
        return 0;
    // A project that cannot be written (read-only media) still opens.
    if (!QFileInfo(fullPath).isWritable())
        return 0;
    return save() ? 1 : 0;
}

void ProjectData::restoreFromBackup(const QString& dir)
{
    if (backupDirectory.isEmpty() || !QFileInfo(backupDirectory).isDir())
        return;
    const Locale* texts = p_data->getLocale();
    for (SubDirectory* folder : subDirectories) {
        const QStringList entries = folder->_files;
        for (const QString& entry : entries) {
            if (isFileAccessible(entry) == 0)
                continue;
            const QString name = lastComponent(entry);
            const QString copy = backupDirectory + QLatin1Char('/') + name;
            if (name.isEmpty() || isFileAccessible(copy) != 0)
                continue;
            // Restored where it was when its folder still exists, else into
            // the folder the project file was read from.
            QString target = entry;
            if (!QFileInfo(QFileInfo(entry).absolutePath()).isDir())
                target = dir + QLatin1Char('/') + name;
            bool usable = false;
            if (QFileInfo::exists(target)) {
                const int answer = report(
                    Problem::Question, texts ? texts->messages.Question : QStringLiteral("Question"),
                    (texts ? texts->messages.Question_File1WasFoundInProjectDirAndBackupDir : QStringLiteral("%1"))
                        .arg(name),
                    {texts ? texts->buttons.UseFromProjectDir : QString(),
                     texts ? texts->buttons.UseFromBackupDir : QString()});
                if (answer == 0) {
                    usable = true;
                } else {
                    // Copied aside first: a failed copy keeps the project file.
                    const QString temporary = target + QStringLiteral(".restore");
                    QFile::remove(temporary);
                    if (QFile::copy(copy, temporary)) {
                        QFile::remove(target);
                        usable = QFile::rename(temporary, target);
                    }
                }
            } else {
                usable = QFile::copy(copy, target);
            }
            if (!usable)
                continue;
            {
                std::unique_lock<std::recursive_mutex> lock(mutex);
                folder->removeFile(entry);
            }
            addFile(folder->data()->name, target);
        }
    }
    if (!cellsTclFile.isEmpty() && !QFileInfo::exists(cellsTclFile)) {
        const QString name = lastComponent(cellsTclFile);
        if (QDir(backupDirectory).entryList(QDir::Files).contains(name)) {
            QFile::copy(backupDirectory + QLatin1Char('/') + name, dir + QLatin1Char('/') + name);
            cellsTclFile = dir + QLatin1Char('/') + name;
        }
    }
}
