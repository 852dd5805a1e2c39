#pragma once

// Kind of a library pin object; PIN_TYPE_BUS marks a CellBus.
enum PinWidthType {
    PIN_TYPE_PIN = 0,
    PIN_TYPE_BUS = 1,
    PIN_TYPE_NONE = 2
};
