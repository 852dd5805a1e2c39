#include "project/ProjectRemoval.h"

#include "filesafety/OwnedRemoval.h"
#include "foundation/MadeFiles.h"
#include "foundation/RegularFile.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "project/ProjectData.h"
#include "project/ProjectOpenLock.h"
#include "project/ProjectRemovalRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <limits>

#include <sys/stat.h>

namespace {

std::string bytesOf(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString textOf(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// The paths a project file lists, moved with the project and a relative one
// taken in its folder, as its loader takes them.
struct Listing {
    QString name;
    QStringList files;    // every listed file
    QStringList backedUp; // those its saves copy into the backup folder
    QStringList sources;  // those the user wrote: HDL, constraint and test bench files
    QString backupDirectory;
};

bool readListing(const QString& file, const Locale* texts, Listing* out, QString* reason)
{
    QByteArray bytes;
    if (!readRegularFile(file, ProjectData::maxFileBytes, &bytes, reason))
        return false;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString folder = QFileInfo(file).absolutePath();
    const QStringList lines = ProjectData::fileLines(bytes);
    QString stored;
    bool project = false;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("project_directory="))) {
            const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1);
            stored = QDir::isAbsolutePath(value) && sameLocation(value, folder) ? QString() : value;
            project = true;
            break;
        }
    }
    if (!project) {
        *reason = texts ? texts->messages.ProjectFileNotAProject : QStringLiteral("This is not a project file.");
        return false;
    }
    out->name = QFileInfo(file).completeBaseName();
    const auto moved = [&stored, &folder](const QString& path) {
        const QString inFolder = ProjectData::movedPath(path, stored, folder);
        return QDir::isAbsolutePath(inFolder) ? inFolder : QDir::cleanPath(folder + QLatin1Char('/') + inFolder);
    };
    static const QSet<QString> fileKeys{
        QStringLiteral("input_file"),          QStringLiteral("synthesized_file"),
        QStringLiteral("simulate_file"),       QStringLiteral("cells_liberty_file"),
        QStringLiteral("user_synthesis_script"), QStringLiteral("current_constraint_file"),
        QStringLiteral("ivl_additional_file"), QStringLiteral("simulate_file_addition"),
        QStringLiteral("ghdl_additional_file"), QStringLiteral("cvc_additional_file"),
        QStringLiteral("cvc_file_addition")};
    static const QSet<QString> backedUpKeys{QStringLiteral("input_file"), QStringLiteral("synthesized_file"),
                                            QStringLiteral("simulate_file")};
    // Not sources: netlists, cell libraries and synthesis scripts.
    static const QSet<QString> otherKeys{QStringLiteral("synthesized_file"), QStringLiteral("cells_liberty_file"),
                                         QStringLiteral("cell_file"), QStringLiteral("user_synthesis_script")};
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        QString path;
        bool backedUp = false;
        bool source = !otherKeys.contains(key);
        if (key == QLatin1String("project_name")) {
            out->name = value;
        } else if (key == QLatin1String("backup_directory")) {
            out->backupDirectory = moved(value);
        } else if (key == QLatin1String("subdir_file") || key == QLatin1String("subdir_top")) {
            const QStringList items = ProjectData::listFields(value);
            if (key == QLatin1String("subdir_top"))
                path = items.size() >= 3 ? items.at(1) : QString();
            else if (items.size() >= 2)
                path = items.size() == 3 || items.size() == 4 ? items.at(1) : items.last();
            backedUp = key == QLatin1String("subdir_file");
            source = items.value(0) != QLatin1String("synth");
        } else if (key == QLatin1String("library_file")) {
            path = ProjectData::listFields(value).value(1);
        } else if (key == QLatin1String("cell_file")) {
            path = value;
            backedUp = true;
        } else if (fileKeys.contains(key)) {
            path = value;
            backedUp = backedUpKeys.contains(key);
        }
        if (path.isEmpty())
            continue;
        path = moved(path);
        out->files << path;
        if (backedUp)
            out->backedUp << path;
        if (source)
            out->sources << path;
    }
    if (out->backupDirectory.isEmpty())
        out->backupDirectory = folder + QStringLiteral("/Backup");
    out->backupDirectory = QDir::cleanPath(QDir(folder).absoluteFilePath(out->backupDirectory));
    return true;
}

// Where `path` lies inside `root` (a canonical folder), found through its
// folder's real path (the entry itself taken as it is); false when it lies
// elsewhere or its folder is not there.
bool insideRoot(const QString& root, const QString& path, std::string* relative)
{
    const QFileInfo info(QDir::cleanPath(path));
    if (!info.isAbsolute() || info.fileName().isEmpty())
        return false;
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    if (folder == root) {
        *relative = bytesOf(info.fileName());
        return true;
    }
    std::string inner;
    if (!MadeFiles::relativeTo(root, folder, &inner))
        return false;
    *relative = inner + '/' + bytesOf(info.fileName());
    return true;
}

// What a project (its file's real path) claims in `root`.
struct Claims {
    std::set<std::string> named;
    std::set<std::string> sources; // of `named`, the user's sources
    MadeFiles::Entries made;
    // Its backup copies by name: kept for another project, never taken.
    std::set<std::string> backups;
};

bool claimsOf(const QString& projectFile, const QString& root, const Locale* texts, Claims* claims, QString* reason)
{
    Listing listing;
    if (!readListing(projectFile, texts, &listing, reason))
        return false;
    const QFileInfo file(projectFile);
    const QString folder = file.absolutePath();
    const auto claim = [&root, claims](const QString& path) {
        std::string relative;
        if (insideRoot(root, path, &relative))
            claims->named.insert(relative);
    };
    claim(projectFile);
    if (!listing.name.contains(QLatin1Char('/')))
        claim(folder + QLatin1Char('/') + listing.name + QStringLiteral(".log"));
    for (const QString& path : listing.files)
        claim(path);
    for (const QString& path : listing.sources) {
        std::string relative;
        if (insideRoot(root, path, &relative))
            claims->sources.insert(relative);
    }
    if (pathIsStrictlyInside(listing.backupDirectory, folder))
        for (const QString& path : listing.backedUp) {
            std::string relative;
            if (insideRoot(root, listing.backupDirectory + QLatin1Char('/') + QFileInfo(path).fileName(), &relative))
                claims->backups.insert(relative);
        }
    // Backup copies, tool outputs and the folders made for them count by
    // the record alone: a name proves nothing (a backup folder set to a
    // folder of the user's holds the user's files of those names). A record
    // that is not the user's claims nothing, and is not claimed either.
    MadeFiles record = MadeFiles::ofProject(projectFile);
    if (record.load()) {
        claim(record.recordPath());
        std::string prefix;
        std::string above;
        if (folder == root || MadeFiles::relativeTo(root, folder, &prefix)) {
            if (!prefix.empty())
                prefix += '/';
            for (const auto& entry : record.entriesBelow())
                claims->made.emplace(prefix + entry.first, entry.second);
        } else if (MadeFiles::relativeTo(folder, root, &above)) {
            // A project of a folder above: what it made below the root.
            above += '/';
            for (const auto& entry : record.entriesBelow())
                if (entry.first.compare(0, above.size(), above) == 0)
                    claims->made.emplace(entry.first.substr(above.size()), entry.second);
        }
    }
    return true;
}

// Not there at all (a project gone, or on a drive not connected): it
// lists nothing that can be read now.
bool notThere(const QString& path)
{
    struct stat status;
    return ::stat(bytesOf(path).c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// Of a project file that is not there: gone for good, not merely out of
// reach. A file stands on its way, or its folder is there and holds other
// entries (the mount point of a drive that is not connected is an empty
// folder, or not there).
bool goneForGood(const QString& path)
{
    struct stat status;
    if (::stat(bytesOf(path).c_str(), &status) != 0 && errno == ENOTDIR)
        return true;
    const QString folder = QFileInfo(path).path();
    if (::stat(bytesOf(folder).c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    return !QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The tree whose project files a removal of `root` reads: the one under the
// folder above it (the projects beside it), but the root's own where that
// folder is "/" or holds the home folder.
QString treeOf(const QString& root)
{
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    const QString above = QFileInfo(root).path();
    if (root == QLatin1String("/") || root == home || above == QLatin1String("/"))
        return root;
    if (!home.isEmpty() && above != home && home.startsWith(above + QLatin1Char('/')))
        return root;
    return above;
}

// Whether a relative path passes through a hidden folder.
bool hiddenOnTheWay(const std::string& relative)
{
    return relative.compare(0, 1, ".") == 0 || relative.find("/.") != std::string::npos;
}

// The folders above `root` up to the home folder, or up to "/" for a root
// outside it.
QStringList foldersAbove(const QString& root)
{
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    QStringList above;
    for (QString folder = root; folder != QLatin1String("/") && folder != home;) {
        folder = QFileInfo(folder).path();
        above << folder;
    }
    return above;
}

QStringList projectFilesIn(const QString& folder)
{
    QStringList files;
    for (const QString& name :
         QDir(folder).entryList({QStringLiteral("*.zkprj")}, QDir::Files | QDir::Hidden | QDir::System))
        files << folder + QLatin1Char('/') + name;
    return files;
}

} // namespace

ProjectRemoval::ProjectRemoval(const QStringList& foldersThatStay, const Locale* texts,
                               const QStringList& otherProjects, const QString& recordsFolder)
    : staying(foldersThatStay)
    , texts(texts)
    , others(otherProjects)
    , records(recordsFolder)
{
}

bool ProjectRemoval::openElsewhere(const QString& file, Result* result) const
{
    switch (ProjectOpenLock::stateOf(file)) {
    case ProjectOpenLock::OpenElsewhere:
        result->outcome = OpenElsewhere;
        result->reason = texts ? texts->messages.ProjectOpenInAnotherTerrant
                               : QStringLiteral("The project is open in another running Terrant.");
        return true;
    case ProjectOpenLock::Unknown:
        // Not known to be closed: taken as open.
        result->outcome = MayBeOpenElsewhere;
        result->reason = texts ? texts->messages.ProjectMayBeOpenInAnotherTerrant
                               : QStringLiteral("Whether another running Terrant has the project open cannot be told: "
                                                "the file system refuses locks.");
        return true;
    case ProjectOpenLock::NotOpen:
    case ProjectOpenLock::NoFile:
        break;
    }
    return false;
}

bool ProjectRemoval::mayGo(const QString& folder) const
{
    QStringList stay = staying;
    stay << QDir::rootPath() << QDir::homePath();
    for (QStandardPaths::StandardLocation location :
         {QStandardPaths::HomeLocation, QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
          QStandardPaths::DownloadLocation, QStandardPaths::MusicLocation, QStandardPaths::MoviesLocation,
          QStandardPaths::PicturesLocation})
        stay << QStandardPaths::standardLocations(location);
    for (const QString& path : stay) {
        const QString real = QFileInfo(path).canonicalFilePath();
        if (real == folder || QDir::cleanPath(path) == folder)
            return false;
    }
    return true;
}

namespace {

// The shown form of what a walk removed and kept.
void takeLists(const filesafety::RemovalResult& removal, ProjectRemoval::Result* result)
{
    for (const std::string& path : removal.removed)
        result->removed << textOf(path);
    for (const std::string& path : removal.kept)
        result->kept << textOf(path);
    for (const std::string& path : removal.leftAside)
        result->leftAside << textOf(path);
}

// The failures of a walk as lines of a reason; false when there were none.
bool failures(const filesafety::RemovalResult& removal, const QString& root, QString* reason)
{
    if (removal.failed.empty())
        return false;
    QStringList lines;
    for (const auto& failure : removal.failed)
        lines << QStringLiteral("%1: %2").arg(failure.first.empty() ? root : root + QLatin1Char('/')
                                                                           + textOf(failure.first),
                                              systemErrorText(failure.second));
    *reason = lines.join(QLatin1Char('\n'));
    return true;
}

// A plan from its dry run: what goes and stays, as seen; the user's sources
// among what goes.
void takePlan(const filesafety::RemovalResult& removal, const std::string& last,
              const std::set<std::string>& sources, const QString& root, ProjectRemoval::Result* result)
{
    takeLists(removal, result);
    if (failures(removal, root, &result->reason))
        return;
    for (std::size_t i = 0; i < removal.removed.size(); ++i) {
        std::string path = removal.removed[i];
        if (!path.empty() && path.back() == '/')
            path.pop_back();
        result->planned[path] = removal.removedIdentities[i];
        if (sources.count(path))
            result->sources << textOf(path);
    }
    result->plannedLast = last;
    result->folderIdentity = removal.folder;
    result->outcome = removal.folderRemoved ? ProjectRemoval::FolderRemoved : ProjectRemoval::FolderKept;
}

} // namespace

ProjectRemoval::Result ProjectRemoval::plan(const QString& projectFile) const
{
    Result result;
    result.projectFile = projectFile;
    QStringList parts = projectFile.split(QLatin1Char('/'));
    parts.removeLast();
    result.folder = parts.join(QLatin1Char('/'));
    if (result.folder.isEmpty() || QFileInfo(result.folder).isRelative()) {
        result.reason = systemErrorText(ENOENT);
        return result;
    }
    struct stat status;
    if (::lstat(bytesOf(result.folder).c_str(), &status) != 0) {
        if (errno != ENOENT) {
            result.reason = systemErrorText(errno);
            return result;
        }
        // Gone for sure only where the folder above it is there: a drive
        // that is not mounted takes the folders on the way with it.
        const QString above = QFileInfo(result.folder).path();
        const int error = ::stat(bytesOf(above).c_str(), &status) != 0 ? errno
                          : S_ISDIR(status.st_mode)                       ? 0
                                                                          : ENOTDIR;
        result.outcome = error == 0 ? FolderNotFound : FolderUnreachable;
        if (error)
            result.reason = QStringLiteral("%1: %2").arg(above, systemErrorText(error));
        return result;
    }
    // What a removal stopped midway left aside goes back first (the project
    // file may be among it).
    const QString realFolder = QFileInfo(result.folder).canonicalFilePath();
    if (!realFolder.isEmpty())
        filesafety::putBackAside(bytesOf(realFolder));
    if (::lstat(bytesOf(projectFile).c_str(), &status) != 0) {
        if (errno == ENOENT)
            result.outcome = FileNotFound;
        else
            result.reason = systemErrorText(errno);
        return result;
    }
    // A project file reached through a link is the file it leads to, as
    // its opening takes it.
    const QString file = QFileInfo(projectFile).canonicalFilePath();
    if (file.isEmpty()) {
        result.outcome = FileNotFound;
        return result;
    }
    const QString root = QFileInfo(file).absolutePath();
    result.folder = root;
    if (openElsewhere(file, &result))
        return result;
    // The folder as its real path was found: the walk must open that one.
    filesafety::EntryIdentity rootSeen;
    if (!filesafety::identityAt(bytesOf(root), &rootSeen)) {
        result.reason = systemErrorText(errno);
        return result;
    }

    Claims ours;
    if (!claimsOf(file, root, texts, &ours, &result.reason))
        return result;
    filesafety::OwnedEntries owned;
    owned.named = ours.named;
    owned.made = ours.made;
    owned.last = bytesOf(QFileInfo(file).fileName());
    // What other project files list or record stays: those of every folder
    // the walk enters.
    QSet<QString> folders{root};
    const auto foldersOf = [&folders, &root](const std::string& path, bool isFolder) {
        for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
            folders.insert(root + QLatin1Char('/') + textOf(path.substr(0, slash)));
        if (isFolder)
            folders.insert(root + QLatin1Char('/') + textOf(path));
    };
    for (const std::string& path : owned.named)
        foldersOf(path, false);
    for (const auto& made : owned.made)
        foldersOf(made.first, made.second.folder);
    QSet<QString> read{file};
    const auto keepTheirs = [&](const QString& other, QString* why) {
        const QString real = QFileInfo(other).canonicalFilePath();
        const QString name = real.isEmpty() ? other : real;
        if (read.contains(name))
            return true;
        read.insert(name);
        Claims theirs;
        if (!claimsOf(name, root, texts, &theirs, why))
            return false;
        owned.kept.insert(theirs.named.begin(), theirs.named.end());
        owned.kept.insert(theirs.backups.begin(), theirs.backups.end());
        for (const auto& entry : theirs.made)
            owned.kept.insert(entry.first);
        return true;
    };
    // One of the folders walked that cannot be read stops the removal.
    for (const QString& folder : folders) {
        for (const QString& other : projectFilesIn(folder)) {
            QString why;
            if (!keepTheirs(other, &why)) {
                result.reason = QStringLiteral("%1: %2").arg(other, why);
                return result;
            }
        }
    }
    // Those further on may list a file here too: the project files below
    // the folder and beside it (the tree under the folder above, one walk
    // each, the root's own not walked twice), of the folders above that and
    // of the history. One that cannot be read is told and passed over.
    QStringList further;
    const auto walk = [&](const QString& top, const std::string& notInto) {
        std::vector<std::pair<std::string, int>> notEntered;
        for (const auto& found : filesafety::listEntries(bytesOf(top), true, std::numeric_limits<std::size_t>::max(),
                                                         ".zkprj", &notEntered, notInto)) {
            // A link there leads elsewhere: not read.
            const QString path = top + QLatin1Char('/') + textOf(found.first);
            if (!found.second.folder && !QFileInfo(path).isSymLink())
                further << path;
        }
        // A folder not looked into may hold a project that lists a file
        // here; beside the project, a program's hidden folders (caches,
        // containers) are not told.
        for (const auto& folder : notEntered)
            if (folder.second != ENOENT && (top == root || !hiddenOnTheWay(folder.first)))
                result.notes << QStringLiteral("%1: %2").arg(top + QLatin1Char('/') + textOf(folder.first),
                                                         systemErrorText(folder.second));
    };
    walk(root, std::string());
    const QString tree = treeOf(root);
    if (tree != root) {
        std::string inner;
        MadeFiles::relativeTo(tree, root, &inner);
        walk(tree, inner);
    }
    for (const QString& folder : foldersAbove(tree))
        further << projectFilesIn(folder);
    for (const QString& other : qAsConst(further)) {
        QString why;
        if (QFileInfo(other).isAbsolute() && !notThere(other) && !keepTheirs(other, &why))
            result.notes << QStringLiteral("%1: %2").arg(other, why);
    }
    // A project of the history that cannot be read now keeps what it listed
    // when last opened or saved (its record); without a record it is named.
    std::vector<std::set<std::string>> recorded;
    for (const QString& other : others) {
        if (!QFileInfo(other).isAbsolute())
            continue;
        const bool absent = notThere(other);
        QString why;
        if (absent ? goneForGood(other) : keepTheirs(other, &why))
            continue;
        QStringList files;
        Result::Unread unread;
        unread.projectFile = other;
        unread.known = ProjectRemovalRecord::read(records, other, &files);
        if (!absent && !unread.known) {
            result.notes << QStringLiteral("%1: %2").arg(other, why);
            continue;
        }
        std::set<std::string> here;
        for (const QString& listed : qAsConst(files)) {
            std::string relative;
            if (insideRoot(root, listed, &relative))
                here.insert(relative);
        }
        result.unread << unread;
        recorded.push_back(std::move(here));
    }

    const filesafety::RemovalResult taking = filesafety::removeOwned(bytesOf(root), owned, mayGo(root), true, &rootSeen);
    if (taking.error) {
        result.reason = systemErrorText(taking.error);
        return result;
    }
    // What the records keep of what would go; a record that names nothing
    // of it is of no concern here.
    std::set<std::string> theirs;
    QList<Result::Unread> unread;
    for (int i = 0; i < result.unread.size(); ++i) {
        Result::Unread entry = result.unread.at(i);
        for (const std::string& path : taking.removed)
            if (recorded[std::size_t(i)].count(path)) {
                entry.kept << textOf(path);
                theirs.insert(path);
            }
        if (!entry.known || !entry.kept.isEmpty())
            unread << entry;
    }
    result.unread = unread;
    if (theirs.empty()) {
        takePlan(taking, owned.last, ours.sources, root, &result);
        return result;
    }
    auto alternative = std::make_shared<Result>(result);
    takePlan(taking, owned.last, ours.sources, root, alternative.get());
    owned.kept.insert(theirs.begin(), theirs.end());
    const filesafety::RemovalResult removal = filesafety::removeOwned(bytesOf(root), owned, mayGo(root), true, &rootSeen);
    if (removal.error) {
        result.reason = systemErrorText(removal.error);
        return result;
    }
    takePlan(removal, owned.last, ours.sources, root, &result);
    result.takingUnread = alternative;
    return result;
}

ProjectRemoval::Result ProjectRemoval::remove(const Result& plan) const
{
    if (plan.outcome != FolderRemoved && plan.outcome != FolderKept)
        return plan;
    Result result;
    result.projectFile = plan.projectFile;
    result.folder = plan.folder;
    // Opened in another program since the question.
    if (openElsewhere(plan.folder + QLatin1Char('/') + textOf(plan.plannedLast), &result))
        return result;
    filesafety::OwnedEntries owned;
    owned.made = plan.planned;
    owned.last = plan.plannedLast;
    const filesafety::RemovalResult removal =
        filesafety::removeOwned(bytesOf(plan.folder), owned, mayGo(plan.folder), false, &plan.folderIdentity);
    if (removal.error) {
        // Moved, replaced or turned into a link since the plan.
        const bool other = removal.error == ESTALE || removal.error == ELOOP || removal.error == ENOTDIR;
        result.reason = other ? (texts ? texts->messages.ProjectFolderChangedSinceTheQuestion1
                                       : QStringLiteral("The folder %1 is no longer the one the question named; "
                                                        "nothing in it was removed."))
                                    .arg(plan.folder)
                              : systemErrorText(removal.error);
        return result;
    }
    takeLists(removal, &result);
    if (failures(removal, plan.folder, &result.reason))
        return result;
    result.outcome = removal.folderRemoved ? FolderRemoved : FolderKept;
    // The project is gone: so is what it listed.
    ProjectRemovalRecord::forget(records, plan.projectFile);
    ProjectRemovalRecord::forget(records, plan.folder + QLatin1Char('/') + textOf(plan.plannedLast));
    return result;
}
