#include "programdata/UserData.h"

#include "foundation/utils.h"
#include "programdata/ApplicationLook.h"
#include "programdata/ConfigExpressions.h"
#include "programdata/ProgramData.h"
#include "resources/StyleData.h"

#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {

const QString kLanguage = QStringLiteral("language");
const QString kDefaultProjectsDir = QStringLiteral("defaultProjectsDir");
const QString kEditorFont = QStringLiteral("editorFont");
const QString kApplicationFont = QStringLiteral("applicationFont");
const QString kConsoleFont = QStringLiteral("consoleFont");
const QString kApplicationStyle = QStringLiteral("applicationStyle");


// The value after "key=": a quoted text (closed) is taken whole and
// unescaped; otherwise the text up to a "#" comment, after its last "=",
// trimmed.
QString decodeValue(const QString& rest)
{
    const QString text = rest.trimmed();
    if (text.startsWith(QLatin1Char('"'))) {
        QString value;
        for (int i = 1; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('"'))
                return value;
            if (c == QLatin1Char('\\') && i + 1 < text.size()) {
                const QChar next = text.at(++i);
                value += next == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
                       : next == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                       : next;
                continue;
            }
            value += c;
        }
        // No closing quote: read as a plain value.
    }
    QString plain = rest;
    const int comment = plain.indexOf(QLatin1Char('#'));
    if (comment >= 0)
        plain.truncate(comment);
    return plain.split(QLatin1Char('=')).last().trimmed();
}

} // namespace

UserData::UserData(const QString& path, ProgramData* data)
{
    if (path.isEmpty())
        return;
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

    editorFont = defaultEditorFont;
    applicationFont = defaultApplicationFont;
    consoleFont = defaultConsoleFont;

    defaultApplicationFont.setPointSize(10);
    defaultConsoleFont.setPointSize(10);
}

void UserData::load()
{
    initDefaults();
    QFile file(filepath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    while (!file.atEnd())
        readLine(QString::fromUtf8(file.readLine()));
    file.close();

    if (applicationStyle.isEmpty())
        applicationStyle = QStringLiteral("Light");
    setApplicationStyle(applicationStyle);
}

void UserData::readLine(const QString& line)
{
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
    const bool plain = !value.contains(QLatin1Char('#')) && !value.contains(QLatin1Char('='))
                       && !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'))
                       && !value.startsWith(QLatin1Char('"')) && value == value.trimmed();
    if (plain)
        return value;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            quoted += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            quoted += QLatin1String("\\r");
        else
            quoted += c;
    }
    return quoted + QLatin1Char('"');
}

void UserData::saveFile()
{
    QSaveFile file(filepath);
    if (filepath.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QString text;
    auto line = [&text](const QString& key, const QString& value) {
        text += key + QLatin1Char('=') + UserData::encodeValue(value) + QLatin1Char('\n');
    };
    if (!language.isEmpty())
        line(kLanguage, language);
    if (!defaultProjectsDir.isEmpty())
        line(kDefaultProjectsDir, defaultProjectsDir);
    line(kEditorFont, editorFont.toString());
    line(kApplicationFont, applicationFont.toString());
    line(kConsoleFont, consoleFont.toString());
    line(kApplicationStyle, applicationStyle);
    for (const auto& pair : otherVarsList)
        line(pair.first, pair.second);
    file.write(text.toUtf8());
    file.commit();
}

void UserData::setOtherVar(const QString& name, const QString& value)
{
    const auto known = otherVarIndex.constFind(name);
    if (known != otherVarIndex.constEnd()) {
        otherVarsList[known.value()].second = value;
    } else {
        otherVarIndex.insert(name, otherVarsList.size());
        otherVarsList.append({name, value});
    }
    if (programData && name.startsWith(QLatin1Char('$')))
        programData->expressions().setValue(name, value);
}

void UserData::setLanguage(const QString& lang)
{
    language = lang;
    saveFile();
}

void UserData::setDefaultProjectsDir(const QString& dir)
{
    defaultProjectsDir = dir;
    saveFile();
}

void UserData::setEditorFont(const QString& font)
{
    editorFont.fromString(font);
    saveFile();
}

void UserData::setApplicationFont(const QString& font)
{
    applicationFont.fromString(font);
    saveFile();
}

void UserData::setConsoleFont(const QString& font)
{
    consoleFont.fromString(font);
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
        if (record->name != style || isFileAccessible(record->fullpath) != 0)
            continue;
        QFile file(record->fullpath);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QByteArray();
        return file.readAll();
    }
    return QByteArray();
}

void UserData::setApplicationStyle(const QString& style)
{
    ApplicationLook* app = look();
    if (programData) {
        for (const StyleData* record : programData->getStyles()) {
            if (record->name != style || isFileAccessible(record->fullpath) != 0)
                continue;
            const QString sheet = QString::fromUtf8(readStyleData(style).constData());
            if (sheet.isEmpty())
                break;
            if (app) {
                app->setStyle(record->baseStyle);
                app->setStyleSheet(sheet);
            }
            applicationStyle = record->name;
            applyApplicationFont();
            saveFile();
            return;
        }
    }
    if (app && app->styleNames().contains(style)) {
        app->setStyle(style);
        applicationStyle = style;
        applyApplicationFont();
        saveFile();
        return;
    }
    if (style == QLatin1String("Fusion")) {
        // Qt without its Fusion style: record the name all the same.
        applicationStyle = style;
        saveFile();
        return;
    }
    setApplicationStyle(QStringLiteral("Fusion"));
    applyApplicationFont();
}
