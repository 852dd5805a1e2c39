#pragma once

#include <cstdint>

#include "text/String.h"

// One request of zkm_addBuffer: put a buffer element on the connections from
// a driver (type or cell, optionally one pin) to a load.
struct AddElementCommandData
{
    String driverName;
    String driverPin;          // empty: any pin
    String loadName;
    String loadPin;            // empty: any pin
    String bufferType;
    std::int32_t copyBuffer = 0; // 1: one buffer per load
    std::int32_t inverted = 0;   // 1 after -inv
};
