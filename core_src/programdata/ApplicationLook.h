#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The application-wide look that the user settings choose: widget style,
// style sheet and font. The UI layer implements it over QApplication;
// headless programs have none.
class ApplicationLook
{
public:
    virtual ~ApplicationLook() = default;
    // Names of the widget styles available.
    virtual QStringList styleNames() const = 0;
    virtual void setStyle(const QString& name) = 0;
    virtual void setStyleSheet(const QString& sheet) = 0;
    virtual void setFont(const QFont& font) = 0;
};
