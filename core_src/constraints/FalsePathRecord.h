#pragma once

#include "constraints/SdcRecord.h"

// set_false_path: paths from, through and to points that timing ignores,
// each point with its edge ("rise", "fall" or "rise/fall"), for setup or
// hold checks and rising or falling path ends.
class FalsePathRecord : public SdcRecordOf<FalsePathRecord>
{
public:
    FalsePathRecord() : SdcRecordOf(SdcCommand::SetFalsePath) {}

    QString fromPath;
    QString toPath;
    QString throughPath;
    QString transit1 = QStringLiteral("rise/fall");
    QString transit2 = QStringLiteral("rise/fall");
    QString transit3 = QStringLiteral("rise/fall");
    QString setuphold = QStringLiteral("setup/hold"); // "-setup", "-hold" or neither
    QString riseFall = QStringLiteral("rise/fall");   // "-rise", "-fall" or neither
    bool resetPathCheck = false;

    // set_false_path -hold -rise_from a -to b -reset_path
    QString compose() const override;
    const SdcSyntax& syntax() const override;
    bool read(const SdcArguments& args) override;
};
