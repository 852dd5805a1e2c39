/*
 * Keeps a map from relative path to entry identity and stores it as a text file in the folder it
 * describes. Each edit goes through change(), which updates the map and logs the edit, so that
 * save() can replay the log over whatever the file holds by then. Looks are snapshots of a folder:
 * noteMadeSince() takes a second one and records the differences that count as the run's.
 * ToolOutputs strings these together for one run, in the order begin, watch before the tools
 * write, finish.
 */
#include "foundation/MadeFiles.h"

#include "foundation/AtomicFileWriter.h"
#include "foundation/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A record larger than this is not read (nothing then counts as made).
constexpr qint64 maxRecordBytes = 64 * 1024 * 1024;
// Entries noted of one new folder at most.
constexpr std::size_t maxEntriesOfAFolder = MadeFiles::lookLimit;

// The leading "#" makes readRecord skip this line.
const QByteArray header = QByteArrayLiteral("# What Terrant made in this folder for its project: kind, device, inode, "
                                            "birth time, size, change time (ns), path.\n");

std::string bytesOf(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// A relative path as the record takes it: no empty, "." or ".." part.
bool plainRelative(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.back() == '/')
        return false;
    // For "a/b" the parts are "a" and "b", then start is 4, past the size of 3, and the loop ends.
    // "a//b" fails on the empty part between the slashes.
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

} // namespace

MadeFiles::MadeFiles(const QString& folder, const QString& recordName)
    : root(QDir::cleanPath(QDir(folder).absolutePath()))
    , name(recordName)
{
}

QString MadeFiles::recordNameOf(const QString& projectFileName)
{
    return QLatin1Char('.') + projectFileName + QStringLiteral(".made");
}

MadeFiles MadeFiles::ofProject(const QString& projectFile)
{
    const QFileInfo file(projectFile);
    return MadeFiles(file.absolutePath(), recordNameOf(file.fileName()));
}

QString MadeFiles::recordPath() const
{
    return root + QLatin1Char('/') + name;
}

// A relative `path` is resolved against `folder`, not the working directory. With folder "/p",
// "/p/out/a.v" gives "out/a.v", while "/p" itself and "/pq/a.v" give false; the slash at the end
// of the prefix is what tells "/pq" from "/p".
bool MadeFiles::relativeTo(const QString& folder, const QString& path, std::string* relativePath)
{
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QString clean = QDir::cleanPath(QDir(root).absoluteFilePath(path));
    const QString prefix = root == QLatin1String("/") ? root : root + QLatin1Char('/');
    if (!clean.startsWith(prefix) || clean.size() <= prefix.size())
        return false;
    *relativePath = bytesOf(clean.mid(prefix.size()));
    return true;
}

// Starts afresh: edits not yet saved are dropped along with the old entries.
bool MadeFiles::load(QString* reason)
{
    entries.clear();
    changes.clear();
    changed = false;
    return readRecord(&entries, reason);
}

bool MadeFiles::readRecord(Entries* read, QString* reason) const
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    // Opened as it is (a link is no record of the program's), then checked.
    const int fd = ::open(QFile::encodeName(recordPath()).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A record that does not exist is a normal, empty one; any other error is a failure, so that
    // it is not mistaken for "nothing was made".
    if (fd < 0)
        return errno == ENOENT ? true : fail(systemErrorText(errno));
    // Once open() succeeds the QFile owns the descriptor and closes it on every later return; only
    // when it fails must the descriptor be closed by hand.
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return fail(systemErrorText(errno));
    if (!S_ISREG(info.st_mode))
        return fail(systemErrorText(EINVAL));
    if (info.st_uid != ::geteuid())
        return fail(QStringLiteral("The record %1 belongs to another user.").arg(recordPath()));
    // Succeeds with no entries, unlike the failures around it, so a later save goes on to replace
    // the file.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return true;
    if (info.st_size > maxRecordBytes)
        return fail(systemErrorText(EFBIG));
    // Asks for one byte over the limit, because the file may have grown since fstat gave its size.
    const QByteArray bytes = file.read(maxRecordBytes + 1);
    if (bytes.size() > maxRecordBytes)
        return fail(systemErrorText(EFBIG));
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // The path is percent-encoded, so blanks in a name do not add fields. A line that is
        // malformed in any field is skipped and the rest still count.
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 7 || (fields[0] != "d" && fields[0] != "f"))
            continue;
        bool ok[5] = {false, false, false, false, false};
        filesafety::EntryIdentity identity;
        identity.folder = fields[0] == "d";
        identity.device = dev_t(fields[1].toULongLong(&ok[0]));
        identity.inode = ino_t(fields[2].toULongLong(&ok[1]));
        identity.born = fields[3].toLongLong(&ok[2]);
        identity.size = off_t(fields[4].toLongLong(&ok[3]));
        identity.changed = fields[5].toLongLong(&ok[4]);
        const std::string relativePath = QByteArray::fromPercentEncoding(fields[6]).toStdString();
        if (ok[0] && ok[1] && ok[2] && ok[3] && ok[4] && plainRelative(relativePath))
            (*read)[relativePath] = identity;
    }
    return true;
}

void MadeFiles::apply(const Change& change, Entries* to)
{
    switch (change.kind) {
    case Change::Set:
        (*to)[change.path] = change.identity;
        break;
    case Change::Erase:
        to->erase(change.path);
        break;
    // The map is sorted by bytes, so all keys with one prefix stand together and the loop can stop
    // at the first that differs. The prefix "src/" takes "src/a.v" but not "src2/a.v", and an
    // empty prefix takes everything.
    case Change::EraseBelow:
        for (auto it = to->lower_bound(change.path);
             it != to->end() && it->first.compare(0, change.path.size(), change.path) == 0;)
            it = to->erase(it);
        break;
    }
}

// Both steps are needed: the map answers queries now, and the log is what save() replays over a
// record that others may have changed meanwhile.
void MadeFiles::change(Change::Kind kind, const std::string& path, const filesafety::EntryIdentity& identity)
{
    const Change made{kind, path, identity};
    apply(made, &entries);
    changes.push_back(made);
    changed = true;
}

bool MadeFiles::save(QString* reason)
{
    if (!changed)
        return true;
    // Another record of this folder (a run's, a backup's) may have noted
    // since this one was read: its notes stay, with this one's changes
    // over them.
    Entries now;
    // When the record cannot be read again, the entries in memory are written as they are.
    if (readRecord(&now, nullptr)) {
        for (const Change& made : changes)
            apply(made, &now);
        entries.swap(now);
    }
    changes.clear();
    const QString path = recordPath();
    if (entries.empty()) {
        const QFileInfo info(path);
        QFile file(path);
        // exists() follows links and is false for a dangling one, so isSymLink() is asked too;
        // remove() then deletes the link itself.
        if ((info.exists() || info.isSymLink()) && !file.remove()) {
            if (reason)
                *reason = file.errorString();
            return false;
        }
        changed = false;
        return true;
    }
    QByteArray text = header;
    for (const auto& entry : entries) {
        const filesafety::EntryIdentity& id = entry.second;
        // The field order must match readRecord. Only "/" is exempt from the encoding, so "out
        // dir/a.v" is written as "out%20dir/a.v", and a line break in a name cannot split the
        // entry.
        text += (id.folder ? "d " : "f ") + QByteArray::number(qulonglong(id.device)) + ' '
                + QByteArray::number(qulonglong(id.inode)) + ' ' + QByteArray::number(id.born) + ' '
                + QByteArray::number(qlonglong(id.size)) + ' '
                + QByteArray::number(id.changed) + ' '
                + QByteArray::fromStdString(entry.first).toPercentEncoding("/") + '\n';
    }
    // The record replaced as an entry, never followed; only the user may
    // write it, or it would not be read again.
    AtomicFileWriter writer(path, AtomicFileWriter::ReplaceEntry);
    // With a umask of 002 this gives 0644: the group's write bit is cleared although the umask
    // would leave it, since readRecord ignores a record that has it.
    writer.setMode(0666 & ~(filesafety::currentUmask() | S_IWGRP | S_IWOTH));
    if (!writer.open() || !writer.write(text) || !writer.commit()) {
        if (reason)
            *reason = writer.errorString();
        return false;
    }
    changed = false;
    return true;
}

// A path outside the folder, or one whose identity cannot be taken, is silently not noted. An
// existing note is overwritten with the present identity.
void MadeFiles::note(const QString& path)
{
    std::string relativePath;
    filesafety::EntryIdentity identity;
    if (!relative(path, &relativePath) || !filesafety::identityAt(bytesOf(QDir::cleanPath(path)), &identity))
        return;
    change(Change::Set, relativePath, identity);
}

void MadeFiles::forget(const QString& path)
{
    std::string relativePath;
    if (!relative(path, &relativePath))
        return;
    // Logged only when the entry is held, so forgetting an unknown path does not cause a save to
    // rewrite the record.
    if (entries.count(relativePath))
        change(Change::Erase, relativePath);
    forgetBelow(path);
}

void MadeFiles::forgetBelow(const QString& folder)
{
    std::string relativePath;
    // The folder itself has no relative path, as relativeTo refuses it, so it is recognised here
    // and stands for the empty prefix.
    const bool atRoot = QDir::cleanPath(QDir(root).absoluteFilePath(folder)) == root;
    if (!atRoot && !relative(folder, &relativePath))
        return;
    const std::string below = atRoot ? std::string() : relativePath + '/';
    const auto first = entries.lower_bound(below);
    if (first != entries.end() && first->first.compare(0, below.size(), below) == 0)
        change(Change::EraseBelow, below);
}

bool MadeFiles::madeFolder(const QString& folder) const
{
    std::string relativePath;
    filesafety::EntryIdentity now;
    if (!relative(folder, &relativePath) || !filesafety::identityAt(bytesOf(QDir::cleanPath(folder)), &now))
        return false;
    const auto made = entries.find(relativePath);
    // Compares with sameInode, not sameEntry: a folder's change time moves whenever something is
    // added to or removed from it, and it is still the same folder.
    return made != entries.end() && made->second.folder && filesafety::sameInode(made->second, now);
}

MadeFiles::Look MadeFiles::look(const QString& folder, const QStringList& names, bool whole, std::size_t limit)
{
    Look before;
    before.folder = QDir::cleanPath(folder);
    before.whole = whole;
    before.limit = limit;
    const std::string folderBytes = bytesOf(before.folder);
    // Something that exists but is no folder also makes the look invalid, and noteMadeSince then
    // notes nothing for it.
    before.valid = filesafety::identityAt(folderBytes, &before.identity) && before.identity.folder;
    if (!before.valid)
        return before;
    for (const QString& name : names) {
        const std::string relativePath = bytesOf(QDir::cleanPath(name));
        if (!plainRelative(relativePath) || before.names.contains(name))
            continue;
        // The name is kept even when nothing is there yet. Being in `names` but not in `entries`
        // is how noteMadeSince knows an output as new.
        before.names << name;
        filesafety::EntryIdentity identity;
        if (filesafety::identityAt(folderBytes + '/' + relativePath, &identity))
            before.entries[relativePath] = identity;
    }
    if (!whole)
        return before;
    // One more than is taken tells whether the listing was cut.
    auto listed = filesafety::listEntries(folderBytes, false, limit + 1);
    before.complete = listed.size() <= limit;
    // With a limit of 3, up to 4 entries are asked for; a fourth marks the look as incomplete and
    // is dropped again.
    if (!before.complete)
        listed.pop_back();
    // insert() leaves keys that are already present, so a named entry keeps the identity taken
    // above.
    for (const auto& entry : listed)
        before.entries.insert(entry);
    return before;
}

void MadeFiles::noteMadeSince(const Look& before)
{
    if (!before.valid)
        return;
    // Repeats the look with the same names, scope and limit, so the two snapshots can be compared
    // entry by entry.
    const Look now = look(before.folder, before.names, before.whole, before.limit);
    if (!now.valid || !filesafety::sameInode(before.identity, now.identity))
        return;
    std::string folderPath;
    const bool atRoot = before.folder == root;
    if (!atRoot && !relative(before.folder, &folderPath))
        return;
    std::set<std::string> named;
    for (const QString& name : before.names)
        named.insert(bytesOf(QDir::cleanPath(name)));
    const std::string folderBytes = bytesOf(before.folder);
    const std::string prefix = atRoot ? std::string() : folderPath + '/';
    for (const auto& entry : now.entries) {
        // The record's own file lies in this folder and must not be listed as an output.
        if (atRoot && entry.first == bytesOf(name))
            continue;
        const std::string relativePath = prefix + entry.first;
        const auto old = before.entries.find(entry.first);
        const auto recorded = entries.find(relativePath);
        bool replaced = true;
        if (old != before.entries.end()) {
            // There before: noted again only when it was the program's,
            // unchanged, at the start, and the run wrote it since.
            if (recorded == entries.end() || !filesafety::sameEntry(recorded->second, old->second)
                || filesafety::sameEntry(recorded->second, entry.second))
                continue;
            // A file written in place keeps its inode and only has its identity refreshed. A
            // folder under a new inode counts as new, so its contents are noted as well.
            replaced = !filesafety::sameInode(old->second, entry.second);
        } else if (!named.count(entry.first) && !(before.whole && before.complete)) {
            continue;
        }
        change(Change::Set, relativePath, entry.second);
        if (!replaced || !entry.second.folder)
            continue;
        for (const auto& inner : filesafety::listEntries(folderBytes + '/' + entry.first, true, maxEntriesOfAFolder))
            change(Change::Set, relativePath + '/' + inner.first, inner.second);
    }
}

bool MadeFiles::unchangedSince(const Look& before)
{
    const Look now = look(before.folder, before.names, before.whole, before.limit);
    // Equal counts, together with finding each present entry in the old look, prove that nothing
    // has gone missing; the loop alone would not notice a removed entry. Two invalid looks count
    // as unchanged.
    if (now.valid != before.valid || now.entries.size() != before.entries.size())
        return false;
    for (const auto& entry : now.entries) {
        const auto old = before.entries.find(entry.first);
        if (old == before.entries.end() || !filesafety::sameEntry(old->second, entry.second))
            return false;
    }
    return true;
}

bool MadeFiles::removeIfMade(const QString& path)
{
    std::string relativePath;
    filesafety::EntryIdentity now;
    const std::string file = bytesOf(QDir::cleanPath(path));
    if (!relative(path, &relativePath) || !filesafety::identityAt(file, &now))
        return false;
    const auto made = entries.find(relativePath);
    // Folders are refused, and sameEntry must hold for the file as it is now. The note is erased
    // only after unlink succeeds, so a file that could not be removed stays recorded.
    if (made == entries.end() || made->second.folder || !filesafety::sameEntry(made->second, now)
        || ::unlink(file.c_str()) != 0)
        return false;
    change(Change::Erase, relativePath);
    return true;
}

// For "out" the entry "out/a/b.v" comes back as "a/b.v", and "out" itself is not included. A
// subfolder outside the folder gives an empty map.
MadeFiles::Entries MadeFiles::entriesBelow(const QString& subfolder) const
{
    if (subfolder.isEmpty() || QDir::cleanPath(subfolder) == root)
        return entries;
    std::string relativePath;
    if (!relative(subfolder, &relativePath))
        return Entries();
    const std::string below = relativePath + '/';
    Entries found;
    for (auto it = entries.lower_bound(below); it != entries.end() && it->first.compare(0, below.size(), below) == 0;
         ++it)
        found.emplace(it->first.substr(below.size()), it->second);
    return found;
}

void ToolOutputs::begin(const MadeFiles& record)
{
    // Closes a run still open, so its outputs are noted and saved before the new record is read.
    finish();
    // Only the folder and record name of the copy matter, because load() replaces its entries with
    // those on disk. If that fails, `made` stays null and watch() and finish() do nothing.
    made = std::make_unique<MadeFiles>(record);
    if (!made->load())
        made.reset();
}

void ToolOutputs::watch(const QString& folder, const QStringList& names)
{
    if (!made)
        return;
    const QString clean = QDir::cleanPath(folder);
    for (MadeFiles::Look& look : looks) {
        if (look.folder != clean)
            continue;
        // Names added to a folder already looked at, as they are now.
        const MadeFiles::Look more = MadeFiles::look(clean, names);
        for (const QString& name : more.names)
            if (!look.names.contains(name))
                look.names << name;
        // Entries seen by the first look keep their earlier identity, since insert() does not
        // overwrite. Anything written between the two calls is therefore still seen as changed.
        look.entries.insert(more.entries.begin(), more.entries.end());
        return;
    }
    // The whole folder is listed only if the record already holds it as made. This is decided on
    // the first watch of a folder and not revisited when names are added.
    looks << MadeFiles::look(clean, names, made->madeFolder(clean));
}

void ToolOutputs::finish()
{
    if (!made)
        return;
    // Noting must come before the save, and the looks are dropped afterwards so that they cannot
    // be compared again in the next run. A second call finds `made` null and returns.
    for (const MadeFiles::Look& before : looks)
        made->noteMadeSince(before);
    made->save();
    made.reset();
    looks.clear();
}
