#pragma once

#include <QString>
#include <QStringList>

// A named group of options ("options_group" block); options name it in
// their "option_group" key.
class OptionsGroup
{
public:
    OptionsGroup() = default;
    explicit OptionsGroup(const QStringList& lines);

    void initFromConfig(const QStringList& lines);

    QString getName() const { return name; }
    QString getShownName() const { return shown_name; }
    QString getShownNameRus() const { return shown_name_rus; }

    QString name;
    QString shown_name;
    QString shown_name_rus;
};
