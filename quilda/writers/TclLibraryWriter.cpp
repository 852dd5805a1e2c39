// The Tcl cell library of a mapped design (zkm_genZkFiles): one zk_lib_cell
// per element type the design uses, one zk_lib_ip per IP block type, and the
// ZkPinInfo / ZkPortInfo entries of their cells.
#include <cstdio>

#include <tcl.h>

#include "netlist/CellInstance.h"
#include "text/QuildaReport.h"
#include "QuildaWriters.h"
#include "SafeOutputFile.h"
#include "TclWords.h"
#include "fileStamps.h"
#include "netlist/quilda_api.h"

namespace {

// A function "+f" item: in double quotes as usual, list-quoted when it
// holds characters that would change in quotes.
String functionItem(const std::pair<String, String>& function)
{
    const String text = function.first + " = " + function.second;
    if (text.find_first_of("\\\"{}\n\r") == String::npos)
        return "\"" + text + "\"";
    return tclWord(text);
}

// The pair is joined before it is quoted, so a pin name with spaces or brackets still ends up in
// one list item rather than splitting the line.
String pinLine(const String& pin, const String& cellPin)
{
    return "\t" + tclListItem(pin + "=" + cellPin) + "\n";
}

String functionBlock(const CellInstance& e)
{
    // An element without functions yields just two newlines, so the fifth word of zk_lib_cell is
    // present but blank.
    String block("\n");
    for (const auto& function : e.functions)
        block += "\t+f " + functionItem(function) + "\n";
    return block + "\n";
}

// The word order is fixed: type, cell, pins, flags, functions. Library elements and buffers both
// go through here, so a change of layout reaches both.
void writeLibCell(FILE* file, const CellInstance& e, const String& pins, const String& flags)
{
    std::fprintf(file, "zk_lib_cell %s %s %s %s %s\n", tclWord(e.type).c_str(), tclWord(e.cell).c_str(),
                 tclBraced(pins).c_str(), tclBraced(flags).c_str(), tclBraced(functionBlock(e)).c_str());
}

// Writes the whole library into a stream it neither opens nor closes; write() is the single entry.
// The api and the file are borrowed and must outlive the writer, and the file must not be null.
class TclLibraryWriter
{
public:
    TclLibraryWriter(QuildaApi* api, FILE* file) : m_api(api), m_file(file) {}

    void write()
    {
        reportDebug("Creating unique lut list ---> ");
        std::vector<const CellInstanceList*> working = {&m_api->elements, &m_api->ioElements, &m_api->macros};
        // Modes 1 and 3 add the library's own cells to those of the design. The test for 2 and up
        // below is independent of that: mode 2 changes only the getUniqsByType argument, mode 3
        // does both, mode 0 neither.
        const bool fullLibrary = m_api->libraryMode == 1 || m_api->libraryMode == 3;
        if (fullLibrary)
            working.push_back(&m_api->libraryCells);
        CellInstanceList set = CellInstanceList::getUniqsByType(working, true, m_api->libraryMode >= 2, true);
        set.resetMap();
        debugLine("[OK]");

        const String mode = formatMode(fullLibrary ? "Full library (not only used elements)"
                                                   : "Only elements used in netlist");
        write_box_head(m_file, "#", "##    Type          Tcl library", mode.c_str());
        if (!set.empty())
            library_stats_write_stamp(m_api, m_file, set, "#");
        write_box_tail(m_file, "#", "##        Tcl library.", nullptr);

        // Buffers are looked up in libraryCells, which a full library has already taken into the
        // set, so they are written separately only for a library of used elements.
        if (m_api->addBuffers && !fullLibrary)
            writeBufferCells();
        writeCellInfo(set, "ZkPinInfo");
        writeCellInfo(set, "ZkPortInfo");
        // Two passes over the same set put every IP block after all other elements, whatever their
        // order in the set.
        for (const CellInstance& e : set) {
            if (e.kind != CellInstance::IP)
                writeElement(e);
        }
        for (const CellInstance& e : set) {
            if (e.kind == CellInstance::IP)
                writeIp(e);
        }
    }

private:
    QuildaApi* m_api;
    FILE* m_file;

    static String formatMode(const char* text)
    {
        return String("###    Mode          ") + text + "                                     \n";
    }

    // Writes one cell per I/O type that libraryCells also holds as an IO kind. The first element
    // of a type supplies the pins and flags; with three elements of one type, the second and third
    // are skipped through `written`.
    void writeBufferCells()
    {
        debugLine("Writing library buffers...");
        StringList written;
        for (const CellInstance& io : m_api->ioElements) {
            const CellInstance* library = m_api->libraryCells.getByType(io.type);
            if (!library || library->kind != CellInstance::IO || listHas(written, io.type))
                continue;
            written.push_back(io.type);
            String pins("\n");
            // Inputs run from last to first, outputs from first to last; writeIp keeps the same
            // order. An empty list adds no lines, but the list objects themselves must exist.
            for (const CellPort* pin = io.inputs->tail; pin; pin = pin->prev)
                pins += pinLine(newCorrectNameTcl(String(pin->name)), String(pin->cellName));
            for (const CellPort* pin = io.outputs->head; pin; pin = pin->next)
                pins += pinLine(newCorrectNameTcl(String(pin->name)), String(pin->cellName));
            String flags("\n\n");
            for (const Flag& flag : io.flags)
                flags += "\t" + tclListItem(flag.name.str() + "=" + (flag.value ? "1" : "0")) + "\n";
            std::fputs("#\n", m_file);
            writeLibCell(m_file, io, pins, flags);
        }
        debugLine("Writing library buffers is successful.");
    }

    // Copies the entries of one global Tcl array for the cells of the set, as `set` commands.
    // Without an interpreter there is nothing to read, and a cell whose entry is missing or empty
    // gets no line.
    void writeCellInfo(const CellInstanceList& set, const char* array)
    {
        if (!m_api->interp)
            return;
        for (const String& cell : set.getCells()) {
            const char* value = Tcl_GetVar2(m_api->interp, array, cell.c_str(), TCL_GLOBAL_ONLY);
            if (!value || !*value)
                continue;
            // Array name and cell are quoted together as one word, so that special characters in a
            // cell name cannot break up the variable name.
            const String variable = String(array) + "(" + cell + ")";
            std::fprintf(m_file, "set %s %s\n", tclWord(variable).c_str(), tclBraced(String(value)).c_str());
        }
    }

    String flagBlock(const CellInstance& e) const
    {
        String block("\n");
        if (e.flags.empty() || m_api->modeFamily == SKETCH)
            return block;
        const String& flagTemplate = m_api->tableFlagTemplate;
        // The part of the template before '#' marks the table flags: with "tab#", the prefix is
        // "tab" and a flag "tab3" counts as one. An empty prefix matches no flag, since otherwise
        // every name would start with it.
        const String prefix = flagTemplate.sub(0, flagTemplate.find('#'));
        const auto pairs = e.joinFlags(String("%1<%2:%3>"), String("<%1>"), m_api->valueFormat);
        auto isTableFlag = [&](const String& name) { return !prefix.empty() && name.startsWith(prefix); };
        // Table flags come first and are written even when their value is "0"; skipZeroFlags
        // applies only to the second loop.
        for (const auto& pair : pairs) {
            if (isTableFlag(pair.first))
                block += "\t" + tclListItem(pair.first + "=" + pair.second) + "\n";
        }
        // Prototype mode keeps the table flags alone.
        if (m_api->prototypeMode)
            return block;
        for (const auto& pair : pairs) {
            // The comparison is with the exact text "0", so a zero that valueFormat renders in
            // another way is still written.
            if (isTableFlag(pair.first) || (m_api->skipZeroFlags && pair.second == "0"))
                continue;
            block += "\t" + tclListItem(pair.first + "=" + pair.second) + "\n";
        }
        return block;
    }

    void writeElement(const CellInstance& e)
    {
        reportDebug("Writing library element (%s) ---> ", e.type.c_str());
        std::fputs("#\n", m_file);
        String comment = e.type;
        if (!e.table.empty()) {
            // The table is reversed in a copy, for the comment line only: "0001" is shown as
            // "1000", while the element keeps its own order.
            String reversed = e.table;
            reversed.reverse();
            comment += " table: [" + reversed + "]";
        }
        std::fprintf(m_file, "#%s\n", tclCommentText(comment).c_str());
        String pins("\n");
        for (const auto& pair : e.joinPins(String("%1[%2:%3]"), String("[%1]"), String("%1<%2:%3>"), String("<%1>"),
                                           m_api->pinsFormat))
            pins += pinLine(pair.first, pair.second);
        writeLibCell(m_file, e, pins, flagBlock(e));
        debugLine("[OK]");
    }

    void writeIp(const CellInstance& ip)
    {
        reportDebug("Writing IP (%s) ---> ", ip.type.c_str());
        std::fprintf(m_file, "#\n#%s\n", tclCommentText(ip.type).c_str());
        String pins("\n");
        // Unlike in writeElement, both sides of the pair use square brackets for their indexes.
        for (const auto& pair : ip.joinPins(String("%1[%2:%3]"), String("[%1]"), String("%1[%2:%3]"), String("[%1]"),
                                            m_api->pinsFormat))
            pins += pinLine(pair.first, pair.second);
        String body("\n");
        // Each inner instance becomes one zk_inst line, its pins mapped to wire names. The map is
        // braced on its own and then again as part of the body, giving a nested list.
        for (const CellInstance& sub : ip.subInstances) {
            String map(" ");
            for (const CellPort* pin = sub.inputs->tail; pin; pin = pin->prev)
                map += tclListItem(String(pin->name) + "=" + String(pin->wireName)) + " ";
            for (const CellPort* pin = sub.outputs->head; pin; pin = pin->next)
                map += tclListItem(String(pin->name) + "=" + String(pin->wireName)) + " ";
            body += "\tzk_inst " + tclListItem(sub.name) + " " + tclListItem(sub.type) + " " + tclBraced(map) + "\n";
        }
        String tuples("\n\t");
        int count = 0;
        for (const String& item : ip.ipItems) {
            tuples += tclListItem(item) + " ";
            // Breaks the line after every fourth item: six items give a row of four and a row of
            // two. The breaks are only white space between list items.
            if (++count % 4 == 0)
                tuples += "\n\t";
        }
        tuples += "\n";
        std::fprintf(m_file, "zk_lib_ip %s %s %s %s\n", tclWord(ip.type).c_str(), tclBraced(pins).c_str(),
                     tclBraced(body).c_str(), tclBraced(tuples).c_str());
        debugLine("[OK]");
    }
};

} // namespace

int QuildaApi::make_library(const String& file)
{
    debugLine("TCL library generating...");
    // The writer runs only if the temporary file could be opened; writeFile then commits it and
    // reports any failure itself.
    const int result = SafeOutputFile::writeFile(
        file, "Error: File name is empty!", [this](SafeOutputFile& out) { TclLibraryWriter(this, out.stream()).write(); });
    // Returns 1 for a failed write or an empty name, and 2 when the file is in place but its
    // folder was not synced; the success message is left out in both cases.
    if (result != SafeOutputFile::Written)
        return result;
    reportDebug("Info:: TCL library generating is successful: %s\n", file.c_str());
    return 0;
}

int flowMakeLibrary(QuildaApi& api, const String& file)
{
    return api.make_library(file);
}

// Only fills the file: completing and committing stay with the caller, so it can be one of a set
// that is renamed together. The caller must check that out.stream() is not null first.
void writeTclLibrary(QuildaApi& api, SafeOutputFile& out)
{
    TclLibraryWriter(&api, out.stream()).write();
}
