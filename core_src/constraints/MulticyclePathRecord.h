#pragma once

#include "constraints/SdcNumber.h"
#include "constraints/SdcRecord.h"

// set_multicycle_path: the number of clock cycles a check allows on paths
// from, through and to points. The count is written when it is not 0 or
// when the line gave it.
class MulticyclePathRecord : public SdcRecordOf<MulticyclePathRecord>
{
public:
    MulticyclePathRecord() : SdcRecordOf(SdcCommand::SetMulticyclePath) {}

    SdcWhole ncycles = 0;
    bool countGiven = false;
    QString from;
    QString through;
    QString to;
    QString transit1 = QStringLiteral("rise/fall");
    QString transit2 = QStringLiteral("rise/fall");
    QString transit3 = QStringLiteral("rise/fall");
    QString setuphold = QStringLiteral("setup/hold");
    QString riseFall = QStringLiteral("rise/fall");
    QString startEnd = QStringLiteral("start/end");
    bool resetPath = false;

    // "set_multicycle_path 2 -setup -from a -to b " (ends with a blank)
    QString compose() const override;
    const SdcSyntax& syntax() const override;
    bool read(const SdcArguments& args) override;
};
