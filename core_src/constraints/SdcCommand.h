#pragma once

#include <QString>

// The twelve constraint commands the editors understand, numbered in the
// order they are listed, edited and looked up in the reference book.
enum class SdcCommand {
    CreateClock = 0,
    CreateGeneratedClock,
    SetFalsePath,
    SetMulticyclePath,
    SetMaxDelay,
    SetMinDelay,
    SetInputDelay,
    SetOutputDelay,
    SetClockLatency,
    SetInputTransition,
    SetClockUncertainty,
    SetClockTransition,
    None
};

constexpr int sdcCommandCount = 12;

inline int sdcIndex(SdcCommand command) { return static_cast<int>(command); }
inline SdcCommand sdcCommandAt(int index)
{
    return index >= 0 && index < sdcCommandCount ? static_cast<SdcCommand>(index) : SdcCommand::None;
}

// The command word ("create_clock" ...); empty for None.
QString sdcCommandWord(SdcCommand command);
// The command a word names, compared exactly (case-sensitive); None otherwise.
SdcCommand sdcCommandFromWord(const QString& word);
