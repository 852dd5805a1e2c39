#pragma once

#include "sharedwindows/DeveloperData.h"

#include <QWidget>

class QLabel;

// The card of one developer: picture, name, position, period, contact and
// free text.
class DevWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DevWidget(const DeveloperData& data);

private:
    QLabel* lPic = nullptr;
    QLabel* lPos = nullptr;
    QLabel* lName = nullptr;
    QLabel* lPeriod = nullptr;
    QLabel* lContact = nullptr;
    QLabel* lInfo = nullptr;
    DeveloperData devData;
};
