#pragma once

#include "constraints/SdcNumber.h"
#include "constraints/SdcRecord.h"

// create_clock: a clock with its period and waveform on the objects (ports
// or pins); without objects a virtual clock. Times in nanoseconds. Without
// `changeFR` the line carries no waveform and the clock has the default one,
// rising at 0 and falling at half the period.
class ClockRecord : public SdcRecordOf<ClockRecord>
{
public:
    ClockRecord() : SdcRecordOf(SdcCommand::CreateClock) {}

    QString name;
    QString targets;
    SdcDecimal period = 10.0;
    SdcDecimal rise = 0.0;
    SdcDecimal fall = 5.0;
    bool changeFR = false;  // the waveform is given ("-waveform")
    bool addChecked = false; // "-add"

    // create_clock -name clk -period 10 -waveform {0 5} [get_ports clk]
    QString compose() const override;
    const SdcSyntax& syntax() const override;
    bool read(const SdcArguments& args) override;
};
