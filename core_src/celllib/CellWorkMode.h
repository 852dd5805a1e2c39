#pragma once

#include "celllib/WorkModeType.h"

#include <QList>
#include <QString>
#include <QStringList>

class FuncWorkMode;
class LinkWorkMode;

// One configuration work mode of the cells of a group.
class CellWorkMode
{
public:
    CellWorkMode() = default;
    explicit CellWorkMode(const QString& name);
    ~CellWorkMode();
    CellWorkMode(const CellWorkMode&) = delete;
    CellWorkMode& operator=(const CellWorkMode&) = delete;

    QString name;
    QString tcl_name;
    WorkModeType modeType = WORK_MODE_STATIC;
    QString shown_name_eng;
    QString shown_name_rus;
    int width = 1;
    QString valueType;
    QStringList values;
    QStringList shown_values_eng;
    QStringList shown_values_rus;
    int default_value = -1;
    int default_bin_value = -1;
    QString group;
    bool no_bits = false;
    QList<int> indices;
    QList<FuncWorkMode*> funcs;     // owned
    QList<LinkWorkMode*> links;     // owned; each also sits in its pin's `links`
};
