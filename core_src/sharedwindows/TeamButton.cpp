/*
 * Shows a team's picture and name as one clickable card and, on a click, builds a window with a
 * button for each developer from its own copy of the team.
 */
#include "sharedwindows/TeamButton.h"

#include "sharedwindows/AboutFlowWindow.h"
#include "sharedwindows/DevButton.h"

#include "ui/WidgetHelpers.h"

#include <QLabel>
#include <QVBoxLayout>

TeamButton::TeamButton(const TeamData& data)
    : AboutCardButton()
    , teamData(data)
{
    auto* layout = new QVBoxLayout(this);
    lPic = new QLabel(this);
    lPic->setAlignment(Qt::AlignCenter);
    lPic->setPixmap(roundPixmap(pictureFromFile(teamData.icon), aboutPictureSide(this)));
    lName = new QLabel(teamData.name, this);
    lName->setAlignment(Qt::AlignCenter);
    lName->setWordWrap(true);
    layout->addWidget(lPic);
    layout->addWidget(lName);
    // The labels cover much of the card, so their events are passed to this object's event filter
    // first.
    lPic->installEventFilter(this);
    lName->installEventFilter(this);
    connect(this, &TeamButton::clicked, this, &TeamButton::slotClicked);
}

void TeamButton::slotClicked()
{
    QList<QWidget*> buttons;
    // Made anew on each click; a team without developers gives an empty list.
    for (const DeveloperData& dev : teamData.devs)
        buttons << new DevButton(dev);
    newAboutFlowWindow(teamData.name + QStringLiteral(" Developers"), buttons)->show();
}
