#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

struct FileProblem;
class ApplicationLook;
class Locale;
class ProgramData;

// The settings of one user of a windowed program, kept in a small text file
// of "key=value" lines: language, default projects folder, the editor,
// application and console fonts, the application style and free variables
// (names beginning with "$" are configuration references, which the values
// override). Every setter but setOtherVar rewrites the file.
//
// Several windows share the file: a save takes a lock file, reads the file
// again and changes only the values this program changed. A file that
// exists but cannot be read (also a FIFO or a folder) is reported and never
// written; one that is no text (a NUL byte, not UTF-8) is moved aside like
// an unreadable history and the defaults are used.
//
// File format: a line's key is the text before its first "=", compared
// exactly. A value is either plain (up to a "#" comment; with more "=" the
// text after the last one) or a double-quoted text in which \" and \\ stand
// for a quote and a backslash. The writer quotes values that would not come
// back whole as plain text ("#", "=", a leading quote, surrounding blanks).
class UserData
{
public:
    using VariablesList = QList<QPair<QString, QString>>;
    // The largest settings file read.
    static constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

    // With a non-empty `path` the settings are loaded at once.
    UserData(const QString& path, ProgramData* programData);

    void initDefaults();
    // Defaults, then the file; a file that exists ends with its style applied
    // (which rewrites it).
    void load();
    // Writes this program's changes into the file as it is on disk,
    // atomically; a failure is reported.
    void saveFile();

    // Sets or appends a free variable; a "$" name is also assigned to the
    // configuration. Does not save.
    void setOtherVar(const QString& name, const QString& value);

    void setLanguage(const QString& language);
    void setDefaultProjectsDir(const QString& dir);
    // Fonts in the text form of QFont::toString.
    void setEditorFont(const QString& font);
    void setApplicationFont(const QString& font);
    void setConsoleFont(const QString& font);

    // Applies the style sheet of that name (or a built-in Qt style, else
    // "Fusion") with the application font, records the style and saves.
    void setApplicationStyle(const QString& style);
    // The style sheet of an accessible style record of that name, or empty.
    QByteArray readStyleData(const QString& style) const;

    QString getDefaultProjectsDir() const { return defaultProjectsDir; }
    QString getLanguage() const { return language; }
    QString getApplicationStyle() const { return applicationStyle; }
    QFont getEditorFont() const { return editorFont; }
    QFont getApplicationFont() const { return applicationFont; }
    QFont getConsoleFont() const { return consoleFont; }
    VariablesList getOtherVarsList() const { return otherVarsList; }
    QFont getDefaultEditorFont() const { return defaultEditorFont; }
    QFont getDefaultApplicationFont() const { return defaultApplicationFont; }
    QFont getDefaultConsoleFont() const { return defaultConsoleFont; }

    // Settings-file value text of `value` (quoted when needed).
    static QString encodeValue(const QString& value);

private:
    // Reads one line of the file.
    void readLine(const QString& line);
    // Makes `font` the application's font when an application exists.
    void applyApplicationFont() const;
    ApplicationLook* look() const;
    void markChanged(const QString& key);
    const Locale& texts() const;
    void reportProblem(const QString& text) const;
    void reportWarning(const QString& text) const;
    void reportUnreadable(const QString& reason) const;
    // Moves a file that is no text aside and reports it.
    void keepDamagedFile(const QList<FileProblem>& damage);
    // saveFile's read, merge and write, under the settings lock.
    void saveUnderLock();

    ProgramData* programData = nullptr;
    QString filepath;
    int useAdvancedMode = 0;
    QString defaultProjectsDir;
    QString defaultChipFamily;
    QString defaultChip;
    QString language;
    QFont editorFont;
    QFont applicationFont;
    QFont consoleFont;
    QString applicationStyle;
    VariablesList otherVarsList;
    // Position of each free variable in otherVarsList.
    QHash<QString, int> otherVarIndex;
    QFont defaultEditorFont;
    QFont defaultApplicationFont;
    QFont defaultConsoleFont;
    // The file's lines as read: a save keeps comments, unknown lines and
    // trailing comments, and rewrites only the values that changed.
    QStringList fileLines;
    // Set while the file is read: reading never writes it.
    bool loading = false;
    // The file could not be read: never overwrite it.
    bool writeProtected = false;
    // Keys whose values this program changed since its last save.
    QSet<QString> changedKeys;
};
