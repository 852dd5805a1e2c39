#pragma once

#include "sharedwindows/TeamData.h"

#include "sharedwindows/AboutCardButton.h"

class QLabel;

// A clickable picture and name of one development team; a click opens the
// window of its developers.
class TeamButton : public AboutCardButton
{
    Q_OBJECT

public:
    explicit TeamButton(const TeamData& data);

    const TeamData& data() const { return teamData; }

public slots:
    void slotClicked();

private:
    QLabel* lPic = nullptr;
    QLabel* lName = nullptr;
    TeamData teamData;
};
