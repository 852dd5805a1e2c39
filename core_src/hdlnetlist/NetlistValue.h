#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// One token of a netlist expression, classified: a name (x, x[3:0], \bus),
// an integer literal (12, 4'b10x1, 8'hFF), a real (1.5) or a string.
// Integer literals get their binary form "W'b<W digits>", most significant
// digit first; x and z digits stay x and z in base 2 and read as 0 in the
// other bases.
class NetlistValue
{
public:
    enum Kind { Unknown = 0, Name = 1, Integer = 2, Real = 4, String = 8 };

    explicit NetlistValue(const QString& token);

    // Fills `binary`, `width` and `value` of an integer literal.
    void toBinary();

    // Literals wider than this keep an empty binary form: the size comes
    // from the file, and 2000000000'd0 must not fill the memory.
    static constexpr qint64 maxConstantBits = 1 << 20;

    QString text;          // the token without white space
    int kind = Unknown;    // tested as bits: a number is kind & 6
    QString binary;        // integer literals only
    qint64 width = -1;     // the size before the apostrophe; -1 without a base
    qint64 value = 0;      // integer value (0 when it does not fit)
    double realValue = 0;  // real literals
};

// `expression` with every number literal written as a plain decimal
// number, as the bound evaluation (Tcl's integer arithmetic) takes it:
// Verilog's 4'd8, 'hFF, 8'b1010_1010, 1_000 and VHDL's 16#FF# and 2#101#;
// leading zeros go (010 is ten, not an octal eight). Names, operators and
// parentheses stay as written. False, with `result` unset, when a literal
// holds x, z or ? digits or does not fit 63 bits.
bool decimalLiterals(const QString& expression, QString* result);

// A name with its bit selects: a[1][3:0] is "a" with (1,1) and (3,0).
struct SignalSelection {
    QString name;
    QVector<QPair<int, int>> ranges;
};

// The supply net of each binary digit of an integer literal, most
// significant first: 1 gives "VDD", 0, x and z give "GND". Empty for any
// other kind and for a literal wider than NetlistValue::maxConstantBits.
QStringList constantNets(const NetlistValue& value);

// Cuts an expression into tokens: each of ( ) , . : ; [ ] { } is a token,
// white space separates tokens, a backslash starts an escaped name that runs
// to the next white space. Other characters that cannot start a token
// (operators such as ~ + - #) are dropped; `dropped`, when given, receives
// them.
QStringList tokenize(const QString& text, QString* dropped = nullptr);
// As tokenize, with every dropped character kept as a token of its own.
QStringList tokenizeWithOperators(const QString& text);

// A name token: an escaped name, or a letter or "_" followed by word
// characters, "$", ":", "[" and "]".
bool isIdentifier(const QString& token);
// A token that starts with "+", "-" or a digit.
bool isNumberToken(const QString& token);
// The name and bit selects of a text such as a[3:0][1].
SignalSelection parseSelection(const QString& text);
