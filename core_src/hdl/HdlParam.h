#pragma once

#include <QString>

// One parameter of a design unit: its name, its range as written (empty when
// it has none) and its default value as written.
class HdlParam
{
public:
    QString name;
    QString busRange;
    QString value;
};
