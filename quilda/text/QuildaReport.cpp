/*
 * Prints messages to standard output and files errors, warnings and failures with the innermost
 * CommandReport alive. The switches and the pointer to that report sit in one process-wide record.
 * Each CommandReport remembers the pointer it found and puts it back when destroyed, so nested
 * reports must end in reverse order of their start. message() later builds the command's result
 * from what was filed.
 */
#include "QuildaReport.h"

#include <cstdarg>
#include <cstdio>

namespace {

enum Kind { ERROR_TEXT, WARNING_TEXT, FAILURE_TEXT };

struct ReportState
{
    bool debug = false;
    bool hideWarnings = false;
    CommandReport* running = nullptr;
};

ReportState& state()
{
    static ReportState s;
    return s;
}

std::string formatted(const char* format, va_list args)
{
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // second pass.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    // The extra byte is the terminator, which lands on the string's own. A negative length, a
    // format failure, gives an empty text.
    if (length > 0)
        std::vsnprintf(&text[0], text.size() + 1, format, args);
    return text;
}

void print(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace

void keepReport(int kind, const std::string& text)
{
    CommandReport* running = state().running;
    // Outside a command there is nowhere to file the text, so it is dropped.
    if (!running)
        return;
    std::vector<std::string>& list = kind == ERROR_TEXT     ? running->m_errors
                                     : kind == WARNING_TEXT ? running->m_warnings
                                                            : running->m_failures;
    list.push_back(text);
}

bool debugMode()
{
    return state().debug;
}

bool warningsHidden()
{
    return state().hideWarnings;
}

void setDebugMode(bool on)
{
    state().debug = on;
}

void setWarningsHidden(bool on)
{
    state().hideWarnings = on;
}

void report(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

void reportText(const char* text)
{
    std::fputs(text, stdout);
}

void reportWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Formatted even while warnings are hidden, because the text is filed below either way.
    const std::string text = formatted(format, args);
    va_end(args);
    if (!warningsHidden())
        print(text);
    keepReport(WARNING_TEXT, text);
}

void reportError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatted(format, args);
    va_end(args);
    print(text);
    keepReport(ERROR_TEXT, text);
}

void reportErrorText(const char* text)
{
    std::fputs(text, stdout);
    keepReport(ERROR_TEXT, text);
}

void reportFailure(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatted(format, args);
    va_end(args);
    keepReport(FAILURE_TEXT, text);
}

void reportDebug(const char* format, ...)
{
    if (!debugMode())
        return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

void debugLine(const char* text)
{
    if (debugMode())
        std::printf("%s\n", text);
}

CommandReport::CommandReport() : m_outer(state().running)
{
    state().running = this;
}

CommandReport::~CommandReport()
{
    state().running = m_outer;
}

std::string CommandReport::message() const
{
    // Just one list is used: with a single error present, the warnings do not appear.
    const std::vector<std::string>& list = !m_errors.empty()     ? m_errors
                                           : !m_warnings.empty() ? m_warnings
                                                                 : m_failures;
    std::string text;
    for (const std::string& item : list) {
        std::size_t first = item.find_first_not_of(" \t\r\n");
        std::size_t last = item.find_last_not_of(" \t\r\n");
        // An item of blanks only adds nothing, not even a separator: "\nERROR: a\n", " \n" and "b"
        // become "ERROR: a" and "b" on two lines.
        if (first == std::string::npos)
            continue;
        if (!text.empty())
            text += '\n';
        text.append(item, first, last - first + 1);
    }
    return text;
}
