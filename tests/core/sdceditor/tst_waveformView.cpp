// The waveform view drawn at 400 x 120: edge positions, levels, inversion,
// several periods, a wave that starts high, and values without a scale.
// Expected places follow from the drawing rule: the wave fills x = 80..320,
// the high level is at y = 120 / 4.5, the low level at y = 120 / 1.2.
#include "sdceditor/WaveformView.h"

#include <QElapsedTimer>
#include <QImage>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

QImage draw(double rise, double fall, double period, double duty, bool inverted, double repeats)
{
    WaveformView view(0, 5, 10, 50, false, 1);
    view.resize(400, 120);
    view.setParameters(QStringLiteral("clk"), rise, fall, period, duty, inverted, repeats);
    return view.grab().toImage();
}

bool wave(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y) == WaveformView::waveColor;
}

// Left columns of the vertical edges: runs of columns with a tall wave.
QList<int> edges(const QImage& image)
{
    QList<int> found;
    bool inside = false;
    for (int x = 0; x < image.width(); ++x) {
        int run = 0;
        for (int y = 0; y < image.height(); ++y)
            run += wave(image, x, y) ? 1 : 0;
        const bool tall = run > image.height() / 3;
        if (tall && !inside)
            found << x;
        inside = tall;
    }
    return found;
}

int wavePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += wave(image, x, y) ? 1 : 0;
    return count;
}

constexpr int high = 27; // 120 / 4.5
constexpr int low = 100; // 120 / 1.2

} // namespace

class WaveformViewTest : public QObject
{
    Q_OBJECT

private slots:
    void onePeriod()
    {
        const QImage image = draw(0, 5, 10, 50, false, 1);
        const QList<int> found = edges(image);
        QCOMPARE(found.size(), 2);
        QVERIFY(qAbs(found.at(0) - 79) <= 1);
        QVERIFY(qAbs(found.at(1) - 199) <= 1);
        for (int x : {90, 150, 190}) {
            QVERIFY(wave(image, x, high));
            QVERIFY(!wave(image, x, low));
        }
        for (int x : {210, 260, 315}) {
            QVERIFY(wave(image, x, low));
            QVERIFY(!wave(image, x, high));
        }
        for (int x = 323; x < 400; ++x)
            QVERIFY(!wave(image, x, low));
    }

    void invertedSwapsLevels()
    {
        const QImage image = draw(0, 5, 10, 50, true, 1);
        for (int x : {90, 190})
            QVERIFY(wave(image, x, low) && !wave(image, x, high));
        for (int x : {210, 315})
            QVERIFY(wave(image, x, high) && !wave(image, x, low));
        QCOMPARE(edges(image).size(), 2);
    }

    void equalEdgesDrawNoWave()
    {
        QCOMPARE(wavePixels(draw(3, 3, 10, 50, false, 1)), 0);
    }

    void fivePeriods()
    {
        const QList<int> found = edges(draw(0, 5, 10, 50, false, 5));
        QCOMPARE(found.size(), 10);
        QVERIFY(found.first() >= 78 && found.last() <= 320);
        // One period is 48 pixels wide.
        QVERIFY(qAbs(found.at(2) - found.at(0) - 48) <= 1);
    }

    void fallBeforeRiseStartsHigh()
    {
        // Rise 7, fall 2: high until 2 (x 128), low until 7 (x 248).
        const QImage image = draw(7, 2, 10, 50, false, 1);
        QVERIFY(wave(image, 100, high));
        QVERIFY(wave(image, 200, low));
        QVERIFY(wave(image, 300, high));
        const QList<int> found = edges(image);
        QCOMPARE(found.size(), 2);
        QVERIFY(qAbs(found.at(0) - 127) <= 1);
        QVERIFY(qAbs(found.at(1) - 247) <= 1);
    }

    void dutyCycleMovesAnEdge()
    {
        // Rise 0, fall 5, duty 30: the high time is 3, so the fall moves to
        // 3 (x 152).
        QList<int> found = edges(draw(0, 5, 10, 30, false, 1));
        QCOMPARE(found.size(), 2);
        QVERIFY(qAbs(found.at(0) - 79) <= 1);
        QVERIFY(qAbs(found.at(1) - 151) <= 1);
        // Fall 2 before rise 7, duty 30: the rise moves to 9 (x 296).
        found = edges(draw(7, 2, 10, 30, false, 1));
        QCOMPARE(found.size(), 2);
        QVERIFY(qAbs(found.at(0) - 127) <= 1);
        QVERIFY(qAbs(found.at(1) - 295) <= 1);
    }

    void constructedInverted()
    {
        WaveformView view(0, 5, 10, 50, true, 1);
        view.resize(400, 120);
        QVERIFY(view.shape().isInverted);
        const QImage image = view.grab().toImage();
        QVERIFY(wave(image, 90, low) && !wave(image, 90, high));
        QVERIFY(wave(image, 210, high) && !wave(image, 210, low));
    }

    void unknownClockDrawsNoWave()
    {
        WaveformView view(0, 5, 10, 50, false, 1);
        view.resize(400, 120);
        view.setUnknown(QStringLiteral("g"), QStringLiteral("Source clock unknown"));
        QVERIFY(!view.shape().known);
        const QImage image = view.grab().toImage();
        QCOMPARE(wavePixels(image), 0);
        // The note is written in the middle, no level guides.
        int ink = 0;
        for (int x = 100; x < 300; ++x)
            ink += image.pixelColor(x, 60) != QColor(Qt::white) ? 1 : 0;
        QVERIFY(ink > 0);
        QVERIFY(image.pixelColor(5, high) == QColor(Qt::white));
        // New values draw the wave again.
        view.setParameters(QStringLiteral("g"), 0, 5, 10, 50, false, 1);
        QVERIFY(view.shape().known);
        QCOMPARE(edges(view.grab().toImage()).size(), 2);
    }

    void valuesWithoutScaleDrawOnlyTheFrame()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(wavePixels(draw(0, 5, 0, 50, false, 1)), 0);
        QCOMPARE(wavePixels(draw(0, 5, -10, 50, false, 1)), 0);
        QCOMPARE(wavePixels(draw(0, 5, 10, 50, false, 0)), 0);
        QCOMPARE(wavePixels(draw(0, nan, 10, 50, false, 1)), 0);
        QCOMPARE(wavePixels(draw(0, 5, 10, nan, false, 1)), 0);
        // A huge number of periods ends quickly.
        draw(0, 5, 10, 50, false, 1e12);
        QVERIFY(timer.elapsed() < 5000);
    }
};

QTEST_MAIN(WaveformViewTest)
#include "tst_waveformView.moc"
