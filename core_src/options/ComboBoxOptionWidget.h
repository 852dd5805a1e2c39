#pragma once

#include <QComboBox>

class ToolOption;

// An option editor bound to the option it edits, marked through
// isEmptyAndEnabled while the option is switched on and the text is empty.
class ComboBoxOptionWidget : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(bool isEmptyAndEnabled READ isEmptyAndEnabled)

public:
    ComboBoxOptionWidget(QWidget* parent, ToolOption* option);

    bool isEmptyAndEnabled() const;

public slots:
    void slotUpdateStyle();

private:
    ToolOption* option = nullptr;
};
