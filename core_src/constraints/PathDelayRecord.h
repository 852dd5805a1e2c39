#pragma once

#include "constraints/SdcNumber.h"
#include "constraints/SdcRecord.h"

// set_max_delay and set_min_delay: a delay limit on paths from, through
// and to points.
class PathDelayRecord : public SdcRecordOf<PathDelayRecord>
{
public:
    // SetMaxDelay or SetMinDelay.
    explicit PathDelayRecord(SdcCommand command) : SdcRecordOf(command) {}

    SdcDecimal delayValue = 0.0;
    QString from;
    QString through;
    QString to;
    QString transit1 = QStringLiteral("rise/fall");
    QString transit2 = QStringLiteral("rise/fall");
    QString transit3 = QStringLiteral("rise/fall");
    bool resetPath = false;
    bool ignoreLatency = false;

    // "set_max_delay 2.5 -reset_path -rise_from a -to b " (ends with a blank)
    QString compose() const override;
    const SdcSyntax& syntax() const override;
    bool read(const SdcArguments& args) override;
};
