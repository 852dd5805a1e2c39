#pragma once

#include <QString>
#include <QStringList>

class ConfigValueEvaluator;

// A named group of options ("options_group" block); options name it in
// their "option_group" key.
class OptionsGroup
{
public:
    OptionsGroup() = default;
    // Values are evaluated by `evaluator` (kept as written without one).
    OptionsGroup(const QStringList& lines, ConfigValueEvaluator* evaluator);

    void initFromConfig(const QStringList& lines, ConfigValueEvaluator* evaluator);

    QString getName() const { return name; }
    QString getShownName() const { return shown_name; }
    QString getShownNameRus() const { return shown_name_rus; }

    QString name;
    QString shown_name;
    QString shown_name_rus;
};
