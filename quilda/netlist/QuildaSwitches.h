#pragma once

// The process-wide switches of the mapper, kept here and nowhere else. They
// outlive the mapper object: destroying it leaves them as they are.
//   log_mode       output switches (LogModeBits); 0 at start, changed only
//                  by zkm_activateDebugMode and zkm_hideWarnings.
//   g_workingMode  the working mode the passes follow (WorkingMode); SKETCH
//                  at start, changed only by QuildaApi::set_workingMode.

#include <cstdio>

// The target architecture family.
enum WorkingMode { SKETCH = 0, ZK = 1, NB = 2, NF = 3, NJ5 = 4, NB2 = 5, K47 = 6, WQ = 7 };

// log_mode bits.
enum LogModeBits { LOG_DEBUG = 1, LOG_HIDE_WARNINGS = 2 };

extern int g_workingMode;
extern int log_mode;

inline bool debugMode()
{
    return (log_mode & LOG_DEBUG) != 0;
}
// Prints the line (and a line end) in debug mode.
inline void debugLine(const char* text)
{
    if (debugMode())
        std::printf("%s\n", text);
}
inline bool warningsHidden()
{
    return (log_mode & LOG_HIDE_WARNINGS) != 0;
}
// Sets or clears a bit of log_mode.
void setLogModeBit(int bit, bool on);
