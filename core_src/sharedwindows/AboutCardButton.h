#pragma once

#include <QWidget>

// A picture-and-text widget of the about box that behaves as a button: the
// pointing-hand cursor under the mouse, and clicked() on a mouse press on it
// (a press on one of its labels reaches it too, and counts once).
class AboutCardButton : public QWidget
{
    Q_OBJECT

public:
    AboutCardButton();

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
