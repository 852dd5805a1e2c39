#pragma once

#include "constraints/SdcNumber.h"
#include "constraints/SdcRecord.h"

// set_clock_uncertainty: the uncertainty of clocks given either as objects
// (`uncertaintyTypeCheck`) or as a from point and a to point between clocks.
class ClockUncertaintyRecord : public SdcRecordOf<ClockUncertaintyRecord>
{
public:
    ClockUncertaintyRecord() : SdcRecordOf(SdcCommand::SetClockUncertainty) {}

    SdcDecimal uncertaintyValue = 0.0;
    QString from;
    QString to;
    QString transit1 = QStringLiteral("-from"); // "-from", "-rise_from", "-fall_from", "-from_clock"
    QString transit2 = QStringLiteral("-to");   // "-to", "-rise_to", "-fall_to", "-to_clock"
    QString riseFall = QStringLiteral("rise/fall");
    QString setuphold = QStringLiteral("setup/hold");
    QString objects;
    bool uncertaintyTypeCheck = false;

    // "set_clock_uncertainty 0.5 -setup -rise  clk", set_clock_uncertainty 0.2 -from a -to b
    QString compose() const override;
    const SdcSyntax& syntax() const override;
    bool read(const SdcArguments& args) override;
};
