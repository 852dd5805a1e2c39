#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The text of `key`; empty when it is missing or not a JSON string.
inline QString aboutText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// The elements of the array at `key` as objects (a non-object element reads
// as an empty object); empty when `key` holds no array.
inline QList<QJsonObject> aboutObjects(const QJsonObject& object, const char* key)
{
    QList<QJsonObject> out;
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isArray())
        return out;
    for (const QJsonValue& element : value.toArray())
        out << element.toObject();
    return out;
}
