#pragma once

// Verilog literals of a gate-level netlist (sized constants, LUT truth
// tables, parameter values) and the conversions between textual bases and
// the sized binary form: a decimal width, "'b" and exactly that many digits,
// most significant first (8'b10100101).
//
// The conversions throw std::invalid_argument or std::out_of_range for a
// size or number without digits or beyond its 64-bit range, and
// std::length_error for a width beyond maxLiteralWidth.

#include <cstdint>

#include "text/String.h"
#include "text/StringList.h"

// What x and z bits of literals become: 0 GND, anything else VDD.
extern std::int16_t xValue;
extern std::int16_t zValue;

// Literals wider than this are refused (a hostile size would otherwise
// allocate without bound).
constexpr long long maxLiteralWidth = 1LL << 24;

class VerilogValue
{
public:
    enum Kind { None = 0, Other = 1, Integer = 2, Real = 4, Quoted = 8 };

    String text;
    int kind = None;
    String bits; // sized binary form of an integer with a base part, else empty
    bool negative = false;
    union {
        long long integer; // kind Integer
        double real;       // kind Real
    } value{0};

    VerilogValue() = default;
    VerilogValue(const VerilogValue&) = default;
    VerilogValue& operator=(const VerilogValue&) = default;
    explicit VerilogValue(const String& text);

    void parse();
    void parseAsInteger();
    void parseAsReal();

    String toBits() const;      // the digits of bits, most significant first
    String toTable() const;     // toBits reversed: index 0 is the least significant bit
    StringList toVddGnd() const; // one supply-net name per digit of toBits
};

String convertBinToBin(const String& text);
String convertOctToBin(const String& text);
String convertHexToBin(const String& text);
String convertDecToBin(const String& text, int width);
long long convertBinToLLong(const String& text);
unsigned long long convertBinToULLong(const String& text);
StringList convertBinaryToVDDGNDArray(const String& text);

// Renderings of flag values given as bare binary digits.
String binToDec(const String& bits);
String binToHex(const String& bits);
String binToOct(const String& bits);
