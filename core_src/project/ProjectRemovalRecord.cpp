/*
 * Keeps, for each project file, a small text record of the listed paths outside its folder, and
 * reads it back. A record is a header line, the cleaned path of the project file, then one escaped
 * path per line. Its file name is a hash of that same cleaned path, so spellings that clean alike
 * reach one record. Nothing is held between calls: the folder is given each time, and with an
 * empty one nothing on disk changes.
 */
#include "project/ProjectRemovalRecord.h"

#include "foundation/AtomicFileWriter.h"
#include "foundation/RegularFile.h"
#include "foundation/utils.h"
#include "programdata/ProgramData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

const QByteArray header = QByteArrayLiteral("terrant project listing 1");
// More than any project lists outside its folder.
const qint64 maxRecordBytes = 16 * 1024 * 1024;

// A path as one line: "\" and line breaks escaped.
QByteArray lineOf(const QString& path)
{
    QByteArray bytes = QFile::encodeName(path);
    // Backslashes go first: done second, this would double the one just written for a line feed.
    // The name "a\nb" spelled with a real backslash becomes "a\\nb" and stays distinct from one
    // holding a line break.
    bytes.replace('\\', "\\\\");
    bytes.replace('\n', "\\n");
    return bytes + '\n';
}

QString pathOf(const QByteArray& line)
{
    QByteArray bytes;
    bytes.reserve(line.size());
    // One pass from the left, so "\\n" gives a backslash and an "n", not a line feed. A lone
    // backslash at the end is kept as it is.
    for (int i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
            bytes += line[i] == 'n' ? '\n' : line[i];
        } else {
            bytes += line[i];
        }
    }
    return QFile::decodeName(bytes);
}

// Whether `path` lies below `prefix` (a folder with its "/") as spelled,
// with no "." part or empty part that cleaning would change: most listed
// files, told without cleaning each.
bool plainlyIn(const QString& path, const QString& prefix)
{
    if (!path.startsWith(prefix))
        return false;
    const QChar* text = path.constData();
    // Starts at the first character after the prefix, whose "/" is text[i - 1]. With "/p/", the
    // path "/p/../x" fails at once; "/p/.cfg" fails too, which only sends it to the full cleaning.
    for (int i = prefix.size(); i < path.size(); ++i)
        if (text[i - 1] == QLatin1Char('/') && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char('/')))
            return false;
    return true;
}

QByteArray recordText(const QString& projectFile, const QStringList& files)
{
    QByteArray text = header + '\n' + lineOf(QDir::cleanPath(projectFile));
    for (const QString& file : files)
        text += lineOf(file);
    return text;
}

} // namespace

namespace ProjectRemovalRecord {

QString recordPath(const QString& folder, const QString& projectFile)
{
    const QByteArray key = QFile::encodeName(QDir::cleanPath(projectFile));
    return folder + QLatin1Char('/')
           + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
}

QString folderOf(const ProgramData* data)
{
    const QString home = data ? data->getHomeDir() : QString();
    return home.isEmpty() ? QString() : home + QStringLiteral("/project-listings");
}

bool note(const QString& folder, const QString& projectFile, const QStringList& listed, QString* reason)
{
    if (folder.isEmpty() || projectFile.isEmpty() || !QDir::isAbsolutePath(projectFile))
        return true;
    const QString own = QFileInfo(QDir::cleanPath(projectFile)).path();
    // The closing "/" keeps "/work/ab" from counting as inside "/work/a"; the root already ends in
    // one.
    const QString ownPrefix = own.endsWith(QLatin1Char('/')) ? own : own + QLatin1Char('/');
    QSet<QString> seen;
    QStringList outside;
    for (const QString& file : listed) {
        if (plainlyIn(file, ownPrefix))
            continue;
        const QString clean = QDir::cleanPath(file);
        // Lexically: what the project names, as it names it.
        if (!QDir::isAbsolutePath(clean) || clean.startsWith(ownPrefix) || seen.contains(clean))
            continue;
        seen.insert(clean);
        outside << clean;
    }
    // Sorted, so that a mere change of order in the project gives the same bytes and no write.
    outside.sort();
    const QString path = recordPath(folder, projectFile);
    if (outside.isEmpty()) {
        // A record left here would go on naming files the project no longer lists. Having none
        // already is a success.
        if (QFileInfo(path).isFile() && !QFile::remove(path)) {
            if (reason)
                *reason = QStringLiteral("%1: cannot be removed").arg(path);
            return false;
        }
        return true;
    }
    const QByteArray text = recordText(projectFile, outside);
    QByteArray current;
    QString why;
    // A record that cannot be read counts as different and is written anew.
    if (readRegularFile(path, maxRecordBytes, &current, &why) && current == text)
        return true;
    if (!QDir().mkpath(folder)) {
        if (reason)
            *reason = QStringLiteral("%1: cannot be made").arg(folder);
        return false;
    }
    return AtomicFileWriter::save(path, text, reason);
}

bool read(const QString& folder, const QString& projectFile, QStringList* files)
{
    files->clear();
    if (folder.isEmpty() || projectFile.isEmpty())
        return false;
    QByteArray text;
    QString why;
    if (!readRegularFile(recordPath(folder, projectFile), maxRecordBytes, &text, &why))
        return false;
    if (!text.endsWith('\n'))
        return false; // cut
    // The text ends in a line feed, so the split leaves one empty piece at the end, which is no
    // path.
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast();
    if (lines.size() < 2 || lines.at(0) != header || pathOf(lines.at(1)) != QDir::cleanPath(projectFile))
        return false;
    for (int i = 2; i < lines.size(); ++i)
        *files << pathOf(lines.at(i));
    return true;
}

void forget(const QString& folder, const QString& projectFile)
{
    if (!folder.isEmpty() && !projectFile.isEmpty())
        QFile::remove(recordPath(folder, projectFile));
}

} // namespace ProjectRemovalRecord
