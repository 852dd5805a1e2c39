// The chip files' runner against Tcl's own `source`: each file runs in two
// fresh interpreters, and the code, result, commands run (logged by a
// procedure), `info script` and the error's file line must agree.
#include "commands/TclFileRunner.h"
#include "commands/TclLocation.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

struct Outcome {
    int code = 0;
    QString result, log, script;
    int errorLine = 0;
};

Outcome run(const QString& path, bool bySource)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    Tcl_Eval(interp, "proc zk_place {args} { lappend ::log $args [info script]; return placed }\n"
                     "proc fails {} { set x 1\n error inner }\n"
                     "set ::log {}");
    Outcome out;
    if (bySource) {
        Tcl_Obj* words[2] = {Tcl_NewStringObj("source", -1), Tcl_NewStringObj(path.toUtf8().constData(), -1)};
        Tcl_IncrRefCount(words[0]);
        Tcl_IncrRefCount(words[1]);
        out.code = Tcl_EvalObjv(interp, 2, words, TCL_EVAL_GLOBAL);
        Tcl_DecrRefCount(words[0]);
        Tcl_DecrRefCount(words[1]);
    } else {
        out.code = runTclFile(interp, path);
    }
    out.result = QString::fromUtf8(Tcl_GetStringResult(interp));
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
};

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
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("chip %1.tcl").arg(QString::fromLatin1(c.name)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        file.close();
        const Outcome expected = run(path, true), got = run(path, false);
        EXPECT_EQ(got.code, expected.code);
        EXPECT_EQ(got.result, expected.result);
        EXPECT_EQ(got.log, expected.log);
        EXPECT_EQ(got.errorLine, c.errorLine < 0 ? expected.errorLine : c.errorLine);
        EXPECT_EQ(got.script, expected.script);
    }
}

TEST(TclFileRunner, MissingFileIsAnError)
{
    QTemporaryDir dir;
    const Outcome got = run(dir.filePath("none.tcl"), false);
    EXPECT_EQ(got.code, TCL_ERROR);
    EXPECT_TRUE(got.result.contains(QStringLiteral("none.tcl"))) << qPrintable(got.result);
}

} // namespace
