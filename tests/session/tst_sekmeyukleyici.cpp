/*
 * Tests TSekmeYukleyici, which runs a loading function concurrently with the test for a grid and
 * its dataset. When the work returns, it calls an optional completion callback with the failure
 * flag. During a load the grid is detached from the dataset, disabled and held in an update, and
 * the busy indicator is shown. All of this is undone when the work ends, also after a failure or
 * an exception. Yukle calls made during a load are queued, and only the newest is kept. A failed
 * connection gives one message, recorded by services::Recorder.
 */
#include "session/sekmeyukleyici.h"

#include "platform/dataset/clientdataset.h"
#include "platform/grid/datagrid.h"
#include "platform/services/recorder.h"
#include "platform/widgets/busyindicator.h"
#include "remote/baglanti.h"
#include "session/async.h"
#include "session/ortak.h"

#include <QSemaphore>
#include <QTcpServer>
#include <QTest>

#include <atomic>

namespace {
// Rebuilds ds with one string column and rows P0, P1 and so on; Close comes first so the field
// definitions can be replaced.
void fill(data::ClientDataSet &ds, int rows)
{
    ds.Close();
    ds.FieldDefs() = {{QStringLiteral("STOKKODU"), data::FieldType::WideString, 20, false}};
    ds.CreateDataSet();
    for (int i = 0; i < rows; ++i) {
        ds.Append();
        ds.Fields(0).SetAsString(QStringLiteral("P%1").arg(i));
        ds.Post();
    }
}
} // namespace

class TestSekmeYukleyici : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before every test slot.
    void initTestCase() { UzakBildirimleriniKur(); }
    void loadsWhileDetached_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("loaded") << false << QStringList{};
        // A failed load shows exactly this connection message.
        QTest::newRow("no connection") << true << QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!")};
    }
    void loadsWhileDetached()
    {
        QFETCH(bool, failed);
        QFETCH(QStringList, messages);
        services::Recorder rec;
        QWidget page;
        widgets::BusyIndicator indicator(&page);
        grid::DataGrid grid(&page);
        grid::Column c;
        c.field = QStringLiteral("STOKKODU");
        grid.setColumns({c});
        data::ClientDataSet ds;
        fill(ds, 1);
        grid.setDataSet(&ds);
        // The page is shown so the indicator's visibility can be checked.
        page.show();

        TSekmeYukleyici loader(&indicator, &grid, &ds);
        // The work blocks on this semaphore, so the load stays open while the test checks the
        // in-progress state.
        QSemaphore release;
        std::atomic<bool> attachedDuringWork{true};
        int doneCount = -1;
        loader.Yukle(
            [&] {
                release.acquire();
                // Records whether the grid still points at the dataset while the work runs; the
                // test expects it to be detached.
                attachedDuringWork = grid.dataSet() != nullptr;
                if (!failed)
                    fill(ds, 12);
                return failed;
            },
            [&](bool hata) {
                // By the time the completion callback runs, the grid is enabled again.
                QVERIFY(grid.isEnabled());
                // -2 marks a failed load and cannot be confused with the starting -1 or any row
                // count.
                doneCount = hata ? -2 : ds.RecordCount();
            });
        QVERIFY(loader.yukleniyor());
        QVERIFY(!grid.isEnabled());
        QVERIFY(indicator.isVisible());
        QVERIFY(grid.inUpdate());
        release.release();
        // QTRY_VERIFY keeps the event loop running, which lets the end of the load come through.
        QTRY_VERIFY(!loader.yukleniyor());
        QVERIFY(!attachedDuringWork);
        QCOMPARE(doneCount, failed ? -2 : 12);
        // The dataset is attached to the grid again afterwards.
        QCOMPARE(grid.dataSet(), &ds);
        QVERIFY(grid.isEnabled());
        QVERIFY(!grid.inUpdate());
        QVERIFY(!indicator.isVisible());
        // Success shows no message, and failure shows exactly one.
        QCOMPARE(rec.messageTexts(), messages);
    }

    void showAgainWhileLoadingRunsOnceMore()
    {
        services::Recorder rec;
        grid::DataGrid grid;
        data::ClientDataSet ds;
        // A null indicator is accepted.
        TSekmeYukleyici loader(nullptr, &grid, &ds);
        QSemaphore release;
        std::atomic<int> running{0};
        std::atomic<int> overlap{0};
        QStringList order;
        // work(rows) builds a loading function. running counts loads in progress, so any rise in
        // overlap means two loads ran at once.
        auto work = [&](int rows) {
            return [&, rows] {
                if (++running > 1)
                    ++overlap;
                release.acquire();
                fill(ds, rows);
                --running;
                return false;
            };
        };
        loader.Yukle(work(1), [&](bool) { order << QString::number(ds.RecordCount()); });
        // This call and the next come while the first load still blocks, so they are queued.
        loader.Yukle(work(2), [&](bool) { order << QString::number(ds.RecordCount()); });
        loader.Yukle(work(3), [&](bool) { order << QString::number(ds.RecordCount()); });
        QVERIFY(loader.bekleyenVar());
        // Two permits: one for the first load and one for the single queued load.
        release.release(2);
        // Only two callbacks run, because the request for 2 rows was replaced by the request for
        // 3.
        QTRY_COMPARE(order.size(), 2);
        QCOMPARE(order, QStringList({"1", "3"})); // the newest pending request wins
        QCOMPARE(overlap.load(), 0);
        // Waits for background work to finish before the captured locals go out of scope.
        QVERIFY(waitForBackgroundWork(5000));
    }

    // The server is down: 11 attempts with their waits, one message, the grid usable again.
    void serverDown()
    {
        services::Recorder rec;
        quint16 port = 0;
        {
            // Listening on port 0 picks a free port. The server closes at the end of the block, so
            // connections to the port are refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        TSQLConnection bagc;
        bagc.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        bagc.SetParam(QStringLiteral("Port"), QString::number(port));
        std::atomic<int> waits{0};
        // Replaces the wait between connection attempts with a counter, so the test does not
        // sleep. Only 500 ms waits are counted, and the old hook is kept for restoring.
        const BaglantiBeklemesi previous = BaglantiBeklemesiAyarla([&](std::chrono::milliseconds ms) {
            if (ms == std::chrono::milliseconds(500))
                ++waits;
        });
        grid::DataGrid grid;
        widgets::BusyIndicator indicator;
        data::ClientDataSet ds;
        fill(ds, 3);
        TSekmeYukleyici loader(&indicator, &grid, &ds);
        loader.Yukle([&] {
            const std::unique_ptr<TSQLConnection> clone = bagc.Clone();
            // A failed BaglantiKur makes the work return true, which means failed.
            return !BaglantiKur(*clone, 0);
        });
        QVERIFY(indicator.isSpinning());
        // The long timeout leaves room for all the attempts against the closed port.
        QTRY_VERIFY_WITH_TIMEOUT(!loader.yukleniyor(), 20000);
        // The hook is restored before the checks, because a failing QCOMPARE returns early.
        BaglantiBeklemesiAyarla(previous);
        // Eleven waits of 500 ms are counted.
        QCOMPARE(waits.load(), 11);
        QCOMPARE(rec.messageTexts(), QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!")});
        QVERIFY(grid.isEnabled());
        QCOMPARE(ds.RecordCount(), 3); // the rows that were there stay
        QVERIFY(!indicator.isSpinning());
    }

    void exceptionStillReenablesTheGrid()
    {
        services::Recorder rec;
        QStringList errors;
        // Collects the shown errors so they can be counted.
        setErrorDisplay([&](const QString &m) { errors << m; });
        grid::DataGrid grid;
        data::ClientDataSet ds;
        TSekmeYukleyici loader(nullptr, &grid, &ds);
        // Work that throws instead of returning a flag.
        loader.Yukle([]() -> bool { throw std::runtime_error("Remote error: sunucu hatası"); });
        // The exception reaches the error display exactly once.
        QTRY_COMPARE(errors.size(), 1);
        QVERIFY(grid.isEnabled());
        QVERIFY(rec.messageTexts().isEmpty()); // no connection message: the call itself failed
        // Removes the display, since its lambda captures a local list.
        setErrorDisplay(nullptr);
    }
};

QTEST_MAIN(TestSekmeYukleyici)
#include "tst_sekmeyukleyici.moc"
