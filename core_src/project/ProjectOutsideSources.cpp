// Files a project names outside its folder: whether saves copy them into
// the backup folder, asked once per project and user.
#include "project/ProjectData.h"

#include "foundation/ProblemReporter.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/UserData.h"
#include "project/FolderBounds.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

// Files named in the question's text; the details list them all.
constexpr int shownOutsideFiles = 10;

} // namespace

QString ProjectData::settingsIdentity() const
{
    const QString canonical = QFileInfo(fullPath).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(fullPath).absoluteFilePath()) : canonical;
}

QString ProjectData::settingsKey() const
{
    return QStringLiteral("outsideFiles.")
           + QString::fromLatin1(
               QCryptographicHash::hash(settingsIdentity().toUtf8(), QCryptographicHash::Sha1).toHex());
}

QHash<QString, bool> ProjectData::rememberedOutsideAnswers() const
{
    QHash<QString, bool> answers;
    const UserData* user = p_data->getUserData();
    if (!user || fullPath.isEmpty())
        return answers;
    const QString key = settingsKey();
    for (const auto& variable : user->getOtherVarsList()) {
        if (variable.first != key)
            continue;
        // "{<project file>, +<allowed>, -<refused>, ...}"
        const QStringList fields = listFields(variable.second);
        if (fields.value(0) != settingsIdentity())
            break;
        for (int i = 1; i < fields.size(); ++i) {
            const QString& field = fields.at(i);
            if (field.size() > 1 && (field.at(0) == QLatin1Char('+') || field.at(0) == QLatin1Char('-')))
                answers.insert(field.mid(1), field.at(0) == QLatin1Char('+'));
        }
        break;
    }
    return answers;
}

void ProjectData::rememberOutsideAnswers(const QStringList& listed)
{
    outsideAnswersChanged = false;
    UserData* user = p_data->getUserData();
    if (!user || fullPath.isEmpty())
        return;
    QStringList fields{settingsIdentity()};
    QSet<QString> written;
    // The tabs' answers too: they are asked in the same question.
    for (const QString& source : listed + openedFiles) {
        const auto answer = outsideAnswers.constFind(source);
        if (answer == outsideAnswers.constEnd() || written.contains(source))
            continue;
        written.insert(source);
        fields << (answer.value() ? QLatin1Char('+') : QLatin1Char('-')) + source;
    }
    const QString key = settingsKey();
    const QString value = listValue(fields);
    bool stored = false;
    for (const auto& variable : user->getOtherVarsList()) {
        if (variable.first != key)
            continue;
        if (variable.second == value)
            return;
        stored = true;
    }
    if (!stored && fields.size() == 1)
        return;
    user->setOtherVar(key, value);
    user->saveFile();
}

void ProjectData::askAboutOutsideSources()
{
    outsideAnswers = rememberedOutsideAnswers();
    outsideAnswersChanged = false;
    heldUntilAsked.clear();
    // The sources as this opening read them: a name read as no link needs
    // no other look.
    QVector<FileStamp> read;
    const QStringList sources = backupSources(&read);
    // The tab files after the sources: a file outside the folder is opened
    // in a tab only when let in, as it is copied only then.
    const QStringList listed = sources + openedFiles;
    const QSet<QString> tabs(openedFiles.cbegin(), openedFiles.cend());
    const Locale* texts = p_data->getLocale();
    FolderBounds bounds(workingDirectory);
    QStringList asked;
    QStringList shown;
    QSet<QString> seen;
    bool anyTab = false;
    for (int i = 0; i < listed.size(); ++i) {
        const QString& source = listed.at(i);
        if (source.isEmpty() || outsideAnswers.contains(source) || seen.contains(source))
            continue;
        seen.insert(source);
        QString real;
        if (bounds.contains(source, &real, read.value(i).direct))
            continue;
        const QFileInfo target(real);
        if (real.isEmpty() || !target.isFile() || !target.isReadable()) {
            // Nothing to copy now: asked about by an opening that finds it.
            heldUntilAsked.insert(source);
            continue;
        }
        asked << source;
        QString line = real == QDir::cleanPath(source) ? source : QStringLiteral("%1 \u2192 %2").arg(source, real);
        if (tabs.contains(source)) {
            anyTab = true;
            line += texts ? texts->messages.OutsideFileIsTab : QStringLiteral(" (editor tab)");
        }
        shown << line;
    }
    if (!asked.isEmpty()) {
        QStringList lines;
        for (int i = 0; i < shown.size() && i < shownOutsideFiles; ++i)
            lines << shown.at(i).toHtmlEscaped();
        Problem question;
        question.severity = Problem::Question;
        question.title = texts ? texts->messages.Question : QStringLiteral("Question");
        if (shown.size() > shownOutsideFiles) {
            lines << QStringLiteral("\u2026");
            question.details = shown.join(QLatin1Char('\n'));
            question.detailsButton = texts ? texts->buttons.ShowDetails : QStringLiteral("Details");
        }
        const QString text = !texts ? QStringLiteral("%1<br>%2")
                             : anyTab ? texts->messages.Question_OutsideFilesIntoBackupAndTabs12
                                      : texts->messages.Question_OutsideFilesIntoBackup12;
        question.text = text.arg(lines.join(QStringLiteral("<br>")), backupDirectory.toHtmlEscaped());
        // The first answer, the default, Escape's and a headless program's,
        // copies nothing.
        question.buttons = QStringList{
            texts ? texts->buttons.DontCopyOutsideFiles : QStringLiteral("Don't copy"),
            texts ? texts->buttons.KeepOutsideBackups : QStringLiteral("Keep backup copies")};
        question.escapeButton = 0;
        ProblemReporter* reporter = p_data->reporter();
        const int answer = reporter->report(question);
        // A headless program's answer copies nothing and is not kept: the
        // next opening with a person to ask asks again.
        const bool answered = (answer == 0 || answer == 1) && reporter->asksPerson();
        for (const QString& source : asked) {
            if (answered) {
                outsideAnswers.insert(source, answer == 1);
                outsideAnswersChanged = true;
            } else {
                // Closed without an answer: asked again at the next opening.
                heldUntilAsked.insert(source);
            }
        }
    }
    if (outsideAnswersChanged)
        rememberOutsideAnswers(listed);
}

bool ProjectData::tabMayOpen(const QString& path) const
{
    if (heldUntilAsked.contains(path))
        return false;
    if (outsideAnswers.value(path, false))
        return true;
    return !workingDirectory.isEmpty() && FolderBounds(workingDirectory).contains(path);
}

void ProjectData::tabChosenByUser(const QString& path)
{
    // A file the project named (answered or not yet asked) keeps its answer.
    if (loading || path.isEmpty() || outsideAnswers.contains(path) || heldUntilAsked.contains(path))
        return;
    if (workingDirectory.isEmpty() || FolderBounds(workingDirectory).contains(path))
        return;
    outsideAnswers.insert(path, true);
    outsideAnswersChanged = true;
}

bool ProjectData::keptFromBackup(const QString& source) const
{
    if (heldUntilAsked.contains(source))
        return true;
    const auto answer = outsideAnswers.constFind(source);
    return answer != outsideAnswers.constEnd() && !answer.value();
}

bool ProjectData::backupAllowed(const QString& source, FolderBounds& bounds) const
{
    return outsideAnswers.value(source, false) || bounds.contains(source);
}

void ProjectData::chosenByUser(const QString& path)
{
    if (loading || path.isEmpty())
        return;
    heldUntilAsked.remove(path);
    if (!workingDirectory.isEmpty() && FolderBounds(workingDirectory).contains(path))
        return;
    bool& allowed = outsideAnswers[path];
    if (!allowed) {
        allowed = true;
        outsideAnswersChanged = true;
    }
}
