/*
 * Checks that BusyIndicator starts hidden and still, shows and advances its step on start(), hides
 * and freezes on stop(), and can be restarted. Also checks that setHidesWhenStopped(false) keeps a
 * stopped indicator visible until the option is turned back on.
 */
#include "platform/widgets/busyindicator.h"

#include <QtTest>

using widgets::BusyIndicator;

class TestBusyIndicator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startShowsAndSpinsStopHides();
    void staysVisibleWhenAsked();
};

void TestBusyIndicator::startShowsAndSpinsStopHides()
{
    QWidget panel;
    auto *busy = new BusyIndicator(&panel);
    panel.show();
    QVERIFY(!busy->isVisible());
    QVERIFY(!busy->isSpinning());
    // The gallery test fixes its indicators to this same 28 × 27 size.
    QCOMPARE(busy->sizeHint(), QSize(28, 27));

    busy->start();
    QVERIFY(busy->isVisible());
    QVERIFY(busy->isSpinning());
    const int first = busy->step();
    QTRY_VERIFY(busy->step() != first);

    busy->stop();
    QVERIFY(!busy->isVisible());
    QVERIFY(!busy->isSpinning());
    const int held = busy->step();
    // Three step intervals without a change show that the timer has really stopped.
    QTest::qWait(busy->stepInterval() * 3);
    QCOMPARE(busy->step(), held);

    busy->start(); // again after a stop
    QVERIFY(busy->isVisible());
    QTRY_VERIFY(busy->step() != held);
}

void TestBusyIndicator::staysVisibleWhenAsked()
{
    QWidget panel;
    auto *busy = new BusyIndicator(&panel);
    busy->setHidesWhenStopped(false);
    busy->show();
    panel.show();
    busy->start();
    busy->stop();
    QVERIFY(busy->isVisible());
    QVERIFY(!busy->isSpinning());
    QVERIFY(!busy->grab().isNull());

    busy->setHidesWhenStopped(true);
    // Turning the option back on while stopped hides the indicator at once.
    QVERIFY(!busy->isVisible());
}

QTEST_MAIN(TestBusyIndicator)
#include "tst_busyindicator.moc"
