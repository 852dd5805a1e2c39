/*
 * Keeps a user's settings in memory and in a shared text file of key=value lines. load sets the
 * defaults, passes each line of the file through readLine and then applies the style. A setter,
 * apart from setOtherVar, changes its member, notes the key in changedKeys and calls saveFile,
 * which has saveUnderLock read the file again under the lock and merge the noted keys into it. Two
 * flags steer this: loading keeps reading from marking keys or writing, and writeProtected stops
 * saves after a file could not be read or moved aside.
 */
#include "programdata/UserData.h"

#include "foundation/AtomicFileWriter.h"
#include "foundation/ProblemReporter.h"
#include "foundation/RegularFile.h"
#include "foundation/TextLines.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/ApplicationLook.h"
#include "programdata/ConfigExpressions.h"
#include "programdata/KeptAside.h"
#include "programdata/ProgramData.h"
#include "programdata/SaveProblem.h"
#include "programdata/SharedFileLock.h"
#include "resources/StyleData.h"

#include <QDebug>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextStream>
#include <QVector>

namespace {

const QString kLanguage = QStringLiteral("language");
const QString kDefaultProjectsDir = QStringLiteral("defaultProjectsDir");
const QString kEditorFont = QStringLiteral("editorFont");
const QString kApplicationFont = QStringLiteral("applicationFont");
const QString kConsoleFont = QStringLiteral("consoleFont");
const QString kApplicationStyle = QStringLiteral("applicationStyle");


// The value after "key=": a quoted text (closed) is taken whole and
// unescaped; otherwise the text up to a "#" comment, trimmed.
QString decodeValue(const QString& rest)
{
    const QString text = rest.trimmed();
    if (text.startsWith(QLatin1Char('"'))) {
        int end = 0;
        const QString value = unquotedText(text, 0, &end);
        if (end >= 0)
            return value;
        // No closing quote: read as a plain value.
    }
    QString plain = rest;
    const int comment = plain.indexOf(QLatin1Char('#'));
    if (comment >= 0)
        plain.truncate(comment);
    // Example: "eng # note" is cut at index 4 and trimmed to "eng".
    return plain.trimmed();
}

// The lines of a file; false with the reason when it cannot be read (a
// FIFO or a folder is not read at all). The first line that is no text (a
// NUL byte, not UTF-8) goes to `damage`.
bool readFileLines(const QString& path, QStringList* lines, QString* reason, QList<FileProblem>* damage = nullptr)
{
    // Cleared first, so that a failed read leaves the caller with an empty list.
    lines->clear();
    QByteArray bytes;
    if (!readRegularFile(path, UserData::maxFileBytes, &bytes, reason))
        return false;
    *lines = splitTextLines(bytes, path, damage, 1);
    return true;
}

} // namespace

UserData::UserData(const QString& path, ProgramData* data)
{
    // An empty path gives an object without file or program data: nothing is loaded, and saveFile
    // returns at its filepath check.
    if (path.isEmpty())
        return;
    // Set before load, which needs the program data for the default projects folder, the styles
    // and its reports.
    programData = data;
    filepath = path;
    load();
}

void UserData::initDefaults()
{
    useAdvancedMode = 0;
    defaultProjectsDir = programData ? programData->getUserProjectsDirPath() : QString();
    language = QStringLiteral("eng");
    applicationStyle = QStringLiteral("Light");

    defaultEditorFont = QFont(QStringLiteral("Courier"), 10);
    defaultConsoleFont = QFont(QStringLiteral("Courier"), 10);
    defaultApplicationFont = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                 ? QGuiApplication::font() : QFont();

    // Copied before the point size is set below: applicationFont keeps the size that
    // QGuiApplication::font() gave, while defaultApplicationFont becomes 10 points.
    editorFont = defaultEditorFont;
    applicationFont = defaultApplicationFont;
    consoleFont = defaultConsoleFont;

    defaultApplicationFont.setPointSize(10);
    defaultConsoleFont.setPointSize(10);
}

void UserData::load()
{
    initDefaults();
    fileLines.clear();
    changedKeys.clear();
    // Only a new load lifts the write protection; while it is set, saveFile returns early.
    writeProtected = false;
    // A missing file is no error: the defaults stay, no style is applied here, and a later save
    // writes the file.
    if (!QFileInfo::exists(filepath))
        return;
    QString reason;
    QList<FileProblem> damage;
    if (!readFileLines(filepath, &fileLines, &reason, &damage)) {
        writeProtected = true;
        reportUnreadable(reason);
        return;
    }
    if (!damage.isEmpty()) {
        keepDamagedFile(damage);
        return;
    }
    // readLine hands free variables to setOtherVar, which would otherwise mark them as changed,
    // and the next save would then overwrite values another window has written since.
    loading = true;
    for (const QString& line : fileLines)
        readLine(line);
    loading = false;

    // A line "applicationStyle=" with nothing after it reads as empty and would name no style.
    if (applicationStyle.isEmpty())
        applicationStyle = QStringLiteral("Light");
    // setApplicationStyle normally marks its key and saves. With loading set it only applies the
    // style, so a fallback for an unknown style stays in memory and the file keeps its own name.
    loading = true;
    setApplicationStyle(applicationStyle);
    loading = false;
}

void UserData::readLine(const QString& line)
{
    // The first "=" splits the line: "a=b=c" gives the key "a" and the value "b=c". Lines without
    // one, such as comments, set nothing but stay in fileLines.
    const int equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return;
    const QString keyPart = line.left(equals);
    if (keyPart.contains(QLatin1Char('#')))
        return; // the "=" stands in a comment
    const QString key = keyPart.trimmed();
    if (key.isEmpty())
        return;
    const QString value = decodeValue(line.mid(equals + 1));

    if (key == kLanguage)
        language = value;
    else if (key == kDefaultProjectsDir)
        defaultProjectsDir = value;
    else if (key == kEditorFont)
        editorFont.fromString(value);
    else if (key == kApplicationFont)
        applicationFont.fromString(value);
    else if (key == kConsoleFont)
        consoleFont.fromString(value);
    else if (key == kApplicationStyle)
        applicationStyle = value;
    else
        setOtherVar(key, value);
}

QString UserData::encodeValue(const QString& value)
{
    // Plain is meant for text that decodeValue gives back unchanged: "eng" is written bare, while
    // "a#b" would be cut at the "#" and " a" would lose its blank, so both are quoted.
    const bool plain = !value.contains(QLatin1Char('#')) && !value.contains(QLatin1Char('='))
                       && !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'))
                       && !value.startsWith(QLatin1Char('"')) && value == value.trimmed();
    return plain ? value : quotedText(value);
}

const Locale& UserData::texts() const
{
    // Static because a reference is returned: it must outlive the call when there is no program
    // data or no locale yet.
    static const Locale english;
    return programData && programData->getLocale() ? *programData->getLocale() : english;
}

void UserData::reportProblem(const QString& text) const
{
    if (programData)
        programData->reportError(text);
    else
        qWarning().noquote() << text;
}

void UserData::reportUnreadable(const QString& reason) const
{
    // A FIFO, a folder or an unreadable file: the settings in memory stay
    // in use and the file is never written during this run.
    if (regularFileProblem(filepath).isEmpty()) {
        reportProblem(texts().messages.CannotOpenFile1.arg(filepath));
        return;
    }
    reportWarning(texts().messages.FileCannotBeRead12.arg(filepath, reason));
}

void UserData::reportWarning(const QString& text) const
{
    if (programData)
        programData->reporter()->report(
            {Problem::Warning, texts().messages.Warning, text, QString(), {texts().buttons.Ok}, QString()});
    else
        qWarning().noquote() << text;
}

void UserData::keepDamagedFile(const QList<FileProblem>& damage)
{
    // Junk in place of the settings: moved aside, and the program starts
    // with the defaults as on a first start.
    fileLines.clear();
    const QString kept = keepFileAside(filepath);
    // The damaged file still stands at its path, so saves are blocked to keep it from being
    // overwritten.
    if (kept.isEmpty()) {
        writeProtected = true;
        reportProblem(texts().messages.CannotOpenFile1.arg(filepath));
        return;
    }
    const QString text = texts().messages.UserSettingsUnreadable12.arg(filepath, kept);
    if (!programData) {
        qWarning().noquote() << text;
        return;
    }
    programData->reporter()->report({Problem::Warning, texts().messages.Warning, text,
                                     programData->problemLines(damage), {texts().buttons.Ok},
                                     texts().buttons.ShowDetails});
}

void UserData::markChanged(const QString& key)
{
    if (!loading)
        changedKeys.insert(key);
}

void UserData::saveFile()
{
    // While loading, members are only partly filled, and a save would write that state.
    if (loading || filepath.isEmpty() || writeProtected)
        return;
    lockedSave(
        filepath, texts(), [this] { saveUnderLock(); }, [this](const QString& text) { reportProblem(text); },
        [this](const QString& text) { reportWarning(text); });
}

void UserData::saveUnderLock()
{
    // Another window may have written since: start from the file on disk.
    QStringList onDisk;
    QString reason;
    QList<FileProblem> damage;
    // A file that does not exist leaves onDisk empty, and the file is then built from the values
    // alone. One that has become unreadable since the load is left untouched, and later saves are
    // blocked too.
    if (QFileInfo::exists(filepath) && !readFileLines(filepath, &onDisk, &reason, &damage)) {
        writeProtected = true;
        reportUnreadable(reason);
        return;
    }
    if (!damage.isEmpty()) {
        // Junk written since the load is kept aside as a load keeps it, and
        // the settings in memory make the file anew.
        keepDamagedFile(damage);
        // Set when the file could not be moved aside; writing now would destroy it.
        if (writeProtected)
            return;
        onDisk.clear();
    }
    fileLines = onDisk;
    QVector<QPair<QString, QString>> values;
    // An empty value is written once set, so that it reads back empty
    // instead of as the default.
    if (!language.isEmpty() || changedKeys.contains(kLanguage))
        values.append({kLanguage, language});
    if (!defaultProjectsDir.isEmpty() || changedKeys.contains(kDefaultProjectsDir))
        values.append({kDefaultProjectsDir, defaultProjectsDir});
    // Fonts, style and free variables are listed whether changed or not, so a file that lacks them
    // gains them with this save.
    values.append({kEditorFont, editorFont.toString()});
    values.append({kApplicationFont, applicationFont.toString()});
    values.append({kConsoleFont, consoleFont.toString()});
    values.append({kApplicationStyle, applicationStyle});
    for (const auto& pair : otherVarsList)
        values.append(pair);
    // For lookup by key in the pass over the file; the list itself keeps the order in which
    // missing keys are appended.
    QHash<QString, QString> valueOf;
    for (const auto& pair : values)
        valueOf.insert(pair.first, pair.second);

    QStringList lines;
    QSet<QString> present;
    // First pass: each line on disk is kept or rewritten in its place, so order, comments and
    // unknown keys survive.
    for (const QString& original : fileLines) {
        const int equals = original.indexOf(QLatin1Char('='));
        const QString keyPart = equals < 0 ? QString() : original.left(equals);
        const QString key = keyPart.trimmed();
        const auto value = valueOf.constFind(key);
        // Kept as it stands: a line without "=", one whose "=" is inside a comment, or a key this
        // program does not know.
        if (equals < 0 || keyPart.contains(QLatin1Char('#')) || value == valueOf.constEnd()) {
            lines << original;
            continue;
        }
        // Noted even when the line is kept, so the second pass does not append the key again. When
        // a key stands on two lines both are handled, since readLine lets the last one win.
        present.insert(key);
        const QString rest = original.mid(equals + 1).trimmed();
        // A key not changed here keeps the disk's value: with "eng" in memory and "language=deu"
        // written by another window, "deu" stays. An equal value keeps its line as the user typed
        // it.
        if (!changedKeys.contains(key) || decodeValue(rest) == value.value()) {
            lines << original;
            continue;
        }
        QString line = key + QLatin1Char('=') + encodeValue(value.value());
        // With "fra" set, "language=deu # mine" has its "#" at index 4 of the rest and becomes
        // "language=fra # mine". A quoted rest is not searched, because a "#" there may belong to
        // the value.
        const int comment = rest.startsWith(QLatin1Char('"')) ? -1 : rest.indexOf(QLatin1Char('#'));
        if (comment >= 0)
            line += QLatin1Char(' ') + rest.mid(comment);
        lines << line;
    }
    // Second pass: keys found on no line go to the end. Adding each to present keeps a name that
    // is listed twice from being appended twice.
    for (const auto& pair : values) {
        if (!present.contains(pair.first)) {
            lines << pair.first + QLatin1Char('=') + encodeValue(pair.second);
            present.insert(pair.first);
        }
    }

    bool written = false;
    const bool saved =
        AtomicFileWriter::save(filepath, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), &reason, &written);
    // written can be true although saved is false. The new content is then in the file, so the
    // changes count as stored. When nothing was written the keys stay marked, and the next save
    // tries them again.
    if (written) {
        fileLines = lines;
        changedKeys.clear();
    }
    if (saved)
        return;
    const Problem problem = saveProblem(texts(), filepath, reason, written);
    if (programData)
        programData->reporter()->report(problem);
    else
        qWarning().noquote() << terminalText(problem.text);
}

void UserData::setOtherVar(const QString& name, const QString& value)
{
    const auto known = otherVarIndex.constFind(name);
    if (known != otherVarIndex.constEnd()) {
        otherVarsList[known.value()].second = value;
    } else {
        // The size before the append is the new entry's position. Entries are not removed or
        // reordered here, so the positions stay valid.
        otherVarIndex.insert(name, otherVarsList.size());
        otherVarsList.append({name, value});
    }
    markChanged(name);
    // Runs during a load too, which is how "$" lines in the file override the configuration.
    if (programData && name.startsWith(QLatin1Char('$')))
        programData->expressions().setValue(name, value);
}

void UserData::setLanguage(const QString& lang)
{
    language = lang;
    // Marked before the save, since saveUnderLock rewrites an existing line only for a marked key.
    // The setters below keep this order.
    markChanged(kLanguage);
    saveFile();
}

void UserData::setDefaultProjectsDir(const QString& dir)
{
    defaultProjectsDir = dir;
    markChanged(kDefaultProjectsDir);
    saveFile();
}

void UserData::setEditorFont(const QString& font)
{
    editorFont.fromString(font);
    markChanged(kEditorFont);
    saveFile();
}

void UserData::setApplicationFont(const QString& font)
{
    applicationFont.fromString(font);
    markChanged(kApplicationFont);
    saveFile();
}

void UserData::setConsoleFont(const QString& font)
{
    consoleFont.fromString(font);
    markChanged(kConsoleFont);
    saveFile();
}

ApplicationLook* UserData::look() const
{
    return programData ? programData->applicationLook() : nullptr;
}

void UserData::applyApplicationFont() const
{
    if (ApplicationLook* l = look())
        l->setFont(applicationFont);
}

QByteArray UserData::readStyleData(const QString& style) const
{
    if (!programData)
        return QByteArray();
    for (const StyleData* record : programData->getStyles()) {
        // Records with another name or an inaccessible file are passed over; the first that fits
        // decides, even if its sheet turns out empty.
        if (record->name != style || isFileAccessible(record->fullpath) != 0)
            continue;
        QByteArray sheet;
        QString reason;
        readRegularFile(record->fullpath, maxFileBytes, &sheet, &reason);
        return sheet;
    }
    return QByteArray();
}

void UserData::setApplicationStyle(const QString& style)
{
    // Null without program data. A style record is then still recorded by name below, but nothing
    // is applied.
    ApplicationLook* app = look();
    if (programData) {
        for (const StyleData* record : programData->getStyles()) {
            if (record->name != style || isFileAccessible(record->fullpath) != 0)
                continue;
            const QString sheet = QString::fromUtf8(readStyleData(style).constData());
            // An empty sheet ends the search through the records, and the name is tried as a
            // built-in style next.
            if (sheet.isEmpty())
                break;
            if (app) {
                app->setStyle(record->baseStyle);
                app->setStyleSheet(sheet);
            }
            applicationStyle = record->name;
            markChanged(kApplicationStyle);
            applyApplicationFont();
            saveFile();
            return;
        }
    }
    if (app && app->styleNames().contains(style)) {
        app->setStyle(style);
        applicationStyle = style;
        markChanged(kApplicationStyle);
        applyApplicationFont();
        saveFile();
        return;
    }
    if (style == QLatin1String("Fusion")) {
        // Qt without its Fusion style: record the name all the same.
        applicationStyle = style;
        markChanged(kApplicationStyle);
        saveFile();
        return;
    }
    // The recursion is one level deep: "Fusion" returns from one of the branches above, at the
    // latest from the one that only records the name.
    setApplicationStyle(QStringLiteral("Fusion"));
    applyApplicationFont();
}
