/*
 * Checks the Async/Await helper. The work lambda runs on another thread, while the completion runs
 * later on the main thread, only once the event loop turns. An exception thrown by the work is
 * reported through setErrorDisplay after the completion has run. Completions of separate loads
 * follow the order in which the work finishes, and Synchronize called from the work runs its
 * lambda on the main thread.
 */
#include "session/async.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <stdexcept>

class TestAsync : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void completionRunsAfterTheHandlerOnTheMainThread()
    {
        QStringList order;
        bool done = false;
        QThread *workThread = nullptr;
        QThread *doneThread = nullptr;
        Async([&] { workThread = QThread::currentThread(); })->Await([&] {
            doneThread = QThread::currentThread();
            order << QStringLiteral("done");
            done = true;
        });
        // Even a very short background step cannot overtake the code after Await.
        QThread::msleep(50);
        // Appended before any event processing, so "after Await" lands first even though the
        // background step finished during the sleep.
        order << QStringLiteral("after Await");
        // QTRY_VERIFY turns the event loop; that is what lets the pending completion run and set
        // done.
        QTRY_VERIFY(done);
        QCOMPARE(order, QStringList({"after Await", "done"}));
        QVERIFY(workThread != QThread::currentThread());
        QCOMPARE(doneThread, QThread::currentThread());
    }

    void exceptionIsShownAfterTheCompletion()
    {
        QStringList events;
        setErrorDisplay([&](const QString &m) { events << QStringLiteral("error: ") + m; });
        Async([] { throw std::runtime_error("Sunucu hatası"); })->Await([&] { events << QStringLiteral("done"); });
        QTRY_COMPARE(events.size(), 2);
        // The completion still runs after the failure, and the error message is shown only after
        // it.
        QCOMPARE(events, QStringList({"done", "error: Sunucu hatası"}));
        // Clears the display because the lambda holds a reference to the local events list, which
        // goes out of scope when this test returns.
        setErrorDisplay(nullptr);
    }

    void twoLoadsCompleteInEitherOrder()
    {
        QStringList done;
        Async([] { QThread::msleep(80); })->Await([&] { done << QStringLiteral("slow"); });
        Async([] {})->Await([&] { done << QStringLiteral("fast"); });
        QTRY_COMPARE(done.size(), 2);
        // The 80 ms sleep makes the first load finish last, so its completion comes second despite
        // being started first.
        QCOMPARE(done, QStringList({"fast", "slow"}));
    }

    void synchronizeRunsOnTheMainThread()
    {
        QThread *ran = nullptr;
        bool done = false;
        Async([&] { Synchronize([&] { ran = QThread::currentThread(); }); })->Await([&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(ran, QThread::currentThread());
        // Waits, with 5000 as the time-out, for the background work to be finished before the test
        // ends; the test fails if it is not.
        QVERIFY(waitForBackgroundWork(5000));
    }
};

QTEST_MAIN(TestAsync)
#include "tst_async.moc"
