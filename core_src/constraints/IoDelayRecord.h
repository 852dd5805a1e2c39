#pragma once

#include "constraints/SdcNumber.h"
#include "constraints/SdcRecord.h"

// set_input_delay and set_output_delay: the delay of ports against a clock
// edge.
class IoDelayRecord : public SdcRecordOf<IoDelayRecord>
{
public:
    // SetInputDelay or SetOutputDelay.
    explicit IoDelayRecord(SdcCommand command) : SdcRecordOf(command) {}

    SdcDecimal delayValue = 0.0;
    QString clockEdge;                                  // the clock name ("-clock")
    QString riseFall = QStringLiteral("rise");          // clock edge: "rise", or "fall" ("-clock_fall")
    QString minMaxDelayPath = QStringLiteral("min/max"); // "-min", "-max" or neither
    QString risingFalling = QStringLiteral("rise/fall"); // "-rise", "-fall" or neither
    QString objects;
    bool networkLatency = false;
    bool sourceLatency = false;
    bool addDelay = false;

    // set_input_delay 1.5 -clock clk -clock_fall -max -add_delay [get_ports in1]
    QString compose() const override;
    const SdcSyntax& syntax() const override;
    bool read(const SdcArguments& args) override;
};
