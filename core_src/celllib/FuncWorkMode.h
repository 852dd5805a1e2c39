#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One function of a configuration work mode.
class FuncWorkMode
{
public:
    QString name;
    QStringList values;
    QList<int> indices;
};
