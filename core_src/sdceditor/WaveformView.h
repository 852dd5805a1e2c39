#pragma once

#include <QPen>
#include <QString>
#include <QWidget>

// Draws one clock waveform: `repeats` periods of a square wave rising at
// `rise` and falling at `fall` within each period, over the middle 60 % of
// the width, with the clock name, the total time shown, guides of the two
// levels and edge labels. The high time follows `dutyCycle` (percent of the
// period): the edge after the other moves to match it. Times are in one
// unit (nanoseconds for the clock editors). A clock whose waveform is not
// known is drawn as such: its name and a note, no wave.
class WaveformView : public QWidget
{
    Q_OBJECT

public:
    WaveformView(double rise, double fall, double period, double dutyCycle, bool isInverted, double repeats,
                 QWidget* parent = nullptr);

    void setParameters(const QString& name, double rise, double fall, double period, double dutyCycle,
                       bool isInverted, double repeats);
    // No waveform: the name and `note` only.
    void setUnknown(const QString& name, const QString& note);

    static const QColor waveColor;

    // What the view draws, as last given.
    struct Shape {
        QString name;
        double rise;
        double fall;
        double period;
        double dutyCycle;
        bool isInverted;
        double repeats;
        bool known;
    };
    Shape shape() const { return {name, rise, fall, period, dutyCycle, isInverted, repeats, note.isEmpty()}; }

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
    QString note; // set while the waveform is not known
    QPen darkBlue;
    QPen lightBlue;
    QPen grayPen;
};
