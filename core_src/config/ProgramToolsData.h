#pragma once

#include <QString>

// Executable paths of the simulators and checkers named by the installation
// configuration.
class ProgramToolsData
{
public:
    QString IcarusVerilogExecPath;
    QString IcarusVVPExecPath;
    QString IcarusIVLDirPath;
    QString CvcExecPath;
    QString SlangExecPath;
    QString GHDLExecPath;
};
