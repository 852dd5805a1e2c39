#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "hdl/HdlParam.h"

class HdlConstruction;
class VerilogSubstitution;

// The readers that fill the parameters and ports of the Verilog module being
// read: a header's parameter list, a parameter statement of the body, and
// a port list (a header's or a port declaration statement). They create no
// unit and change nothing but the module's `params` and `ports`.
class VerilogPortReader
{
public:
    enum PortOrigin {
        HeaderPortList,  // bounds see defines and local parameters
        PortDeclaration  // bounds see defines only
    };

    // `token`: the text of a header token that contains "parameter".
    static void readHeaderParameters(const QString& token, HdlConstruction* md, VerilogSubstitution& substitution);
    // `statement`: a body statement that holds the keyword "parameter".
    static void readParameterStatement(const QString& statement, HdlConstruction* md,
                                       VerilogSubstitution& substitution);
    // `text`: a port list or declaration, ending with ";".
    static void readPorts(const QString& text, HdlConstruction* md, VerilogSubstitution& substitution,
                          PortOrigin origin);

    // Reads "keyword [type] [range] name = value, name = value" and calls
    // `done` for every parameter with its value (not yet substituted). With
    // `keywordFirst` nothing counts before the keyword; otherwise a list may
    // go on without repeating it.
    static void readAssignments(const QString& text, const QString& keyword, bool keywordFirst,
                                const std::function<void(HdlParam&)>& done);
    // Cuts a port-reader text into pieces: names, "[", the range text, "]",
    // "," and ";" (and "=" with `equalsIsPiece`). Blanks inside brackets are
    // dropped, or end the word with `blankEndsWordInBrackets`. `inBus` tells
    // whether a "[" was left open.
    static QStringList scanPieces(const QString& text, bool equalsIsPiece, bool blankEndsWordInBrackets,
                                  bool* inBus);
    // Cuts `text` at blanks; each character of `separators` is a piece of
    // its own.
    static QStringList splitPieces(const QString& text, const QString& separators);
    // Open brackets of any kind in `text`: "(", "[", "{" minus their closers.
    static int nesting(const QString& text);
};
