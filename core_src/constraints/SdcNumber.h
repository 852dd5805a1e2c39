#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Numbers of constraint lines. Times are nanoseconds; a plain decimal may
// carry the suffix "ns". Words with substitutions ("$p", "[expr ...]") are
// no numbers.

// A decimal word ("6.667", "-0.5", "2e-3", "20.000ns"); false otherwise.
bool parseSdcNumber(const QString& word, double* value);
// A whole decimal word ("2", "-1"); false otherwise.
bool parseSdcInteger(const QString& word, int* value);
// A braced list of numbers ("{0 5}", "{ 0.000 10.000 }"); false when the word
// is not a brace group or an item is no number. `items` gets the item words.
bool parseSdcNumberList(const QString& word, QVector<double>* values, QStringList* items = nullptr);
// The shortest general form of at least six significant digits that reads
// back as the same value ("10", "6.667", "1e+06", "1234567").
QString formatSdcNumber(double value);
// A number as the user sets it in a form: six significant digits
// (12345.67 gives 12345.7).
double roundSdcNumber(double value);

// A number of a record with the word it was read from. A value read from a
// file is written back as that word ("20.000ns", "1.0", "20000000") until it
// is set anew; a value set by the program is written in the shortest form
// (decimals) or as a whole number.
template <class T>
struct SdcValue {
    T value{};
    QString word; // as read; empty once the value is set

    SdcValue() = default;
    SdcValue(T v) : value(v) {}
    SdcValue& operator=(T v)
    {
        value = v;
        word.clear();
        return *this;
    }
    operator T() const { return value; }

    // Takes a word: a decimal, or a whole number for whole values; false
    // (and nothing changes) when the word is none.
    bool read(const QString& text)
    {
        T v{};
        if (!parse(text, &v))
            return false;
        value = v;
        word = text;
        return true;
    }
    QString written() const { return word.isEmpty() ? format(value) : word; }

private:
    static bool parse(const QString& text, double* v) { return parseSdcNumber(text, v); }
    static bool parse(const QString& text, int* v) { return parseSdcInteger(text, v); }
    static QString format(double v) { return formatSdcNumber(v); }
    static QString format(int v) { return QString::number(v); }
};

using SdcDecimal = SdcValue<double>;
using SdcWhole = SdcValue<int>;
