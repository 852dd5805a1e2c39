#pragma once

#include <QFileDialog>
#include <QString>

// The save dialog of the system: a file dialog in save mode that adds the
// chosen filter's extension to a name that does not end with it.
class SaveFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit SaveFileDialog(QWidget* parent);

    // The chosen path with the selected filter's extension added; empty when
    // cancelled. `filter` holds name filters separated by ";;". Goes through
    // DialogSeam when an answerer is installed.
    QString getFileName(const QString& caption, const QString& dir, const QString& filter);
};

// The filters of a ";;"-separated list, each trimmed, empty parts kept.
QStringList splitNameFilters(const QString& filter);

// `path` with the extension of the selected name filter appended when it does
// not already end with it; unchanged for "All" and "(*)" filters and filters
// without a "(*...)" pattern.
QString applySelectedFilterSuffix(const QString& path, const QString& selectedFilter);
