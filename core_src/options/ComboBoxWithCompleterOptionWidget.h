#pragma once

#include "options/ComboBoxWithCompleter.h"

class ToolOption;

// An option editor bound to the option it edits, marked through
// isEmptyAndEnabled while the option is switched on and the text is empty.
class ComboBoxWithCompleterOptionWidget : public ComboBoxWithCompleter
{
    Q_OBJECT
    Q_PROPERTY(bool isEmptyAndEnabled READ isEmptyAndEnabled)

public:
    ComboBoxWithCompleterOptionWidget(QWidget* parent, ToolOption* option);

    bool isEmptyAndEnabled() const;

public slots:
    void slotUpdateStyle();

private:
    ToolOption* option = nullptr;
};
