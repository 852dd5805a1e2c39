#pragma once

#include <QString>
#include <QStringList>

#include "hdl/HdlParser.h"

class HdlConstruction;
class VhdlFileData;

// Reads a VHDL file into its VhdlFileData record with a statement scan:
// entities with their ports, architectures, packages, package bodies and
// configurations. Units are entered in the index under their names in lower
// case. Generics, use clauses, components and instantiations are not read.
class VhdlParser : public HdlParser
{
public:
    explicit VhdlParser(const QString& filepath);

    // A VhdlFileData `data` of type VHDL is refilled in place (its old units
    // are released first); anything else gets a new record.
    HDLFileData* parseFile(ModulesHash& modulesHashMap, HDLFileData* data) override;

    // The statements of a VHDL text: comments removed, white space made
    // single blanks, cut at ";" outside parentheses and at the lower-case
    // word "is"; string and character literals do not count.
    static QStringList splitStatements(const QString& source);

private:
    struct Statement {
        QString text;
        QString mask; // the text with literal contents hidden
        int depth;    // parentheses open where the statement starts
    };
    // Parentheses open at the first word `word` (any case) of `statement`.
    static int depthAtWord(const Statement& statement, const QString& word);
    static QList<Statement> statements(const QString& source);
    static void readPortClause(const Statement& statement, HdlConstruction* unit);
};
