/*
 * Reads the port lists of a Tcl netlist line by line, without evaluating the script. The text is
 * cleaned first, because the keywords are matched with exactly one blank inside. Then each line is
 * tried against a table of keywords, and the names left on it become ports of a single unit made
 * for the file.
 */
#include "hdl/TclParser.h"

#include <QRegularExpression>
#include <QStringList>

#include "foundation/HdlText.h"
#include "hdl/HdlConstruction.h"
#include "hdl/HDLFileData.h"

namespace {
struct PortList {
    const char* keyword;
    PortType type;
    PortRole role;
};

// "set zk_clock_out" lists the output clocks.
const PortList portLists[] = {
    {"set zk_input", INPUT_PORT, DATA_ROLE},
    {"set zk_output", OUTPUT_PORT, DATA_ROLE},
    {"set zk_inout", INOUT_PORT, DATA_ROLE},
    {"set zk_clock", INPUT_PORT, CLOCK_ROLE},
    {"set zk_clock_out", OUTPUT_PORT, CLOCK_ROLE},
};

// Removes every occurrence of `keyword` that is not followed by a word
// character (so "set zk_clock" leaves "set zk_clock_out" alone); returns
// whether there was one. One pass over the line, whatever it holds.
bool takeKeyword(QString& line, const QString& keyword)
{
    QString kept;
    int from = 0;
    int pos = line.indexOf(keyword);
    while (pos >= 0) {
        const int end = pos + keyword.size();
        if (end < line.size() && HdlText::isWordChar(line.at(end))) {
            pos = line.indexOf(keyword, pos + 1);
            // The search goes on one character further, but `from` stays, so the skipped text is
            // still copied to `kept` later.
            continue;
        }
        kept += line.midRef(from, pos - from);
        from = end;
        pos = line.indexOf(keyword, end);
    }
    // A removed keyword sets `from` to its end, which is above 0, so 0 means that nothing was
    // taken and the line is unchanged.
    if (from == 0)
        return false;
    kept += line.midRef(from);
    line = kept;
    return true;
}
}

TclParser::TclParser(const QString& filepath)
    : HdlParser(filepath)
{
}

HDLFileData* TclParser::parseFile(ModulesHash& modulesHashMap, HDLFileData* data)
{
    QString text;
    // On a read failure `data` and its units stay as they were, and the caller gets a separate
    // plain record.
    if (!readSource(&text))
        return new HDLFileData(filepath);

    HDLFileData* record = data;
    if (record) {
        releaseUnits(modulesHashMap, record);
    } else {
        record = new HDLFileData(filepath);
        record->type = TCL;
    }

    // Comments go (a "#" cuts the rest of its line), tabs and carriage
    // returns become blanks, blank runs one blank.
    static const QRegularExpression comment(QStringLiteral("#[^\\n]*"));
    // This has to run while the line ends are still there, since they are what stops a comment.
    text.remove(comment);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    text.replace(blanks, QStringLiteral(" "));

    auto* unit = new HdlConstruction(HdlConstruction::MODULE);
    const QString fileName = filepath.mid(filepath.lastIndexOf(QLatin1Char('/')) + 1);
    // "dir/top.map.tcl" gives "top"; a file name without a dot is taken whole, as left(-1) returns
    // the full string.
    unit->name = fileName.left(fileName.indexOf(QLatin1Char('.')));
    unit->definitionFileData = record;
    unit->descriptionFileData = record;

    static const QRegularExpression separators(QStringLiteral("[ {}]"));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString line : lines) {
        for (const PortList& list : portLists) {
            if (!line.contains(QLatin1String(list.keyword)) || !takeKeyword(line, QLatin1String(list.keyword)))
                continue;
            // "set zk_input {a b}" is " {a b}" once the keyword is taken out, which splits into
            // "a" and "b". Only names on the keyword's own line are found.
            const QStringList names = line.split(separators, Qt::SkipEmptyParts);
            for (const QString& name : names) {
                ModulePort port;
                port.name = name;
                port.type = list.type;
                port.role = list.role;
                port.isBus = false;
                port.length = 0;
                port.startIndexArr1 = QStringLiteral("0");
                port.endIndexArr1 = QStringLiteral("0");
                unit->ports.append(port);
            }
        }
    }
    // The unit goes in even when no port was found, so a file that was read adds exactly one unit.
    record->modules.append(unit);
    return record;
}
