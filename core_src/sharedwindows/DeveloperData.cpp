/*
 * Reads a developer's texts from a JSON object, one key for each member, without reporting what is
 * absent.
 */
#include "sharedwindows/DeveloperData.h"

#include "sharedwindows/AboutJson.h"

DeveloperData::DeveloperData(const QJsonObject& object)
    : name(aboutText(object, "name"))
    , pic(aboutText(object, "pic"))
    , period(aboutText(object, "period"))
    , position(aboutText(object, "position"))
    , contact(aboutText(object, "contact"))
    , info(aboutText(object, "info"))
{
}
