#pragma once

#include <QHash>
#include <QString>

// Whether paths lead inside a folder once every link on their way is
// followed (a file linked into the folder from elsewhere is not inside).
// Each folder a path passes through is resolved once, so a check of many
// files in a few folders costs about one lstat per file.
class FolderBounds
{
public:
    explicit FolderBounds(const QString& folder);

    // True when `path` (absolute, or relative to the folder) leads strictly
    // inside the folder. `real`, when given, receives where it leads; empty
    // for a dangling link, which counts as outside. `direct`: the caller
    // has just read `path` and found no link at its name (FileStamp).
    bool contains(const QString& path, QString* real = nullptr, bool direct = false);

private:
    // `folder` (clean, absolute) with its links resolved; a part that does
    // not exist is kept as written below its existing parent.
    QString realFolder(const QString& folder);

    QString root;
    // The real folder with a slash: what lies strictly inside starts so.
    QString below;
    QHash<QString, QString> resolved;
};
