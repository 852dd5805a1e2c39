/*
 * Builds the record type that belongs to a command and fills it from the words of a line. parse
 * goes from the first word to the command and from there to a fresh record, which supplies the
 * syntax by which the remaining words are split before it reads them. A null result means that no
 * record can stand for the line.
 */
#include "constraints/SdcRecord.h"

#include "constraints/ClockLatencyRecord.h"
#include "constraints/ClockRecord.h"
#include "constraints/ClockUncertaintyRecord.h"
#include "constraints/FalsePathRecord.h"
#include "constraints/GeneratedClockRecord.h"
#include "constraints/IoDelayRecord.h"
#include "constraints/MulticyclePathRecord.h"
#include "constraints/PathDelayRecord.h"
#include "constraints/SdcArguments.h"
#include "constraints/TransitionRecord.h"

SdcRecord::~SdcRecord() = default;

std::unique_ptr<SdcRecord> SdcRecord::create(SdcCommand kind)
{
    switch (kind) {
    case SdcCommand::CreateClock:
        return std::make_unique<ClockRecord>();
    case SdcCommand::CreateGeneratedClock:
        return std::make_unique<GeneratedClockRecord>();
    case SdcCommand::SetFalsePath:
        return std::make_unique<FalsePathRecord>();
    case SdcCommand::SetMulticyclePath:
        return std::make_unique<MulticyclePathRecord>();
    case SdcCommand::SetMaxDelay:
    case SdcCommand::SetMinDelay:
        // One type serves both commands, so it must be told which one it stands for.
        return std::make_unique<PathDelayRecord>(kind);
    case SdcCommand::SetInputDelay:
    case SdcCommand::SetOutputDelay:
        return std::make_unique<IoDelayRecord>(kind);
    case SdcCommand::SetClockLatency:
        return std::make_unique<ClockLatencyRecord>();
    case SdcCommand::SetInputTransition:
    case SdcCommand::SetClockTransition:
        return std::make_unique<TransitionRecord>(kind);
    case SdcCommand::SetClockUncertainty:
        return std::make_unique<ClockUncertaintyRecord>();
    case SdcCommand::None:
        break;
    }
    return nullptr;
}

std::unique_ptr<SdcRecord> SdcRecord::parse(const QStringList& words)
{
    if (words.isEmpty())
        return nullptr;
    std::unique_ptr<SdcRecord> record = create(sdcCommandFromWord(words.first()));
    if (!record)
        return nullptr;
    SdcArguments args;
    // The words are split before read sees them; a record left half-filled by a failed read is
    // destroyed here and not returned.
    if (!SdcArguments::read(words.mid(1), record->syntax(), &args) || !record->read(args))
        return nullptr;
    return record;
}
