#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// Stands in for a window that is not built yet: a labelled empty widget,
// registered as a stand-in entry (PlaceholderWindows.h).
class PlaceholderWindow : public QWidget
{
    Q_OBJECT

public:
    // A separate window (`window` true) or a panel inside a dock.
    PlaceholderWindow(const QString& title, QWidget* parent, bool window = true);

private:
    QLabel* label = nullptr;
};
