#pragma once

#include <QList>
#include <QString>
#include <QVector>

class ProgramData;
class ToolOption;

// The option state of the whole configuration (every option of the tools,
// synthesis tools, cores, chips and the general options: values, states and
// the fields a chip's redefinitions may change), taken before a project
// loads and put back when the load fails, so that the open project keeps
// its settings.
class OptionStateSnapshot
{
public:
    explicit OptionStateSnapshot(const ProgramData& data);
    void restore() const;

private:
    struct Saved {
        ToolOption* option;
        QVector<QString> fields;
    };
    QList<Saved> saved;
};
