#pragma once

#include "sharedwindows/DeveloperData.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

// One development team in the about data.
struct TeamData {
    TeamData() = default;
    explicit TeamData(const QJsonObject& object);

    QString name;
    QString icon;
    QVector<DeveloperData> devs;
};
