#pragma once

#include "foundation/Enums.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CellGroup;
class HDLFileData;
class KelProjectChip;
class ToolOption;

// An FPGA core of the installation configuration ("project" block): its
// place-route tool, library files, flows, options and chips.
class KelProjectData
{
public:
    KelProjectData() = default;
    ~KelProjectData();
    KelProjectData(const KelProjectData&) = delete;
    KelProjectData& operator=(const KelProjectData&) = delete;

    QString core_name;
    QString core_path;
    QString core_executable;
    QString default_core_executable;
    QString core_library_dir;
    QString core_le_liberty;
    QString core_io_liberty;
    QStringList core_another_libertys;
    QString core_le_tcl;
    QString core_io_tcl;
    QStringList core_another_tcls;
    QString core_le_verilog;
    QString core_io_verilog;
    QStringList core_another_verilogs;
    QString core_le_type;
    QString core_io_type;
    QStringList core_another_types;
    QString core_cell_defines;
    QList<FlowType> core_flows;
    QList<ToolOption*> core_options;
    // Filled by the cell-library reader; the records live as long as the
    // configuration model.
    QList<HDLFileData*> core_file_datas;
    QList<CellGroup*> core_cell_groups;
    QList<KelProjectChip*> core_chips;
    QString configFile;
    QString configDir;
    QList<QPair<QString, QString>> variableRedefinitionList;
    QStringList excludedOptionsList;
};
