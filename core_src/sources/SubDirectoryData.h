#pragma once

#include <QString>
#include <QStringList>

// A kind of project sub-directory ("sub_directory" block, or one of the
// project's built-in source folders).
class SubDirectoryData
{
public:
    SubDirectoryData() = default;

    QString name;
    QString shown_name_eng;
    QString shown_name_rus;
    QString directory;
    QStringList extensions;
    QStringList auto_extensions;
    bool simulate_flow = false;
    bool auto_update = true;
    bool parse_enabled = false;
    bool top_enabled = false;
    bool add_project_dir = false;
};
