#pragma once

#include "programdata/ApplicationLook.h"

// The look of the running QApplication; changes nothing when the program
// runs without one.
class WidgetApplicationLook : public ApplicationLook
{
public:
    QStringList styleNames() const override;
    void setStyle(const QString& name) override;
    void setStyleSheet(const QString& sheet) override;
    void setFont(const QFont& font) override;
};
