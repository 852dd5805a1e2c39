#pragma once

// The pins a control net reaches, counted by role, and the role they give
// the net's port: clock, reset, set or data.

#include "text/CellPort.h"

struct PinRoleCounts
{
    unsigned clock = 0;
    unsigned reset = 0;
    unsigned set = 0;
    unsigned data = 0; // every other role

    void count(unsigned role)
    {
        switch (role) {
        case CellPort::CLOCK:
            ++clock;
            break;
        case CellPort::RESET:
            ++reset;
            break;
        case CellPort::SET:
            ++set;
            break;
        default:
            ++data;
        }
    }

    // Reset and set pins count as clock pins when asked, else as data pins.
    // With clocks allowed into logic (`toLogic`) a port with clock pins is a
    // clock; `clockMajority` then asks for fewer data than clock pins.
    unsigned role(bool resetsAsClocks, bool setsAsClocks, bool toLogic, bool clockMajority) const
    {
        unsigned clocks = clock;
        unsigned datas = data;
        (resetsAsClocks ? clocks : datas) += reset;
        (setsAsClocks ? clocks : datas) += set;
        const bool isClock = toLogic ? (clockMajority ? datas < clocks : clocks != 0) : (clocks != 0 && datas == 0);
        if (isClock)
            return CellPort::CLOCK;
        if (reset > data && reset > set)
            return CellPort::RESET;
        if (set > data && set > reset)
            return CellPort::SET;
        return CellPort::DATA;
    }
};
