/*
 * Gathers one chip's parameters, cell types, corners and options in public fields. The pointer
 * lists differ in ownership: corners and options die with the chip, while the cell groups are
 * borrowed from the core.
 */
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CellGroup;
class ChipPvt;
class ToolOption;

// A chip of a core ("chip" block) with its files, cell types, options and
// PVT corners.
class KelProjectChip
{
public:
    KelProjectChip() = default;
    ~KelProjectChip();
    // Copying is barred because a second record would delete the same corners and options again.
    KelProjectChip(const KelProjectChip&) = delete;
    KelProjectChip& operator=(const KelProjectChip&) = delete;

    QString chip_name;
    QString chip_project;
    QString chip_family;
    QString chip_manufacturer;
    QString chip_param_le;
    QString chip_param_io;
    QString chip_param_current;
    QString chip_param_voltage;
    QString chip_param_temperature;
    QString chip_param_power_consumption;
    QString chip_core_script;
    QString chip_index;
    QString chip_place;
    QString chip_ext;
    QString chip_spfiles_dir;
    QString chip_num_of_inputs;
    QStringList chip_not_editable_cells;
    bool chip_ip_lock_positions = false;
    QStringList chip_le_types;
    QStringList chip_io_types;
    bool chip_specialized_ios = false;
    QStringList chip_io_input_names;
    QStringList chip_io_output_names;
    QStringList chip_another_types;
    // The core's groups selected for this chip (not owned).
    QList<CellGroup*> chip_cell_groups;
    // Owned, like chip_options below: the destructor deletes both lists, so a pointer taken from
    // either is dead once the chip is gone.
    QList<ChipPvt*> chip_pvts;
    QList<ToolOption*> chip_options;
    QString configFile;
    QString configDir;
    QList<QPair<QString, QString>> variableRedefinitionList;
    QStringList excludedOptionsList;
    QString chip_library_reference;
};
