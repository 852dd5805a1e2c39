#pragma once

#include "constraints/SdcNumber.h"
#include "constraints/SdcRecord.h"

// set_input_transition and set_clock_transition: a transition time on
// inputs or clocks.
class TransitionRecord : public SdcRecordOf<TransitionRecord>
{
public:
    // SetInputTransition or SetClockTransition.
    explicit TransitionRecord(SdcCommand command) : SdcRecordOf(command) {}

    SdcDecimal transitionValue = 0.0;
    QString riseFall = QStringLiteral("rise/fall");
    QString minMax = QStringLiteral("min/max");
    QString objects;

    // "set_clock_transition 0.5 -rise -max clk " (ends with a blank);
    // set_input_transition 0.5 -rise -max in1
    QString compose() const override;
    const SdcSyntax& syntax() const override;
    bool read(const SdcArguments& args) override;
};
