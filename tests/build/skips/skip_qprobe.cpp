// A QtTest program of the test kit's own, probed by skip_machinery_test.py:
// a function that skips, one that passes, one that fails, and one that
// skips in one of its rows.
#include <QtTest>

class SkipProbe : public QObject
{
    Q_OBJECT

private slots:
    void skips() { QSKIP("the probe's reason"); }
    void passes() {}
    void fails() { QFAIL("the probe's failure"); }
    void skipsOneRow_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::newRow("runs") << false;
        QTest::newRow("skips") << true;
    }
    void skipsOneRow()
    {
        QFETCH(bool, skip);
        if (skip)
            QSKIP("the row's reason");
    }
};

QTEST_GUILESS_MAIN(SkipProbe)
#include "skip_qprobe.moc"
