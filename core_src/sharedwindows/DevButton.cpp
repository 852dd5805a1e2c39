/*
 * Shows a developer's picture, name and position stacked in one clickable card, sized by the
 * screen, and opens the full card from its own copy of the data.
 */
#include "sharedwindows/DevButton.h"

#include "sharedwindows/AboutFlowWindow.h"
#include "sharedwindows/DevWidget.h"

#include "ui/WidgetHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

DevButton::DevButton(const DeveloperData& data)
    : AboutCardButton()
    , devData(data)
{
    auto* layout = new QVBoxLayout(this);
    lPic = new QLabel(this);
    lPic->setAlignment(Qt::AlignCenter);
    lPic->setPixmap(roundPixmap(pictureFromFile(devData.pic), aboutPictureSide(this)));
    lName = new QLabel(devData.name, this);
    lName->setAlignment(Qt::AlignCenter);
    lName->setWordWrap(true);
    QFont bold = QApplication::font();
    bold.setWeight(75);
    lName->setFont(bold);
    lPos = new QLabel(devData.position, this);
    lPos->setAlignment(Qt::AlignCenter);
    layout->addWidget(lPic);
    layout->addWidget(lName);
    layout->addWidget(lPos);
    connect(this, &DevButton::clicked, this, &DevButton::slotClicked);
}

void DevButton::slotClicked()
{
    // The card has no parent and frees itself when closed, so repeated clicks open separate cards.
    auto* card = new DevWidget(devData);
    card->setAttribute(Qt::WA_DeleteOnClose);
    card->show();
}
