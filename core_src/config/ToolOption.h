#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class ConfigValueEvaluator;
class OptionTreeGroup;

// One option of an external tool, a synthesis tool, a core, a chip or of the
// general options: how it is written on the command line, how the editors
// present it, its current value and state, and a backup of it as loaded.
class ToolOption
{
public:
    ToolOption() = default;
    // Values are evaluated by `evaluator` (kept as written without one).
    ToolOption(const QStringList& lines, ConfigValueEvaluator* evaluator);
    ~ToolOption();
    ToolOption(const ToolOption&) = delete;
    ToolOption& operator=(const ToolOption&) = delete;

    // Reads the lines of one option block (header line first).
    void initFromConfig(const QStringList& lines, ConfigValueEvaluator* evaluator);
    // Fills `variants` from `values_range` of a "variant" option.
    void createVariantsList();
    void makeDefaultBackup();
    void applyDefaultBackup();

    // The file-name pattern (regular-expression form) of a filter text such
    // as "HDL files (*.v *.sv);;All (*)".
    static QString filterToPattern(const QString& filterText);

    QString signature;
    QString data_type;
    QString values_range;
    QString default_value;
    QString strong_value;
    QString desc_short_eng;
    QString desc_short_rus;
    QString desc_full_eng;
    QString desc_full_rus;
    QString value;
    QString state = QStringLiteral("0");
    QString is_static = QStringLiteral("0");
    QString without_signature = QStringLiteral("0");
    QString not_editable = QStringLiteral("0");
    QString off_on_empty = QStringLiteral("0");
    QString default_state = QStringLiteral("0");
    QString quotes = QStringLiteral("0");
    QString checkable = QStringLiteral("0");
    QString gen_script_option = QStringLiteral("0");
    QString filter;
    QString explorer_filter;
    QString source;
    QString option_group;
    QString configFile;
    QString configDir;
    QString add_to_clear_run = QStringLiteral("0");
    QList<OptionTreeGroup*> groups;
    QString opened_files_destination_group;
    QMap<QString, QString> variants;
    ToolOption* defaultBackup = nullptr;

private:
    void copyBackupMembers(const ToolOption& from);

    // The tree groups this option read; the backup shares them.
    QList<OptionTreeGroup*> ownedGroups;
};
