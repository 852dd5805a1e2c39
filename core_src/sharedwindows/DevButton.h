#pragma once

#include "sharedwindows/DeveloperData.h"

#include "sharedwindows/AboutCardButton.h"

class QLabel;

// A clickable picture, name and position of one developer; a click opens
// the developer's card.
class DevButton : public AboutCardButton
{
    Q_OBJECT

public:
    explicit DevButton(const DeveloperData& data);

    const DeveloperData& data() const { return devData; }

public slots:
    void slotClicked();

private:
    QLabel* lPic = nullptr;
    QLabel* lPos = nullptr;
    QLabel* lName = nullptr;
    DeveloperData devData;
};
