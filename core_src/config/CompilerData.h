/*
 * Holds one synthesis tool's settings as plain public fields, plus the options it owns.
 */
#pragma once

#include <QList>
#include <QString>

class ToolOption;

// A synthesis tool of the installation configuration ("compiler" block).
class CompilerData
{
public:
    CompilerData() = default;
    ~CompilerData();
    // A copy would hold the same option pointers and delete them a second time.
    CompilerData(const CompilerData&) = delete;
    CompilerData& operator=(const CompilerData&) = delete;

    QString name;
    QString shown_name;
    QString exec_path;
    QString default_path;
    QString default_script_template;
    QString gen_proc_name;
    QString script_option;
    QString result_suffix;
    QString working_dir;
    QString kel_option;
    bool has_lut_flow = false;
    bool has_lib_flow = false;
    // Owned: the destructor deletes them, so no other owner may.
    QList<ToolOption*> options;
    QString configFile;
    QString configDir;
};
