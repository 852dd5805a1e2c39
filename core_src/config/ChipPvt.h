#pragma once

#include <QString>

// A process/voltage/temperature corner of a chip ("chip_pvt" block).
// Voltage and temperature are taken from the name: "ff_V1.32_Tm40" gives
// "1.32" and "m40" (the letter m stands for a minus sign).
class ChipPvt
{
public:
    QString signature;
    QString name;
    QString dir;
    QString temperature;
    QString voltage;
};
