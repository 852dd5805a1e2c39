/*
 * Answers the help request of the shell from two static tables, one with full entries and one with
 * short descriptions, and from the mapping passes in mappingFlow. tcl_help is the single way in:
 * without a name it prints the short list followed by the passes, with a name it looks among the
 * full entries first and then among the passes. Entries are held as indented lines that small
 * builder functions lay out in columns. Everything printed goes through printHelpLine and
 * printHelpFrame, which alone decide the padding and the frames. The tables are built on first use
 * and only read afterwards.
 */
#include "QuildaHelp.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "passes/MappingFlow.h"
#include "text/QuildaReport.h"

namespace {

// Both the length of a frame and the width that lines are padded to; printWrapped also breaks text
// against it. Lines written out in the tables are not broken, so their author has to keep indent
// plus text within it.
const int kWidth = 80;
const char* const kProgramName = "Quilda";

// Columns of the help layout.
const int kText = 5;   // synopsis and text lines
const int kValue = 9;  // value lines
const int kShort = 6;  // short-option lines
// Template option blocks: option names in a 12-column field from kText, a
// placeholder of 18 characters, two blanks, then the text.
const int kOptionField = 12;
// 5 + 12 + 18 + 2 = 37. The sum holds only while each placeholder passed to optionBlock is exactly
// 18 characters long, which is why the shorter names are filled up with blanks before the ">".
// Nothing checks the length; a different one shifts the text away from its continuation lines.
const int kOptionText = kText + kOptionField + 18 + 2;

// The text is an owned string and not a pointer because some lines are joined at run time, as in
// optionBlock and quoted, and must outlive the builder that made them.
struct Line
{
    // Blanks that printHelpLine puts before the text; the text does not contain them.
    int indent;
    std::string text;
};
using Lines = std::vector<Line>;

// One full help entry. The members are filled by position in entries(), so their order here must
// match the order there.
struct Entry
{
    // The word tcl_help compares with the request, by exact and case-sensitive match.
    const char* name;
    // First line of the printed entry. It is never used for the lookup, so its wording has no
    // effect on which request finds the entry.
    const char* synopsis;
    Lines lines;
};

Line text(const char* t)
{
    return {kText, t};
}
Line value(const char* t)
{
    return {kValue, t};
}
// A blank line inside an entry. It still goes through printHelpLine, so it comes out as 80 blanks
// and not as a bare line end.
Line empty()
{
    return {0, ""};
}

// Fills up on the right and never cuts: a string that already has the width or more comes back
// unchanged. The test must come before the subtraction, since the sizes are unsigned and a longer
// string would otherwise ask for an enormous number of blanks.
std::string padded(const std::string& s, std::size_t width)
{
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

std::string quoted(const char* t)
{
    return std::string("\"") + t + "\"";
}

// One option block of the template entries: the long-option line with the
// text, the short-option line with the placeholder (and `shortExtra` after
// it), the further lines lined up under the text, and an empty line.
void optionBlock(Lines& out, const char* longOpt, const char* shortOpt, const char* longPlaceholder,
                 const char* shortPlaceholder, const char* description, const std::string& shortExtra = "",
                 const std::vector<const char*>& more = {})
{
    // The placeholder begins at column 5 + 12 = 17 and the description at 17 + 18 + 2 = 37, the
    // column of kOptionText.
    out.push_back({kText, padded(longOpt, kOptionField) + longPlaceholder + "  " + description});
    // The short-option line starts one column further right than the long one, so its name field
    // is one narrower: 6 + 11 = 17 puts both placeholders under each other.
    std::string shortLine = padded(shortOpt, kOptionField - (kShort - kText)) + shortPlaceholder;
    // Without extra text the two separating blanks are left out as well, and the line ends with
    // the placeholder.
    if (!shortExtra.empty())
        shortLine += "  " + shortExtra;
    out.push_back({kShort, shortLine});
    // The pointers are copied into strings here, so the caller's vector has to live only for the
    // duration of the call.
    for (const char* m : more)
        out.push_back({kOptionText, m});
    out.push_back(empty());
}

// Shared by the blocks that name the same thing in both the long and the short line; padded inside
// to the 18 characters the column layout counts on.
const char* const kLibElement = "< lib_element    >";
const char* const kCellName = "< cell_name      >";

// The cell, inputs, outputs and flags blocks are shared by the template entries, so a change to
// one of them shows in each entry that calls it.
void cellBlock(Lines& out)
{
    optionBlock(out, "--cell", "-c", kCellName, kCellName, "FPGA cell name");
}
void inputsBlock(Lines& out)
{
    optionBlock(out, "--inputs", "-i", "< inputs list    >", "< inputs_list    >", "Inputs list. Format <in_name=LE_name>:",
                quoted("a=Data_A b=Data_B ..."));
}
void outputsBlock(Lines& out)
{
    optionBlock(out, "--outputs", "-o", "< outputs_list   >", "< outputs_list   >",
                "Outputs list. Format <out_name=LE_name>:", quoted("a=Data_A b=Data_B ..."));
}
void flagsBlock(Lines& out)
{
    optionBlock(out, "--flags", "-f", "< flag_list      >", "< flag_list      >", "Flags list. Format <flag=value>:",
                quoted("c_Set_IN=1 Clear_flag=0 ..."));
}
// Role lines common to the DFF and the IO template. The data role is missing on purpose of layout:
// the DFF entry puts it under a "Roles:" line, the IO entry on the short-option line. The vector
// is filled at program start, while the tables that copy it are built on the first help request,
// so it is ready by then.
const std::vector<const char*> kRoleLines = {"clock: clock, clk, c", "reset: reset, rst, r, clear, clr", "set: set, s"};

// Opening shared by the template entries: description, blank line, list title, blank line. The
// caller appends its option blocks directly, and each block brings its own closing blank line.
Lines templateHead(const char* description)
{
    return {text(description), empty(), text("Options list:"), empty()};
}

// The blocks are appended in the order in which they are printed, and the example comes last,
// after the blank line that closes the flags block.
Lines lutTemplateLines()
{
    Lines l = templateHead("Set LUT template to sy parser how to interpret LUT description.");
    cellBlock(l);
    inputsBlock(l);
    outputsBlock(l);
    flagsBlock(l);
    l.push_back(text("Example:"));
    l.push_back(text("zkm_setLutTemplate -c LE -i a=A b=B c=C -o y=Y -f Flag1=0 Flag2=1 fl=0"));
    return l;
}

Lines dffTemplateLines()
{
    Lines l = templateHead("Set DFF template to sy parser how to interpret DFF description.");
    cellBlock(l);
    inputsBlock(l);
    outputsBlock(l);
    // The short-option line of this block is taken by the quoted example, so the title and the
    // default role become continuation lines, put ahead of the shared ones. All five end up at
    // column 37.
    std::vector<const char*> roles = {"Roles:", "(default) data: data, d"};
    roles.insert(roles.end(), kRoleLines.begin(), kRoleLines.end());
    optionBlock(l, "--specs", "-s", "< specified_list >", "< specified_list >", "Specify list. Format <port_name=role>:",
                quoted("a=Data clk=clock  r=reset ..."), roles);
    flagsBlock(l);
    l.push_back(text("Example:"));
    l.push_back(text("zkm_setDffTemplate -c LE -i d=A clk=CLK r=Reset -o q=Q -s clk=clock r=reset"));
    return l;
}

Lines ioTemplateLines()
{
    Lines l = templateHead("Set DFF template to sy parser how to interpret DFF description.");
    optionBlock(l, "--libcell", "-lc", kLibElement, kLibElement, "Library element name.");
    cellBlock(l);
    // The default direction stands on the short-option line and the other two follow below it, so
    // the three values form one column under the description.
    optionBlock(l, "--direction", "-d", "< direction      >", "< direction      >", "IO direction for correct generating:",
                "(default) input: input, in, i", {"output: output, out, o", "inout: inout, io"});
    // Same layout as the direction: the data role on the short-option line, then kRoleLines below
    // it.
    optionBlock(l, "--role", "-r", "< role           >", "< role           >", "IO role for correct generation:",
                "(default) data: data, d", kRoleLines);
    inputsBlock(l);
    outputsBlock(l);
    flagsBlock(l);
    l.push_back(text("Example:"));
    l.push_back(text("zkm_setDffTemplate -lc clk_in_io -c IO -d in -r clock -i a=A -o x=X"));
    return l;
}

// A value line and the continuation line under its text column.
void valuePair(Lines& out, const char* first, int textColumn, const char* second)
{
    // The text column is counted from the start of the value and not from the edge of the page, so
    // the indent is added only for the second line. With 16 the continuation starts at column 9 +
    // 16 = 25.
    out.push_back(value(first));
    out.push_back({kValue + textColumn, second});
}

Lines valuesFormatLines()
{
    Lines l = {text("Set the flag arrays values format in which they will be represented in Tcl"), text("library."),
               text("Values:")};
    // All five value names are filled up to this same length, so one column serves every pair; a
    // longer name would need new padding in each line and a new number here.
    const int col = 16; // "n / no_format - "
    valuePair(l, "n / no_format - each flag will be represented as name-value pair with", col, "one-bit value.");
    valuePair(l, "b / bin       - flags will be represented as buses if possible with", col, "binary format value.");
    valuePair(l, "o / oct       - flags will be represented as buses if possible with", col, "octadecimal format value.");
    valuePair(l, "h / hex       - flags will be represented as buses if possible with", col, "hexadecimal format value.");
    valuePair(l, "d / dec       - flags will be represented as buses if possible with", col, "decimal format value.");
    return l;
}

Lines pinsFormatLines()
{
    Lines l = {text("Set the pins format in which they will be represented in Tcl library."), text("Values:")};
    // The prefix "p / pin   - " is 12 characters long, so the continuation starts at column 9 + 12
    // = 21. The bus value fits on a single line and needs no pair.
    valuePair(l, "p / pin   - each pin will be represented as single pin, even if it is", 12, "a part of a bus.");
    l.push_back(value("b / bus   - pins will be represented as buses if possible."));
    return l;
}

// The values are bits that may be added: 0x0F is 1 + 2 + 4 + 8 and 0x1F adds 16 to that. The
// examples follow the same sum, 17 being 16 + 1 and 14 being 2 + 4 + 8.
Lines joinModeLines()
{
    return {text("Sets join process mode (from 0 to 31). Values:"),
            value("0x00  (0) --- NO_JOIN"),
            value("0x01  (1) --- DATA_JOIN"),
            value("0x02  (2) --- CLK_JOIN"),
            value("0x04  (4) --- SET_JOIN"),
            value("0x08  (8) --- RST_JOIN"),
            value("0x0F (15) --- ALL_INPUTS_JOIN"),
            value("0x10 (16) --- MULTIPLE_JOIN"),
            value("0x1F (31) --- ALL_JOIN_FEATURES"),
            empty(),
            text("Example:"),
            text("zkm_setJoinMode 17 --- enables joining by DATA input and multiple joining"),
            text("zkm_setJoinMode 14 --- enables joining by CLOCK, SET and RESET inputs"),
            text("zkm_setJoinMode 2  --- enables joining only by CLOCK input")};
}

// A file-name option of the generate commands: "--library < name >  Set
// library name ..." over "-l  < name >  argument.", then an empty line.
void fileNameBlock(Lines& out, const char* longOpt, const char* shortOpt, const char* placeholder, const char* what)
{
    // Placeholders line up at column 15, as 5 + 10 here and 6 + 9 on the short line. With a
    // placeholder of 16 characters and five blanks the text begins at column 36 on both lines.
    out.push_back({kText, padded(longOpt, 10) + placeholder + "     Set " + what + " name with name specified in"});
    out.push_back({kShort, padded(shortOpt, 9) + placeholder + "     argument."});
    out.push_back(empty());
}

// These blocks use the narrower fields of fileNameBlock, not those of optionBlock, so the two
// kinds should not be mixed within one entry if the columns are to line up.
Lines genZkFilesLines()
{
    Lines l = {text("Generate ZK-files(library and netlist) and set user filenames. By default"), empty(),
               text("filenames is: '(module_name)_lib.tcl' and '(module_name)_netl.tcl'"), empty(),
               text("Options list:"), empty()};
    fileNameBlock(l, "--library", "-l", "< library_name >", "library");
    fileNameBlock(l, "--netlist", "-n", "< library_name >", "netlist");
    l.push_back(text("--join                         Enable joining LUTs with DFFs."));
    l.push_back({kShort, "-j"});
    return l;
}

Lines genVerilogLines()
{
    Lines l = {text("Generate Verilog files for modelling (library, netlist and testbench)."),
               text("By default filenames is: '(module_name)_lib_test.v',"),
               text("'(module_name)_netl_test.v' and '(module_name)_tb_test.v'."), empty(), text("Options list:"),
               empty()};
    fileNameBlock(l, "--library", "-l", "< library_name >", "library");
    fileNameBlock(l, "--netlist", "-n", "< netlist_name >", "netlist");
    // Written out by hand because "--testbench" has 11 characters, one more than the field of
    // fileNameBlock. The placeholder therefore starts one column later and is followed by four
    // blanks instead of five, which keeps the text at column 36 like the blocks above.
    l.push_back(text("--testbench< sim_name     >    Generate testbench with name specified in"));
    l.push_back({kShort, "-tb       < sim_name     >    agrument or with default name."});
    l.push_back(empty());
    l.push_back(text("--vlib     < lib_files_list >  Add verilog libraries."));
    l.push_back({kShort, "-v"});
    return l;
}

// Full entries by command name. tcl_help takes the first match, so a second entry with the same
// name would never be shown.
const std::vector<Entry>& entries()
{
    // Built once, on the first call, which is also when the builder functions run; later calls
    // return the same object. The reference stays valid until the program ends.
    static const std::vector<Entry> table = {
        {"zkm_script", "zkm_script < script_name >", {text("Execute the commands in the script file.")}},
        {"zkm_setWorkingMode", "zkm_setWorkingMode < mode >", {text("Set working mode (NB/ZK/NF/SKETCH)")}},
        {"zkm_addLib", "zkm_addLib < file >", {text("Load TCL-library with zk cells.")}},
        {"zkm_setMaxLutInputs",
         "zkm_setMaxLutInputs < value >",
         {text("Set maximum LUT inputs. If value isn't set, it will be detected"), text("automaticaly.")}},
        {"zkm_setJoinMode", "zkm_setJoinMode < mode >", joinModeLines()},
        {"zkm_setAsClock",
         "zkm_setAsClock <wire> [<wire2> <wire3> ...]",
         {text("Determine given signals as clock signals to trace it through the FPGAs"), text("global clock wire.")}},
        {"zkm_addBuffers",
         "zkm_addBuffers",
         {text("Enable to generate missing buffers(IO)."),
          text("Just call the command without any arguments to enable buffers generating.")}},
        {"zkm_destroy", "zkm_destroy", {text("Destroy zkm object.")}},
        {"zkm_read", "zkm_read < file_name >", {text("Read file with lut synthesized scheme description.")}},
        {"zkm_genZkFiles", "zkm_genZkFile < option > < argument > < option > < argument > ...", genZkFilesLines()},
        {"zkm_genVerilog", "zkm_genVerilog < option > < argument > [< option > < argument > ...]", genVerilogLines()},
        {"zkm_setIoCells",
         "zkm_setIoCells < type > [< type2 > < type3 > ...]",
         {text("Set IO cell names to determine what kind of FPGA's cells IOs have to use.")}},
        {"zkm_setLeCells",
         "zkm_setLeCells < type > [< type2 > < type3 > ...]",
         {text("Set LE cell names to determine what kind of FPGA's cells LEs have to use.")}},
        {"zkm_setMacroCells",
         "zkm_setMacroCells < type > [< type2 > < type3 > ...]",
         {text("Set macro cell names to determine what kind of FPGA's cells"), text("macro blocks have to use.")}},
        {"zkm_activateDebugMode", "zkm_activateDebugMode", {text("Enable debug mode to see more precess information.")}},
        {"zkm_setTableFlagTemplate",
         "zkm_setTableFlagTemplate < template_str >",
         {text("Set table flag template to detect truth table values of library elements."),
          text("Should contain a # symbol that represents an index."), empty(), text("Example:"),
          {kText, "zkm_setTableFlagTemplate " + quoted("c_LUT<#>")}}},
        {"zkm_setLutTemplate", "zkm_setLutTemplate < option > < args > [< option > < args > ...]", lutTemplateLines()},
        {"zkm_setDffTemplate", "zkm_setDffTemplate < option > < args > [< option > < args > ...]", dffTemplateLines()},
        {"zkm_addIoTemplate", "zkm_setIoTemplate < option > < args > [< option > < args > ...]", ioTemplateLines()},
        {"zkm_setSecondaryOutput",
         "zkm_setSecondaryOutput < output=LE_port >",
         {text("Set info about secondary LE logic output that will be used for joining.")}},
        {"zkm_addToClockList",
         "zkm_addToClockList  [-r] [-s]",
         {text("Define reset or set signals as clock signal to trace through clock wires.")}},
        {"zkm_setLibraryMode",
         "zkm_setLibraryMode  < value >",
         {text("Set the library mode:"), value("0 - library will contain only elements that circuit uses."),
          value("1 - library will contain all elements from all loaded libraries.")}},
        {"zkm_setBlackBoxMode",
         "zkm_setBlackBoxMode < value >",
         {text("Set parsing mode for unknown elements:"), value("0 - do not to parse unknown elements. Parsing breaks."),
          value("1 - parse unknown elements as black boxes without mapping.")}},
        {"zkm_setPinRole",
         "zkm_setPinRole --libcell[-lc] < element type > --role[-r] < pin=role > ...",
         {text("Set pin role for given library element type. Roles:"), value("data/d                - data role."),
          value("set/s                 - set role."), value("reset/rst/r/clr/clear - reset role."),
          value("clock/clk/c           - clock role.")}},
        {"zkm_nbSetResynthesisEnabled",
         "zkm_nbSetResynthesisEnabled < value >",
         {text("Set resynthesis enabled for NB mode (VDD/GND LUTs, global clock). Values:"), value("0 - off."),
          value("1 - on.")}},
        {"zkm_setInoutTypeData",
         "zkm_setInoutTypeData < node > < type > [< port >]",
         {text("Set inout type data. Uses for inout file.")}},
        {"zkm_setInoutData", "zkm_setInoutData < node > < cell >", {text("Set inout data. Uses for inout file.")}},
        {"zkm_setGlobalToLogicEnabled",
         "zkm_setGlobalToLogicEnabled < value >",
         {text("Set global signal can be connected to logic input of a cell. Values:"), value("0 - off."),
          value("1 - on.")}},
        {"zkm_setLibValuesFormat", "zkm_setLibValuesFormat < value >", valuesFormatLines()},
        {"zkm_setLibPinsFormat", "zkm_setLibPinsFormat < value >", pinsFormatLines()},
        {"zkm_exportDotFile", "zkm_exportDotFile", {text("Export circuit as a dot-file with *.quilda.gv suffix.")}},
    };
    return table;
}

// The command list: command line and description line(s) of each command.
struct ListItem
{
    // Printed on a line of its own, with the description lines below it at the same indent.
    const char* command;
    std::vector<const char*> description;
};

// Separate from entries(), and nothing keeps the two in step: a new command has to be added to
// both to appear in the list and to have an entry of its own. The order here is the order printed.
const std::vector<ListItem>& commandList()
{
    static const std::vector<ListItem> list = {
        {"zkm_script", {"Execute the commands in the script file."}},
        {"zkm_setWorkingMode", {"Sets working mode (NB/ZK/NF/NJ5/SKETCH)"}},
        {"zkm_addLib", {"Load TCL-library with zk cells."}},
        {"zkm_setMaxLutInputs", {"Set maximum LUT inputs."}},
        {"zkm_setJoinMode", {"Set join process mode (from 0 to 31). Values:"}},
        {"zkm_setAsClock", {"Detect given signals as clock."}},
        {"zkm_addBuffers", {"Enable buffers(IO) generation."}},
        {"zkm_destroy", {"Destroy zkm object."}},
        {"zkm_read", {"Read file with lut synthesized scheme description."}},
        {"zkm_genZkFiles", {"Generate ZK-files(library and netlist)."}},
        {"zkm_genVerilog", {"Generate verilog files for modelling (libraries, netlist and testbench)."}},
        {"zkm_setIoCells", {"Set the list of IO cells."}},
        {"zkm_setLeCells", {"Set the list of LE cells."}},
        {"zkm_setMacroCells", {"Set the list of macro cells."}},
        {"zkm_activateDebugMode", {"Activate debug mode to see detailed processes information (slow)."}},
        {"zkm_setTableFlagTemplate", {"Set table flag template for truth table values. Should contain a # symbol."}},
        {"zkm_setLutTemplate", {"Set LUT template t to say program how to interpret source LUT description."}},
        {"zkm_setDffTemplate", {"Set DFF template t to say program how to interpret source DFF description."}},
        {"zkm_addIoTemplate", {"Set IO template to say how to generate IOs for external ports."}},
        {"zkm_setSecondaryOutput", {"Set info about secondary LE logic output that will be used for joining."}},
        {"zkm_addToClockList", {"Define reset or set signals as clock signal to trace through clock wires."}},
        {"zkm_setLibraryMode", {"Set the library mode (only used element or elements from all libraries)"}},
        {"zkm_setBlackBoxMode", {"Set parsing mode for unknown elements. Break or parse as black box."}},
        {"zkm_setPinRole", {"Set pin role for given elemtn type."}},
        {"zkm_nbSetResynthesisEnabled", {"Set resynthesis enabled for NB mode."}},
        {"zkm_setInoutTypeData", {"Set inout type data."}},
        {"zkm_setInoutData", {"Set inout data."}},
        {"zkm_setGlobalToLogicEnabled", {"Set global signal can be connected to logic input of a cell."}},
        {"zkm_exportDotFile", {"Export circuit as a dot-file."}},
        {"zkm_passZAsGnd", {"Replace all Z values with GND"}},
        {"zkm_passZAsVdd", {"Replace all Z values with VDD"}},
        {"zkm_passXAsGnd", {"Replace all X values with GND"}},
        {"zkm_passXAsVdd", {"Replace all X values with VDD"}},
        {"zkm_prototype", {"Removes all configuration flags from generated Tcl library."}},
        {"zkm_setLibPinsFormat", {"Set the pins format in which they will be represented in Tcl library."}},
        {"zkm_setLibValuesFormat", {"Set the flag arrays values format in which they will be represented in Tcl", "library."}},
    };
    return list;
}

// The text in lines of at most kWidth columns from `indent`, broken at blanks.
void printWrapped(int indent, const char* text)
{
    // Room left beside the indent: 71 columns for kValue, 75 for kText. The indent must not exceed
    // kWidth, since a negative difference would turn into a huge unsigned width and nothing would
    // be broken.
    const std::size_t width = static_cast<std::size_t>(kWidth - indent);
    std::string line;
    const char* word = text;
    while (*word) {
        const char* end = std::strchr(word, ' ');
        const std::size_t length = end ? static_cast<std::size_t>(end - word) : std::strlen(word);
        // The 1 is the blank that would join the word to the line. At a width of 71, a line of 65
        // characters still takes a word of 5 (65 + 1 + 5 = 71) but not one of 6. The test for an
        // empty line keeps an overlong word from printing a blank line first; such a word gets its
        // own line and runs past the width.
        if (!line.empty() && line.size() + 1 + length > width) {
            printHelpLine(indent, line.c_str());
            line.clear();
        }
        if (!line.empty())
            line += ' ';
        line.append(word, length);
        word += length;
        // Skips the whole run of blanks, so several count as one. The loop depends on this step:
        // at a blank the word length is 0 and the scan would otherwise stay where it is forever.
        while (*word == ' ')
            ++word;
    }
    // The loop prints a line only when the next word does not fit, so the last one is still
    // pending here. A text that is empty or all blanks prints nothing.
    if (!line.empty())
        printHelpLine(indent, line.c_str());
}

// The name followed by the working modes of the pass in parentheses; used for the list and for the
// single entry, so both show the same heading.
std::string passHeading(const MappingPass& pass)
{
    return std::string(pass.name) + " (" + workingModeNames(pass.modes).c_str() + ")";
}

// The passes of zkm_read in the order they run, each with its help.
void printPassList()
{
    printHelpLine(4, "Mapping passes of zkm_read, in the order they run:");
    printHelpLine(0, "");
    // mappingFlow is an array of pointers closed by a null pointer, which is what ends the loop;
    // there is no separate count to keep up to date.
    for (const MappingPass* const* pass = mappingFlow; *pass; ++pass) {
        printHelpLine(kText, passHeading(**pass).c_str());
        // The help of a pass is one running text, so it is wrapped here, unlike the command texts,
        // whose line breaks are fixed in the tables.
        printWrapped(kValue, (*pass)->help);
        printHelpLine(0, "");
    }
}

// Frames the pass in the same way as printEntry frames a command, with two frame lines at the end,
// so both kinds of answer look alike.
void printPassEntry(const MappingPass& pass)
{
    printHelpFrame();
    printHelpLine(kText, passHeading(pass).c_str());
    printWrapped(kText, "A mapping pass of zkm_read; 'help' lists the passes in the order they run.");
    printHelpLine(0, "");
    printWrapped(kText, pass.help);
    printHelpLine(0, "");
    printHelpFrame();
    printHelpFrame();
}

void printCommandList()
{
    printHelpFrame();
    std::string header = std::string(kProgramName) + " Tcl-commands list:";
    printHelpLine(4, header.c_str());
    printHelpLine(0, "");
    for (const ListItem& item : commandList()) {
        // Command and description are printed as they stand, without wrapping, so a long
        // description has to be split into several strings in the table.
        printHelpLine(kText, item.command);
        for (const char* d : item.description)
            printHelpLine(kText, d);
        printHelpLine(0, "");
    }
    // Comes after the last command and before the closing frames, so commands and passes form one
    // framed block.
    printPassList();
    printHelpFrame();
    printHelpFrame();
}

// Prints the synopsis, then the lines at their own indents. The blank line before the closing
// frames is added here, so an entry does not need to end with one.
void printEntry(const Entry& e)
{
    printHelpFrame();
    printHelpLine(kText, e.synopsis);
    for (const Line& l : e.lines)
        printHelpLine(l.indent, l.text.c_str());
    printHelpLine(0, "");
    printHelpFrame();
    printHelpFrame();
}

} // namespace

void printHelpFrame()
{
    // The stars are passed as an argument and the format adds two line ends, the second of which
    // makes the empty line below the frame.
    report("%s\n\n", std::string(kWidth, '*').c_str());
}

void printHelpLine(int indent, const char* text)
{
    // Indent and text together are filled to 80: an indent of 5 with a text of 30 characters gets
    // 45 blanks after it. A longer line is printed whole. The indent must not be negative, as the
    // cast would make it an enormous count.
    std::string line = padded(std::string(static_cast<std::size_t>(indent), ' ') + text, kWidth);
    // The line is an argument and not the format itself, so a percent sign in a help text is
    // printed as it is.
    report("%s\n", line.c_str());
}

// Needs no interpreter, which lets processOptions call it for --tcl-help with a word list of its
// own. Words after the first name are ignored.
void tcl_help(int argc, const char* const* argv)
{
    if (argc <= 1) {
        printCommandList();
        return;
    }
    // A null word is treated as an empty name. It then matches no entry and ends in the warning,
    // instead of being handed to strcmp.
    const char* name = argv[1] ? argv[1] : "";
    for (const Entry& e : entries()) {
        if (std::strcmp(e.name, name) == 0) {
            printEntry(e);
            return;
        }
    }
    // Reached only when no command entry matched, so a command takes precedence over a pass of the
    // same name.
    for (const MappingPass* const* pass = mappingFlow; *pass; ++pass) {
        if (std::strcmp((*pass)->name, name) == 0) {
            printPassEntry(**pass);
            return;
        }
    }
    report("\nWARNING: Unknow command: %s;\n", name);
    printHelpFrame();
}

// Thin wrapper in the form Tcl expects of a string-based command procedure. It reports TCL_OK even
// for an unknown name, so a script that asks for help on one carries on after the warning, and it
// leaves the interpreter's result alone because the text is printed directly.
int zkm_help(ClientData, Tcl_Interp*, int argc, const char* argv[])
{
    tcl_help(argc, argv);
    return TCL_OK;
}
