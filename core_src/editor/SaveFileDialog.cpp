/*
 * Asks the user for a path to save to and completes its extension. getFileName splits the filter
 * string, gets a path and a chosen filter either from DialogSeam or from running the dialog
 * itself, and then passes both through applySelectedFilterSuffix, so the two routes follow the
 * same suffix rule.
 */
#include "SaveFileDialog.h"

#include "ui/DialogSeam.h"

#include <QFileInfo>
#include <QRegularExpression>

SaveFileDialog::SaveFileDialog(QWidget* parent) : QFileDialog(parent)
{
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::DontResolveSymlinks);
}

QStringList splitNameFilters(const QString& filter)
{
    QStringList parts = filter.split(QStringLiteral(";;"), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (QString& part : parts)
        part = part.trimmed();
    return parts;
}

QString applySelectedFilterSuffix(const QString& path, const QString& selectedFilter)
{
    if (selectedFilter.contains(QLatin1String("(*)")) || selectedFilter.contains(QLatin1String("All")))
        return path;
    // Captures what stands between "(*" and the next ")": "Verilog (*.v)" gives ".v", so "top"
    // becomes "top.v" while "top.v" stays as it is.
    static const QRegularExpression pattern(QStringLiteral("(?<=\\(\\*).+?(?=\\))"));
    const QRegularExpressionMatch match = pattern.match(selectedFilter);
    if (!match.hasMatch())
        return path;
    const QString suffix = match.captured(0);
    if (path.endsWith(suffix, Qt::CaseSensitive))
        return path;
    return path + suffix;
}

QString SaveFileDialog::getFileName(const QString& caption, const QString& dir, const QString& filter)
{
    const QStringList filters = splitNameFilters(filter);
    const QFileInfo start(dir);
    QString path;
    QString selected;
    if (DialogSeam::hasAnswerer()) {
        DialogRequest request;
        request.kind = DialogRequest::SaveFileName;
        request.title = caption;
        request.directory = dir;
        request.details = filters.join(QStringLiteral(";;"));
        const DialogAnswer answer = DialogSeam::ask(request);
        if (answer.paths.isEmpty() || answer.paths.first().isEmpty())
            return QString();
        path = answer.paths.first();
        // An answer without a filter counts as the first one, matching the preselection made in
        // the dialog branch.
        selected = answer.selectedFilter.isEmpty() ? filters.value(0) : answer.selectedFilter;
    } else {
        // An existing file as `dir` opens its folder with the name filled in; anything else is
        // taken as the folder itself.
        if (start.isFile()) {
            setDirectory(start.absolutePath());
            selectFile(start.fileName());
        } else {
            setDirectory(dir);
        }
        setWindowTitle(caption);
        setNameFilters(filters);
        if (!filters.isEmpty())
            selectNameFilter(filters.first());
        if (exec() != QDialog::Accepted || selectedFiles().isEmpty())
            return QString();
        path = selectedFiles().first();
        selected = selectedNameFilter();
    }
    return applySelectedFilterSuffix(path, selected);
}
