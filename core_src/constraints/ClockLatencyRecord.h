#pragma once

#include "constraints/SdcNumber.h"
#include "constraints/SdcRecord.h"

// set_clock_latency: the latency of clocks or of the clock at objects,
// optionally of one clock ("-clock") only.
class ClockLatencyRecord : public SdcRecordOf<ClockLatencyRecord>
{
public:
    ClockLatencyRecord() : SdcRecordOf(SdcCommand::SetClockLatency) {}

    QString riseOrFall = QStringLiteral("rise/fall");
    QString minOrMax = QStringLiteral("min/max");
    QString earlyOrLate = QStringLiteral("early/late");
    QString clockValue;
    QString objects;
    SdcDecimal delayValue = 0.0;
    bool sourceCheck = false;

    // set_clock_latency 0.5 -rise -max -early -source -clock clk1 [get_ports p]
    QString compose() const override;
    const SdcSyntax& syntax() const override;
    bool read(const SdcArguments& args) override;
};
