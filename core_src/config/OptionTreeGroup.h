#pragma once

#include <QString>
#include <QStringList>

class ConfigValueEvaluator;

// A "group" block inside a file-tree option: one top-level entry of the tree.
class OptionTreeGroup
{
public:
    OptionTreeGroup() = default;
    // Values are evaluated by `evaluator` (kept as written without one).
    OptionTreeGroup(const QStringList& lines, ConfigValueEvaluator* evaluator);

    void initFromConfig(const QStringList& lines, ConfigValueEvaluator* evaluator);

    QString getName() const { return name; }
    QString getAltName() const { return altName; }
    QString getFilter() const { return filter; }
    QString getFrom() const { return from; }
    QString getParent() const { return parent; }
    QString getAuto_selection() const { return auto_selection; }
    QString getOpen_button() const { return open_button; }
    QString getVariants() const { return variants; }
    QString getValue() const { return value; }

    QString name;
    QString altName;
    QString filter;
    QString from;
    QString parent;
    QString auto_selection = QStringLiteral("0");
    QString open_button = QStringLiteral("0");
    QString variants;
    QString value;
};
