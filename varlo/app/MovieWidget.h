#pragma once

#include "TclFileType.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QSize>

class QLabel;
class QPushButton;
class QMovie;

// The modal, frameless loading dialog: an animation, "...Loading...", the
// kind of file with the number of elements read so far, and Stop.
class MovieWidget : public QDialog
{
    Q_OBJECT

public:
    explicit MovieWidget(QWidget* parent = nullptr);
    ~MovieWidget() override;

    // The title line for a progress report.
    static QString titleText(TclFileType kind, unsigned count, const QString& text);
    QString titleText() const;
    QPushButton* stopButton() const { return stop; }

signals:
    // Stop was clicked (or Escape pressed): the running load is to end.
    void stopRequested();

public slots:
    void slotShow(QWidget* unused);
    void slotClose();
    void slotSetTitleText(TclFileType kind, unsigned int count, QString text);

private:
    void centerOnScreen();

    QMovie* animation = nullptr;
    // Since the last progress text was shown.
    QElapsedTimer sinceShown;
    // The size the rounded mask was made for.
    QSize maskedSize;
    QLabel* animationLabel = nullptr;
    QLabel* titleLabel = nullptr;
    QPushButton* stop = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
