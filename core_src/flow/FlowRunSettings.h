#pragma once

#include <QStringList>

// What a flow run takes from the run settings and the main window: the
// argument lists of the run settings window and the custom-order choice.
class FlowRunSettings
{
public:
    virtual ~FlowRunSettings() = default;

    // Place-route options (after the fixed head of its call).
    virtual QStringList toStringList() const = 0;
    // The same for display.
    virtual QStringList toUserStringList() const = 0;
    // Options for the synthesis-script generator.
    virtual QStringList toGenScriptStringList() const = 0;
    // Whether the sources go to synthesis in project order.
    virtual bool useCustomSynthesisOrder() const = 0;
};
