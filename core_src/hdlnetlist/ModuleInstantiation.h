#pragma once

#include <QList>
#include <QPair>
#include <QString>

// One instantiation of a module inside another: the module name as written,
// the instance name and the (child port bit, parent signal bit) pairs.
class ModuleInstantiation
{
public:
    QString moduleName;
    QString instanceName;
    QList<QPair<QString, QString>> connections;
};
