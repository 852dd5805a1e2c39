#pragma once
// A Tcl interpreter with Quilda's commands, for tests that run commands and
// then look at the mapper object.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <tcl.h>

#include "../text/QuildaTestSupport.h"
#include "shell/QuildaCommands.h"
#include "netlist/VerilogValue.h"
#include "netlist/quilda_api.h"

class QuildaShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static bool found = (Tcl_FindExecutable(nullptr), true);
        (void)found;
        interp = Tcl_CreateInterp();
        registerQuildaCommands(interp);
        log_mode = 0;
        xValue = 0;
        zValue = 0;
    }

    void TearDown() override
    {
        delete g_api;
        g_api = nullptr;
        Tcl_DeleteInterp(interp);
        log_mode = 0;
    }

    // Evaluates the script; the text it printed goes to `out`.
    int eval(const std::string& script, std::string* out = nullptr)
    {
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        int code = Tcl_Eval(interp, script.c_str());
        std::fflush(stdout);
        std::string text = testing::internal::GetCapturedStdout();
        if (out)
            *out = text;
        return code;
    }

    // Evaluates the script and expects it to succeed.
    void run(const std::string& script)
    {
        std::string out;
        ASSERT_EQ(eval(script, &out), TCL_OK) << script << "\n" << out << Tcl_GetStringResult(interp);
    }

    QuildaApi& api()
    {
        return *ensureApi(&g_api, interp);
    }

    Tcl_Interp* interp = nullptr;
};

// Calls `body`, which must stop the process through quildaExit(); returns
// the status and what was printed.
template <typename Body>
std::pair<int, std::string> expectStop(Body body)
{
    QuildaExitCatcher catcher;
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    int status = -1;
    try {
        body();
    } catch (const QuildaExitCalled& e) {
        status = e.status;
    }
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(status, -1) << "did not stop: " << out;
    return {status, out};
}
