/*
 * Turns Tcl command calls into operations on a VarloCommandHost, which reaches each procedure as
 * its client data. A procedure checks its word count, converts the words to strings and integers
 * and calls the host; where the host answers with a code, zero becomes TCL_OK and another value an
 * error that repeats the command line. The four cell commands share one routine, place, entered
 * either with Tcl objects or with words already split. The registration functions at the end store
 * the bare host pointer, so the host has to outlive the commands.
 */
#include "VarloCommands.h"

#include "ExitRefusal.h"
#include "VarloCommandHost.h"
#include "foundation/commandsHandler.h"

#include <QString>

#include <cstring>
#include <vector>

namespace {

// The cast is unchecked and holds only because registration passes a VarloCommandHost* as client
// data. A pointer to a derived class has to become a VarloCommandHost* before it turns into a void
// pointer.
VarloCommandHost* hostOf(ClientData data)
{
    return static_cast<VarloCommandHost*>(data);
}

// Every word followed by one space.
QString commandLine(int argc, const char** argv)
{
    QString line;
    for (int i = 0; i < argc; ++i)
        line += QString::fromUtf8(argv[i]) + QLatin1Char(' ');
    return line;
}

// Takes each word by its length, so the text needs no terminating zero.
QString commandLine(int count, const TclWord* words)
{
    QString line;
    for (int i = 0; i < count; ++i)
        line += QString::fromUtf8(words[i].text, words[i].length) + QLatin1Char(' ');
    return line;
}

// A failing command's message is its Tcl result: the console shows it under
// the command, a file load with the file's line.
int fail(Tcl_Interp* interp, const QString& message)
{
    // With length -1 Tcl copies the bytes up to the terminating zero, so the temporary UTF-8 array
    // only has to live to the end of this statement.
    Tcl_SetObjResult(interp, Tcl_NewStringObj(message.toUtf8().constData(), -1));
    return TCL_ERROR;
}

// A wrong word count; `counts` is the text after "Should be ".
int wrongArity(Tcl_Interp* interp, const QString& line, const char* name, const char* counts)
{
    // One arg call fills all the places in a single pass, so a percent sign with a digit inside
    // the user's line stays as typed.
    return fail(interp, QStringLiteral("Error: %1 - wrong command arguments number. Should be %2.\n%3")
                            .arg(QLatin1String(name), QLatin1String(counts), line));
}

int wrongArity(Tcl_Interp* interp, int argc, const char** argv, const char* name, const char* counts)
{
    return wrongArity(interp, commandLine(argc, argv), name, counts);
}

// Any code but 0, negative ones included, counts as a failure and is shown in the message.
int executionResult(Tcl_Interp* interp, int code, const QString& name, const QString& line)
{
    if (code == 0)
        return TCL_OK;
    return fail(interp, QStringLiteral("Error: %1 - execution code: %2\n%3").arg(name).arg(code).arg(line));
}

int executionResult(Tcl_Interp* interp, int code, int argc, const char** argv)
{
    // Tested here as well, so that a successful command does not pay for building its name and
    // line.
    if (code == 0)
        return TCL_OK;
    return executionResult(interp, code, QString::fromUtf8(argv[0]), commandLine(argc, argv));
}

QString text(const char* word)
{
    return QString::fromUtf8(word);
}

// A decimal integer; anything else reads as 0.
int number(const char* word, int length)
{
    // Up to nine digits with an optional minus sign, read in place.
    const int sign = length > 0 && word[0] == '-' ? 1 : 0;
    // Nine digits make at most 999999999, which fits an int, so the loop needs no overflow check.
    // For "-42" sign is 1, value goes 4, then 42, and -42 is returned. For "12a" the loop stops at
    // i = 2, short of the length 3, and the slower path decides. A lone "-" has no digits and goes
    // there too.
    if (length > sign && length - sign <= 9) {
        int value = 0;
        int i = sign;
        for (; i < length && word[i] >= '0' && word[i] <= '9'; ++i)
            value = 10 * value + (word[i] - '0');
        if (i == length)
            return sign ? -value : value;
    }
    // Handles what the loop leaves over, such as ten digits or a leading plus: "2147483647" is
    // read, while "2147483648" does not fit and gives 0.
    bool ok = false;
    const int value = QString::fromUtf8(word, length).toInt(&ok, 10);
    return ok ? value : 0;
}

int number(const char* word)
{
    return number(word, int(std::strlen(word)));
}

int number(const TclWord& word)
{
    return number(word.text, word.length);
}

QString text(const TclWord& word)
{
    return QString::fromUtf8(word.text, word.length);
}

// Leaves out the command's own name: a call of four words gives a list of three.
QStringList wordsAfterName(int argc, const char** argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromUtf8(argv[i]));
    return words;
}

// Selects the host operation in place and the position of the type word.
enum PlaceKind { Logic, Io, Macro, InternalMacro };

// Common body of the cell commands. After the name come the cell, x, y, orientation, column and
// row, then the type at index 7; the internal macro form has its type at index 9, and its words 7
// and 8 are not read here. `expected` includes the command name.
int place(ClientData data, Tcl_Interp* interp, int count, const TclWord* words, PlaceKind kind, const char* name,
          int expected, const char* counts)
{
    // Has to come before any indexing, since the code below reads up to words[7], or words[9] for
    // an internal macro.
    if (count != expected)
        return wrongArity(interp, commandLine(count, words), name, counts);
    VarloCommandHost* host = hostOf(data);
    const QString cell = text(words[1]);
    // A word that is no integer becomes 0 here and raises no error.
    const int x = number(words[2]), y = number(words[3]), orientation = number(words[4]);
    const int column = number(words[5]), row = number(words[6]);
    const TclWord& typeWord = words[kind == InternalMacro ? 9 : 7];
    const QString type = host->cellType(typeWord.text, typeWord.length);
    int code = 0;
    // Both macro kinds go to the same host operation and differ in its last argument.
    switch (kind) {
    case Logic: code = host->placeLogicCell(cell, x, y, orientation, column, row, type); break;
    case Io: code = host->placeIoCell(cell, x, y, orientation, column, row, type); break;
    case Macro: code = host->placeMacroCell(cell, x, y, orientation, column, row, type, false); break;
    case InternalMacro: code = host->placeMacroCell(cell, x, y, orientation, column, row, type, true); break;
    }
    // Returns before the name and line are built for a message: these commands run once per line
    // of a place file, so the successful path is kept short.
    if (code == 0)
        return TCL_OK;
    return executionResult(interp, code, text(words[0]), commandLine(count, words));
}

// The words of an object command as they stand.
int placeObjects(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], PlaceKind kind,
                 const char* name, int expected, const char* counts)
{
    // A negative count would turn into a huge size_t, so it is taken as zero. The words point into
    // the strings held by the Tcl objects and are good only while those objects keep them; the
    // array itself is gone on return.
    std::vector<TclWord> words(size_t(objc > 0 ? objc : 0));
    for (int i = 0; i < objc; ++i)
        words[size_t(i)].text = Tcl_GetStringFromObj(objv[i], &words[size_t(i)].length);
    return place(data, interp, objc, words.data(), kind, name, expected, counts);
}

// Entry for a caller that has already split the line, with no Tcl objects involved. Its name and
// count have to agree with those in cmd_zk_place, or the two routes would accept or report the
// same line differently.
int words_zk_place(ClientData data, Tcl_Interp* interp, int count, const TclWord* words)
{
    return place(data, interp, count, words, Logic, "zk_place", 8, "8");
}

int words_zk_place_io(ClientData data, Tcl_Interp* interp, int count, const TclWord* words)
{
    return place(data, interp, count, words, Io, "zk_place_io", 8, "8");
}

int words_zk_place_macro(ClientData data, Tcl_Interp* interp, int count, const TclWord* words)
{
    return place(data, interp, count, words, Macro, "zk_place_macro", 8, "8");
}

// The count of ten is what makes index 9, the type word of this kind, valid in place.
int words_zk_place_internal_macro(ClientData data, Tcl_Interp* interp, int count, const TclWord* words)
{
    return place(data, interp, count, words, InternalMacro, "zk_place_internal_macro", 10, "10");
}

} // namespace

namespace varlo {

int cmd_zk_set_param(ClientData data, Tcl_Interp* interp, int argc, const char** argv)
{
    // The count includes the command name, here and in the other procedures: 3 means a name and
    // two arguments.
    if (argc != 3)
        return wrongArity(interp, argc, argv, "zk_set_param", "3");
    return executionResult(interp, hostOf(data)->setChipParameter(text(argv[1]), text(argv[2])), argc, argv);
}

int cmd_zk_box(ClientData data, Tcl_Interp* interp, int argc, const char** argv)
{
    if (argc != 6)
        return wrongArity(interp, argc, argv, "zk_box", "6");
    // The first argument is passed as text, the other four as integers, with 0 for a word that is
    // not a number.
    const int code = hostOf(data)->addChipBox(text(argv[1]), number(argv[2]), number(argv[3]), number(argv[4]),
                                              number(argv[5]));
    return executionResult(interp, code, argc, argv);
}

int cmd_zk_place(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    return placeObjects(data, interp, objc, objv, Logic, "zk_place", 8, "8");
}

int cmd_zk_place_io(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    return placeObjects(data, interp, objc, objv, Io, "zk_place_io", 8, "8");
}

int cmd_zk_place_macro(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    return placeObjects(data, interp, objc, objv, Macro, "zk_place_macro", 8, "8");
}

int cmd_zk_place_internal_macro(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    return placeObjects(data, interp, objc, objv, InternalMacro, "zk_place_internal_macro", 10, "10");
}

// The host's answer is not examined, so a call with a fitting word count reports success. The flag
// is false here and true for zk_ip. The fifth word is optional, and only the length of the list,
// three or four, shows the host whether it was given.
int cmd_zk_inst(ClientData data, Tcl_Interp* interp, int argc, const char** argv)
{
    if (argc != 4 && argc != 5)
        return wrongArity(interp, argc, argv, "zk_inst", "4 or 5");
    hostOf(data)->addInstance(false, wordsAfterName(argc, argv));
    return TCL_OK;
}

int cmd_zk_ip(ClientData data, Tcl_Interp* interp, int argc, const char** argv)
{
    if (argc != 4 && argc != 5)
        return wrongArity(interp, argc, argv, "zk_ip", "4 or 5");
    hostOf(data)->addInstance(true, wordsAfterName(argc, argv));
    return TCL_OK;
}

int cmd_zk_lib_cell(ClientData data, Tcl_Interp* interp, int argc, const char** argv)
{
    // Four or five arguments follow the name; the IP form below takes exactly four.
    if (argc != 5 && argc != 6)
        return wrongArity(interp, argc, argv, "zk_lib_cell", "5 or 6");
    hostOf(data)->setInstanceLibrary(false, wordsAfterName(argc, argv));
    return TCL_OK;
}

int cmd_zk_lib_ip(ClientData data, Tcl_Interp* interp, int argc, const char** argv)
{
    if (argc != 5)
        return wrongArity(interp, argc, argv, "zk_lib_ip", "5");
    hostOf(data)->setInstanceLibrary(true, wordsAfterName(argc, argv));
    return TCL_OK;
}

int cmd_zk_map_inst(ClientData data, Tcl_Interp* interp, int argc, const char** argv)
{
    // Both arguments go on as text, and as with zk_inst no result code is taken from the host.
    if (argc != 3)
        return wrongArity(interp, argc, argv, "zk_map_inst", "3");
    hostOf(data)->mapInstToCellByName(QString::fromUtf8(argv[1]), QString::fromUtf8(argv[2]));
    return TCL_OK;
}

int cmd_clear(ClientData data, Tcl_Interp*, int, const char**)
{
    // This command accepts a null host and then does nothing. Its words are not counted, so extra
    // ones are ignored.
    if (VarloCommandHost* host = hostOf(data))
        host->clearConsole(false);
    return TCL_OK;
}

int cmd_exit(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    // At most one argument after the name. Tcl_WrongNumArgs writes the usual Tcl message from the
    // first word of objv and the given usage text.
    if (objc > 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "?returnCode?");
        return TCL_ERROR;
    }
    int code = 0;
    // Tcl_GetIntFromObj leaves its own message in the interpreter, so none is added. The code is
    // parsed before the host is asked, so a malformed one does not begin to end the program;
    // without an argument it stays 0.
    if (objc == 2 && Tcl_GetIntFromObj(interp, objv[1], &code) != TCL_OK)
        return TCL_ERROR;
    // False means that the host keeps the program running, which the script sees as an ordinary
    // error.
    if (!hostOf(data)->endProgram(code))
        return fail(interp, QStringLiteral("exit cancelled: the unsaved placement is kept"));
    // The program ends once this evaluation returns: nothing more of it runs.
    refuseCommandsAfterExit(interp);
    // Clears any text left as the result. TCL_RETURN ends only the procedure or script being
    // evaluated; the refusal set above covers the callers further out.
    Tcl_ResetResult(interp);
    return TCL_RETURN;
}

} // namespace varlo

void registerVarloCommands(VarloCommandHost* host)
{
    using namespace varlo;
    // Two entry types are needed because string and object commands have different procedure
    // signatures and are registered by different calls.
    struct Entry {
        const char* name;
        CommandsHandler::commandType proc;
        const char* help;
    };
    // The cell commands, one per line of a chip's place file, take their
    // words as objects.
    struct ObjEntry {
        const char* name;
        Tcl_ObjCmdProc* proc;
        const char* help;
    };
    // A further cell command needs a line here and one in varloDirectCommands, or it could not be
    // called on a line's words directly. The names should match those the procedures put in their
    // messages.
    static const ObjEntry objTable[] = {
        {"zk_place", cmd_zk_place, "places LE"},
        {"zk_place_io", cmd_zk_place_io, "places IO"},
        {"zk_place_macro", cmd_zk_place_macro, "places macro"},
        {"zk_place_internal_macro", cmd_zk_place_internal_macro, "places macro"},
    };
    static const Entry table[] = {
        {"zk_set_param", cmd_zk_set_param, "sets parameter to cell"},
        {"zk_box", cmd_zk_box, "sets cell parameters"},
        {"zk_inst", cmd_zk_inst, "getting instance"},
        {"zk_ip", cmd_zk_ip, "getting IP instance"},
        {"zk_lib_cell", cmd_zk_lib_cell, "get instance library info"},
        {"zk_lib_ip", cmd_zk_lib_ip, "get instance library ip info"},
        {"zk_map_inst", cmd_zk_map_inst, "place instance in cell"},
        {"clear", cmd_clear, "clear console"},
    };
    CommandsHandler* registry = CommandsHandler::getInstance();
    for (const Entry& e : table)
        registry->regFunc(e.name, e.proc, e.help, host);
    for (const ObjEntry& e : objTable)
        registry->regObjFunc(e.name, e.proc, e.help, host);
}

void registerVarloExit(VarloCommandHost* host)
{
    // Creating a command under an existing name replaces it, so this has to run after the
    // interpreter has its own exit. The null delete procedure leaves the host's ownership alone.
    Tcl_CreateObjCommand(CommandsHandler::getInstance()->tclInterp(), "exit", varlo::cmd_exit, host, nullptr);
}

// Pairs each registered procedure with its counterpart for split words. `host` should be the one
// given to registerVarloCommands, so that both routes act on the same object.
std::vector<TclDirectCommand> varloDirectCommands(VarloCommandHost* host)
{
    using namespace varlo;
    return {
        {cmd_zk_place, host, words_zk_place},
        {cmd_zk_place_io, host, words_zk_place_io},
        {cmd_zk_place_macro, host, words_zk_place_macro},
        {cmd_zk_place_internal_macro, host, words_zk_place_internal_macro},
    };
}
