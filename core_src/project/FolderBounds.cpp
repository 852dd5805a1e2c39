/*
 * Decides whether a path leads inside a folder by resolving its parent folder through a cache and
 * then looking at the last name alone. The constructor resolves the root with the same helper and
 * keeps it as a prefix, and contains() compares each result with that prefix. The cache is never
 * emptied, so one object keeps answering from the folder links as it first found them.
 */
#include "project/FolderBounds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

FolderBounds::FolderBounds(const QString& folder)
    : root(QDir::cleanPath(QDir(folder).absolutePath()))
{
    const QString realRoot = realFolder(root);
    // The empty name adds just the closing slash: with /a/proj/ as prefix, /a/proj2/x does not
    // match.
    below = joined(realRoot.isEmpty() ? root : realRoot, QString());
}

QString FolderBounds::realFolder(const QString& folder)
{
    const auto known = resolved.constFind(folder);
    if (known != resolved.constEnd())
        return known.value();
    QString real;
    const QFileInfo info(folder);
    if (info.exists()) {
        real = info.canonicalFilePath();
    } else if (!info.isSymLink()) {
        // Not there (yet): below its parent as written.
        const int slash = folder.lastIndexOf(QLatin1Char('/'));
        // The recursion ends at "/" or at a name without a slash. A dangling link skips this
        // branch and stays empty, and so does everything below it.
        if (slash >= 0 && folder.size() > 1) {
            const QString parent = realFolder(slash == 0 ? QStringLiteral("/") : folder.left(slash));
            if (!parent.isEmpty())
                real = joined(parent, folder.mid(slash + 1));
        }
    }
    resolved.insert(folder, real);
    return real;
}

bool FolderBounds::contains(const QString& path, QString* real, bool direct)
{
    // Paths the project holds are mostly absolute and clean already.
    const bool plain = path.startsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('/'))
                       && !path.contains(QLatin1String("//")) && !path.contains(QLatin1String("/."));
    const QString clean = plain ? path : QDir::cleanPath(QDir(root).absoluteFilePath(path));
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    QString at = slash < 0 ? QString() : realFolder(slash == 0 ? QStringLiteral("/") : clean.left(slash));
    if (!at.isEmpty()) {
        struct stat info;
        if (!direct && ::lstat(QFile::encodeName(clean).constData(), &info) == 0 && S_ISLNK(info.st_mode))
            at = QFileInfo(clean).canonicalFilePath();
        else
            at = joined(at, clean.mid(slash + 1));
    }
    if (real)
        *real = at;
    // The folder itself is shorter than the prefix and an empty result is too, so both count as
    // outside.
    return at.size() > below.size() && at.startsWith(below);
}
