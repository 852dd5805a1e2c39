#pragma once

#include <QString>
#include <QVector>

// Numbers of constraint lines. Times are nanoseconds; a plain decimal may
// carry the suffix "ns". Words with substitutions ("$p", "[expr ...]") are
// no numbers.

// A decimal word ("6.667", "-0.5", "2e-3", "20.000ns"); false otherwise.
bool parseSdcNumber(const QString& word, double* value);
// A whole decimal word ("2", "-1"); false otherwise.
bool parseSdcInteger(const QString& word, int* value);
// A braced list of numbers ("{0 5}", "{ 0.000 10.000 }"); false when the word
// is not a brace group or an item is no number.
bool parseSdcNumberList(const QString& word, QVector<double>* values);
// The shortest general form of at least six significant digits that reads
// back as the same value ("10", "6.667", "1e+06", "1234567").
QString formatSdcNumber(double value);
