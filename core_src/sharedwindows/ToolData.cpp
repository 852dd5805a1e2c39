/*
 * Copies one tool's texts out of its JSON object by key, an example being "version_file" for
 * versionFile, then builds one team record from each object that "teams" yields, keeping their
 * order.
 */
#include "sharedwindows/ToolData.h"

#include "sharedwindows/AboutJson.h"

ToolData::ToolData(const QJsonObject& object)
    : name(aboutText(object, "name"))
    , icon(aboutText(object, "icon"))
    , site(aboutText(object, "site"))
    , mail(aboutText(object, "mail"))
    , version(aboutText(object, "version"))
    , copyright(aboutText(object, "copyright"))
    , copyrightInfo(aboutText(object, "copyright_info"))
    , description(aboutText(object, "description"))
    , versionFile(aboutText(object, "version_file"))
{
    for (const QJsonObject& team : aboutObjects(object, "teams"))
        teams.append(TeamData(team));
}
