/*
 * Holds one external tool's texts, paths and templates as plain public fields, plus the options it
 * owns.
 */
#pragma once

#include <QList>
#include <QString>

class ToolOption;

// An external tool of the installation configuration ("tool" block).
class ExternalToolData
{
public:
    ExternalToolData() = default;
    ~ExternalToolData();
    // Copying is barred because two records would then delete the same options.
    ExternalToolData(const ExternalToolData&) = delete;
    ExternalToolData& operator=(const ExternalToolData&) = delete;

    QString name;
    QString showing_name;
    QString description;
    QString description_alt;
    QString type;
    QString working_dir;
    QString root_dir;
    QString exec;
    QString icon;
    QString output_filename_template;
    QString input_filename_template;
    QString script_template;
    QString callString;
    QString direct_call;
    QString configFile;
    QString configDir;
    // Owned: an option put here must come from new and have no other owner.
    QList<ToolOption*> options;
};
