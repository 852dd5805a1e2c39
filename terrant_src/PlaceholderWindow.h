#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// Stands in for a window or panel whose module is not wired into the main
// window yet: a labelled empty widget with the operations the main window
// calls on every window.
class PlaceholderWindow : public QWidget
{
    Q_OBJECT

public:
    // A separate window (`window` true) or a panel inside a dock.
    PlaceholderWindow(const QString& title, QWidget* parent, bool window = true);

    void updateLocale() {}

public slots:
    void slotOpen() { show(); raise(); }

private:
    QLabel* label = nullptr;
};
