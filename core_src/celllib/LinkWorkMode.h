#pragma once

#include <QList>
#include <QStringList>

class CellWorkMode;

// A link from a work mode to a group pin: the values and bit indices of the
// mode that act on that pin. Owned by its work mode (CellWorkMode::links);
// the pin's `links` list only refers to it.
class LinkWorkMode
{
public:
    CellWorkMode* workMode = nullptr;
    QStringList values;
    QList<int> indices;
    int priority = 0;
};
