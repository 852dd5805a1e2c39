/*
 * Paints a clock's square wave from the values last given. setParameters and setUnknown only store
 * values and request a repaint; a note that is not empty makes paintEvent show text in place of a
 * wave. Otherwise paintEvent scales time to pixels, moves one edge to fit the duty cycle, swaps
 * the edges for an inverted clock, and draws period after period until the right limit.
 */
#include "sdceditor/WaveformView.h"

#include <QPainter>

#include <cmath>

namespace {
// More periods than this are not drawn one by one.
constexpr int maxDrawnPeriods = 4096;
} // namespace

const QColor WaveformView::waveColor(10, 59, 138);

WaveformView::WaveformView(double rise, double fall, double period, double dutyCycle, bool isInverted,
                           double repeats, QWidget* parent)
    : QWidget(parent)
    , rise(rise)
    , period(period)
    , fall(fall)
    , repeats(repeats)
    , dutyCycle(dutyCycle)
    , isInverted(isInverted)
    , darkBlue(waveColor, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
    , lightBlue(QColor(61, 130, 242), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
    , grayPen(QColor(120, 120, 120))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void WaveformView::setParameters(const QString& clockName, double riseTime, double fallTime, double periodTime,
                                 double duty, bool inverted, double repeatCount)
{
    name = clockName;
    rise = riseTime;
    fall = fallTime;
    period = periodTime;
    dutyCycle = duty;
    isInverted = inverted;
    repeats = repeatCount;
    // An empty note is what marks the waveform as known, so it must be cleared here or the old
    // note would still be drawn.
    note.clear();
    update();
}

void WaveformView::setUnknown(const QString& clockName, const QString& text)
{
    name = clockName;
    note = text;
    update();
}

void WaveformView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double W = width();
    const double H = height();
    painter.setBrush(Qt::white);
    painter.drawRect(0, 0, int(W) - 1, int(H) - 1);
    painter.setBrush(Qt::NoBrush);
    if (!note.isEmpty()) {
        painter.drawText(QPointF(30, 10), name);
        painter.setPen(grayPen);
        painter.drawText(rect(), Qt::AlignCenter, note);
        return;
    }
    painter.drawText(QPointF(W - 35, int(H / 2) - 28), QString::number(period * repeats, 'g', 6));

    const double span = repeats * period;
    // Keeps zero, infinite and NaN values out of the division and the loop below. The white box
    // and the total are already drawn by then.
    if (rise == fall || !std::isfinite(rise) || !std::isfinite(fall) || !std::isfinite(dutyCycle)
        || !std::isfinite(span) || span <= 0 || period <= 0)
        return;

    // k is pixels per unit of time. A width of 1000 and a span of 20 give k = 30, a start at x0 =
    // 200 and a right limit E = 800.
    const double k = 0.6 * W / span;
    const double x0 = (W - 0.6 * W) * 0.5;
    const double E = int(W - x0);

    // The edge after the other moves so that the high time is the duty cycle.
    double r = rise;
    double f = fall;
    const double high = period * dutyCycle / 100;
    // The high time runs over the end of the period. With period 10, fall 2 and duty 50, the rise
    // moves to 2 + 10 - 5 = 7. If that would pass the period, the fall moves instead: rise 8, fall
    // 6, duty 30 give fall 1.
    if (f < r) {
        const double t = f + period - high;
        if (t > period)
            f = r - period + high;
        else
            r = t;
    } else {
        // With period 10, rise 2 and duty 30, the fall moves to 5. With rise 8, fall 9 and duty 50
        // it would land on 13, past the period, so the rise moves back to 4.
        const double t = r + high;
        if (t > period)
            r = f - high;
        else
            f = t;
    }
    if (isInverted)
        std::swap(r, f);
    const bool startsLow = r < f;

    const double yLow = H / 1.2;
    const double yHigh = H / 4.5;

    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawText(QPointF(30, 10), name);

    painter.setPen(grayPen);
    for (int x = 0; x <= W - 1; x += 20) {
        painter.drawLine(QPointF(x, yLow), QPointF(x + 10, yLow));
        painter.drawLine(QPointF(x, yHigh), QPointF(x + 10, yHigh));
    }

    // Nothing is drawn right of E: a level ends there, an element that
    // starts there ends the drawing.
    bool ended = false;
    auto level = [&](double from, double to, double y) {
        if (ended || from >= E) {
            ended = true;
            return;
        }
        painter.drawLine(QPointF(from, y), QPointF(std::min(to, E), y));
    };
    auto edge = [&](double x, double y1, double y2) {
        if (ended || x >= E) {
            ended = true;
            return;
        }
        painter.drawLine(QPointF(x, y1), QPointF(x, y2));
    };

    // A duty cycle of 100 with a rise at 0 is a constant high level: it gets one rising edge at
    // the start and no edges between periods.
    const bool fullHigh = r == 0 && f == period;
    // Limited while still a double, since a huge count would not fit an int. The extra period is
    // cut off at E: with 2 repeats the third one starts exactly there and ends the loop.
    const int periods = int(std::min(std::ceil(repeats) + 1, double(maxDrawnPeriods)));
    for (int p = 0; p < periods && !ended; ++p) {
        const double S = x0 + p * period * k;
        const double R = r * k + S;
        const double F = f * k + S;
        const double P = period * k + S;
        if (S >= E)
            break;
        painter.setPen(lightBlue);
        if (repeats == 1.0) {
            painter.drawText(QPointF(int(R), int(H / 1.05)), QString::number(r, 'g', 6));
            painter.drawText(QPointF(int(F), int(H / 4.65)), QString::number(f, 'g', 6));
        } else {
            painter.drawText(QPointF(int(x0), int(H / 1.05)), QStringLiteral("0"));
        }
        painter.setPen(darkBlue);
        if (startsLow) {
            level(S, R, yLow);
            if (!(fullHigh && p > 0))
                edge(R, yLow, yHigh);
            level(R, F, yHigh);
            if (!fullHigh)
                edge(F, yHigh, yLow);
            level(F, P, yLow);
        } else {
            level(S, F, yHigh);
            edge(F, yHigh, yLow);
            level(F, R, yLow);
            edge(R, yLow, yHigh);
            level(R, P, yHigh);
        }
    }
}
