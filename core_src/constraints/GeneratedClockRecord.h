#pragma once

#include "constraints/SdcNumber.h"
#include "constraints/SdcRecord.h"

// create_generated_clock: a clock derived from a source clock either by
// factors (frequency mode: divide, multiply, duty cycle, inversion) or by
// the three edges of the source that make its waveform (edges mode,
// `groupBoxCheck`). A factor of 1 is written only when the line gave it;
// the duty cycle only while `dutyGiven` is set. A duty cycle neither the
// line gave nor the user set (`dutyDefault`) goes with an undivided clock
// only; one given or set stays.
class GeneratedClockRecord : public SdcRecordOf<GeneratedClockRecord>
{
public:
    GeneratedClockRecord() : SdcRecordOf(SdcCommand::CreateGeneratedClock) {}

    QString name;
    QString source;
    QString masterClock;
    SdcWhole multiply = 1;
    SdcWhole devide = 1;
    SdcDecimal dutyCycle = 50.0;
    bool invert = false;
    SdcWhole shiftEdge1 = 1;
    SdcWhole shiftEdge2 = 1;
    SdcWhole shiftEdge3 = 1;
    QString objects;
    bool add = false;
    bool groupBoxCheck = false;
    bool multiplyGiven = false;
    bool divideGiven = false;
    bool dutyGiven = true;
    bool dutyDefault = true;

    // create_generated_clock -name g -source clk -duty_cycle 50 p1
    QString compose() const override;
    const SdcSyntax& syntax() const override;
    bool read(const SdcArguments& args) override;
};
