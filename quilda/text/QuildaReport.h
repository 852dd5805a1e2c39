#pragma once

// Quilda's one path for what it tells the user: messages, warnings, errors
// and debug lines. Everything goes to standard output, as the text stands
// (Quilda writes nothing to the error stream). Errors and warnings are also
// kept for the shell command that is running, so that a command that fails
// can hand its message to Tcl as the command's result (CommandReport).
//
// The output switches belong to this path and last for the whole process:
// zkm_activateDebugMode and zkm_hideWarnings set them, zkm_destroy leaves
// them.

#include <string>
#include <vector>

#define QUILDA_PRINTF(a, b) __attribute__((format(printf, a, b)))

// The output switches.
bool debugMode();
bool warningsHidden();
void setDebugMode(bool on);
void setWarningsHidden(bool on);

// A message: printed as it stands.
void report(const char* format, ...) QUILDA_PRINTF(1, 2);
void reportText(const char* text);
// A warning that zkm_hideWarnings hides. Kept for the running command even
// while hidden: a command that fails with a warning still has its message.
void reportWarning(const char* format, ...) QUILDA_PRINTF(1, 2);
// An error: always printed, and kept for the running command.
void reportError(const char* format, ...) QUILDA_PRINTF(1, 2);
void reportErrorText(const char* text);
// The message of a command that failed after printing only its result line:
// kept for the running command, not printed.
void reportFailure(const char* format, ...) QUILDA_PRINTF(1, 2);
// Printed only in debug mode.
void reportDebug(const char* format, ...) QUILDA_PRINTF(1, 2);
// The line and a line end, in debug mode.
void debugLine(const char* text);

// What the running command reported, from its start to its end. Commands
// nest (zkm_script runs further commands); each collects only its own
// reports.
class CommandReport
{
public:
    CommandReport();
    ~CommandReport();
    CommandReport(const CommandReport&) = delete;
    CommandReport& operator=(const CommandReport&) = delete;

    // The message of a failed command: its errors, else its warnings, else
    // the failure it noted, joined, without leading and trailing line ends
    // and blanks; empty when it reported none of these.
    std::string message() const;

private:
    friend void keepReport(int kind, const std::string& text);
    CommandReport* m_outer;
    std::vector<std::string> m_errors, m_warnings, m_failures;
};
