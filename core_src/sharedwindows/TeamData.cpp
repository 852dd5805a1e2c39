/*
 * Reads a team from a JSON object, keeping its developers in the order of "devs".
 */
#include "sharedwindows/TeamData.h"

#include "sharedwindows/AboutJson.h"

TeamData::TeamData(const QJsonObject& object)
    : name(aboutText(object, "name"))
    , icon(aboutText(object, "icon"))
{
    for (const QJsonObject& dev : aboutObjects(object, "devs"))
        devs.append(DeveloperData(dev));
}
