#pragma once

#include "sharedwindows/TeamData.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

// The product or one of its tools in the about data ("tools" is read by the
// about box, not here).
struct ToolData {
    ToolData() = default;
    explicit ToolData(const QJsonObject& object);

    QString name;
    QString icon;
    QString site;
    QString mail;
    QString version;
    QString copyright;
    QString copyrightInfo;
    QString description;
    QString versionFile;
    QVector<TeamData> teams;
};
