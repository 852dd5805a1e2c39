// The chip files' runner against Tcl's own `source -encoding utf-8`: each
// file runs in two fresh interpreters, and the code, result, commands run
// (logged by a procedure and by an object command the runner may call on
// its words), `info script`, the error trace and the error's file line must
// agree.
#include "commands/TclFileRunner.h"
#include "commands/TclLocation.h"
#include "foundation/TclDepth.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

namespace {

struct Outcome {
    int code = 0;
    QString result, log, script, errorInfo;
    int errorLine = 0;
};

// `zk_cell` logs its client data's tag, its words and `info script`; a
// first word "bad" fails it. `zk_cell_b` is the same command with other
// client data.
const char tagA[] = "A", tagB[] = "B";
int wordCalls = 0;

int cell(ClientData data, Tcl_Interp* interp, int count, const TclWord* words)
{
    Tcl_Obj* entry = Tcl_NewListObj(0, nullptr);
    Tcl_ListObjAppendElement(nullptr, entry, Tcl_NewStringObj(static_cast<const char*>(data), -1));
    for (int i = 1; i < count; ++i)
        Tcl_ListObjAppendElement(nullptr, entry, Tcl_NewStringObj(words[i].text, words[i].length));
    Tcl_Eval(interp, "info script");
    Tcl_ListObjAppendElement(nullptr, entry, Tcl_GetObjResult(interp));
    Tcl_SetVar2Ex(interp, "log", nullptr, entry, TCL_GLOBAL_ONLY | TCL_APPEND_VALUE | TCL_LIST_ELEMENT);
    if (count > 1 && words[1].length == 3 && std::strncmp(words[1].text, "bad", 3) == 0) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("Error: zk_cell - bad cell (%d words)", count));
        return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, Tcl_NewStringObj("placed", -1));
    return TCL_OK;
}

int cellObjects(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    std::vector<TclWord> words(objc);
    for (int i = 0; i < objc; ++i)
        words[i].text = Tcl_GetStringFromObj(objv[i], &words[i].length);
    return cell(data, interp, objc, words.data());
}

int cellWords(ClientData data, Tcl_Interp* interp, int count, const TclWord* words)
{
    ++wordCalls;
    return cell(data, interp, count, words);
}

// Tcl's own `source` in an interpreter without the guard, or the runner in
// a guarded one, as the program's is.
Outcome run(const QString& path, bool bySource)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    if (!bySource)
        guardTclInterp(interp);
    Tcl_Eval(interp, "proc zk_place {args} { lappend ::log $args [info script]; return placed }\n"
                     "proc fails {} { set x 1\n error inner }\n"
                     "set ::log {}");
    Tcl_CreateObjCommand(interp, "zk_cell", cellObjects, const_cast<char*>(tagA), nullptr);
    Tcl_CreateObjCommand(interp, "zk_cell_b", cellObjects, const_cast<char*>(tagB), nullptr);
    Outcome out;
    if (bySource) {
        // The files are UTF-8 whatever the locale.
        Tcl_Obj* words[4] = {Tcl_NewStringObj("source", -1), Tcl_NewStringObj("-encoding", -1),
                             Tcl_NewStringObj("utf-8", -1), Tcl_NewStringObj(path.toUtf8().constData(), -1)};
        for (Tcl_Obj* word : words)
            Tcl_IncrRefCount(word);
        out.code = Tcl_EvalObjv(interp, 4, words, TCL_EVAL_GLOBAL);
        for (Tcl_Obj* word : words)
            Tcl_DecrRefCount(word);
    } else {
        out.code = runTclFile(interp, path, {{cellObjects, const_cast<char*>(tagA), cellWords}});
    }
    out.result = QString::fromUtf8(Tcl_GetStringResult(interp));
    out.errorInfo = QString::fromUtf8(Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY));
    if (out.code == TCL_ERROR)
        errorLocation(interp, &out.errorLine);
    out.log = QString::fromUtf8(Tcl_GetVar(interp, "log", TCL_GLOBAL_ONLY));
    Tcl_Eval(interp, "info script");
    out.script = QString::fromUtf8(Tcl_GetStringResult(interp));
    Tcl_DeleteInterp(interp);
    return out;
}

struct Case {
    const char* name;
    QByteArray text;
    // The error line where it differs from Tcl's: a failure inside a braced
    // body is placed at the line of the command holding the body.
    int errorLine = -1;
    // How many commands the runner calls on their words; with a count, the
    // error trace up to the file's line must agree too.
    int wordCalls = -1;
};

// The error trace without the command that ran the file.
std::string traceInFile(const QString& errorInfo)
{
    return errorInfo.section(QStringLiteral("\n    invoked from within"), 0, -2).toStdString();
}

TEST(TclFileRunner, AgreesWithSource)
{
    const Case cases[] = {
        {"plain", "zk_place a 1 2\n\n# note\nzk_place b 3 4 ; zk_place c 5 6\n"},
        {"quoted words", "zk_place {a b} \"c d\" {x\n y} 7\n"},
        {"substitution", "set v 9\nzk_place $v [expr {1 + 2}] a\\ b \"$v x\"\nzk_place {*}{p q}\n"},
        {"continued line", "zk_place a \\\n  1\nzk_place b\nerror late\n"},
        {"error in a command", "zk_place a\nzk_place b\n\nerror boom\nzk_place never\n"},
        {"error inside a procedure", "zk_place a\nfails\n"},
        {"error inside a body", "zk_place a\nif {1} {\n  zk_place b\n  error deep\n}\n", 2},
        {"unknown command", "zk_place a\nzk_nothing 1 2\n"},
        {"missing close-brace", "zk_place a\nzk_place b\nzk_place {c\nzk_place d\n"},
        {"missing quote", "zk_place a\n\nzk_place \"c\n"},
        {"return ends the file", "zk_place a\nreturn done\nzk_place b\n"},
        {"return with an error code", "zk_place a\nreturn -code error bad\n"},
        {"break outside a loop", "zk_place a\nbreak\nzk_place b\n"},
        {"continue outside a loop", "continue\n"},
        {"end of text mark", "zk_place a\n\x1a zk_place b\n"},
        {"byte-order mark", "\xef\xbb\xbfzk_place a\n"},
        {"empty", ""},
        {"result of the last command", "zk_place a\nset z last\n"},
        {"non-ASCII words", "zk_place \xd1\x8f\xd1\x87 1\n"},
        {"direct calls", "zk_cell a 1\t 2  \n  zk_cell b#1 \xd1\x8f ; zk_cell c\n# zk_cell no\nzk_cell d\r\nset x 1\n"
                         "zk_cell e $x\nzk_cell f {g}\nzk_cell h\n", -1, 3},
        {"error in a direct call", "zk_cell a\n\nzk_cell bad 1 2\nzk_cell never\n", -1, 2},
        {"long failing direct call", "zk_cell bad " + QByteArray(200, 'w') + "\n", -1, 1},
        {"renamed and redefined", "zk_cell a\nrename zk_cell zk_old\nzk_cell_b b\nproc zk_cell {args} {zk_old {*}$args x}\n"
                                  "zk_cell c\nzk_old d\n", -1, 2},
        {"same procedure, other client data", "zk_cell a\nrename zk_cell {}\nrename zk_cell_b zk_cell\nzk_cell b\n",
         -1, 1},
        {"deleted then unknown", "zk_cell a\nrename zk_cell {}\nzk_cell b\n", -1, 1},
        {"execution trace", "zk_cell a\ntrace add execution zk_cell enter {lappend ::log}\nzk_cell b\n"
                            "trace remove execution zk_cell enter {lappend ::log}\nzk_cell c\n", -1, 2},
        {"line ends CR LF and CR", "zk_cell a 1\r\nzk_cell b\rzk_cell c\r\n", -1, 3},
        {"bytes not UTF-8 and a NUL", QByteArray("zk_cell \xe9t\xe9 \0x\n", 15)},
        {"info frame", "info frame\nzk_cell a\nset n [info frame 1]\ninfo frame 0\nzk_place b\n", -1, 1},
        {"qualified name", "::zk_cell a\nnamespace eval n {proc zk_cell {args} {lappend ::log n}}\nzk_cell b\n", -1, 2},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("chip %1.tcl").arg(QString::fromLatin1(c.name)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        file.close();
        const Outcome expected = run(path, true);
        wordCalls = 0;
        const Outcome got = run(path, false);
        if (c.wordCalls >= 0)
            EXPECT_EQ(wordCalls, c.wordCalls);
        EXPECT_EQ(got.code, expected.code);
        EXPECT_EQ(got.result.toStdString(), expected.result.toStdString());
        EXPECT_EQ(got.log.toStdString(), expected.log.toStdString());
        if (expected.code == TCL_ERROR && c.wordCalls >= 0)
            EXPECT_EQ(traceInFile(got.errorInfo), traceInFile(expected.errorInfo));
        EXPECT_EQ(got.errorLine, c.errorLine < 0 ? expected.errorLine : c.errorLine);
        EXPECT_EQ(got.script.toStdString(), expected.script.toStdString());
    }
}

TEST(TclFileRunner, MissingFileIsAnError)
{
    QTemporaryDir dir;
    const Outcome got = run(dir.filePath("none.tcl"), false);
    EXPECT_EQ(got.code, TCL_ERROR);
    EXPECT_TRUE(got.result.contains(QStringLiteral("none.tcl"))) << qPrintable(got.result);
}

// A file past the size limit is refused, naming it (a sparse file of 2 GiB
// costs no disk).
TEST(TclFileRunner, HugeFileIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.tcl");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(qint64(2) << 30));
    file.close();
    const Outcome got = run(path, false);
    EXPECT_EQ(got.code, TCL_ERROR);
    EXPECT_TRUE(got.result.contains(QStringLiteral("huge.tcl"))) << qPrintable(got.result);
    EXPECT_TRUE(got.result.contains(QStringLiteral("too large"))) << qPrintable(got.result);
}

} // namespace
