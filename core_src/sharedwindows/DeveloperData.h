#pragma once

#include <QJsonObject>
#include <QString>

// One developer of a team in the about data.
struct DeveloperData {
    DeveloperData() = default;
    // Every member from its key; a missing or non-text value reads as empty.
    explicit DeveloperData(const QJsonObject& object);

    QString name;
    QString pic;
    QString period;
    QString position;
    QString contact;
    QString info;
};
