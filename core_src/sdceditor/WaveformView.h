#pragma once

#include <QPen>
#include <QString>
#include <QWidget>

// Draws one clock waveform: `repeats` periods of a square wave rising at
// `rise` and falling at `fall` within each period, over the middle 60 % of
// the width, with the clock name, the total time shown, guides of the two
// levels and edge labels. The high time follows `dutyCycle` (percent of the
// period): the edge after the other moves to match it. Times are in one
// unit (nanoseconds for the clock editors).
class WaveformView : public QWidget
{
    Q_OBJECT

public:
    WaveformView(double rise, double fall, double period, double dutyCycle, bool isInverted, double repeats,
                 QWidget* parent = nullptr);

    void setParameters(const QString& name, double rise, double fall, double period, double dutyCycle,
                       bool isInverted, double repeats);

    static const QColor waveColor;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name;
    double rise;
    double period;
    double fall;
    double repeats;
    double dutyCycle;
    bool isInverted = false;
    QPen darkBlue;
    QPen lightBlue;
    QPen grayPen;
};
