// The backup of a live SQLite database: taken while writers commit orders, it opens as a
// whole database holding every order committed before it began; refusals leave nothing behind.

#include "support/veriinsasi.h"

#include "core/yedek.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace server;

namespace {

constexpr int kSatir = 3; // lines of every order the writers commit

// The orders of a backup file with their line counts, read on a connection of its own.
struct Icerik {
    QString butunluk;
    std::map<int, int> siparisler; // idno -> lines
    // Stays -1 when the file cannot be opened or the count query returns no row, so the test's
    // check for 0 also catches an unreadable file.
    int sahipsizSatir = -1;
};

// Opens a named read-only connection inside an inner scope, so the QSqlDatabase handle is
// destroyed before removeDatabase, as Qt requires. Reusing the fixed name on every call relies on
// that removal.
Icerik oku(const QString &dosya)
{
    Icerik r;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("yedek-okuma"));
        d.setDatabaseName(dosya);
        d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (d.open()) {
            QSqlQuery q(d);
            if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
                r.butunluk = q.value(0).toString();
            // Pairs each order with its count of lines.
            q.exec(QStringLiteral("SELECT s.idno, (SELECT COUNT(*) FROM siparis_satirlari l WHERE l.idno = s.idno)"
                                  " FROM siparisler s"));
            while (q.next())
                r.siparisler[q.value(0).toInt()] = q.value(1).toInt();
            // Counts lines whose order is missing from the file.
            q.exec(QStringLiteral("SELECT COUNT(*) FROM siparis_satirlari l WHERE NOT EXISTS"
                                  " (SELECT 1 FROM siparisler s WHERE s.idno = l.idno)"));
            if (q.next())
                r.sahipsizSatir = q.value(0).toInt();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("yedek-okuma"));
    return r;
}

QStringList geciciDosyalar(const QString &klasor)
{
    // Lists hidden files matching ".*tmp-*" in the folder. The tests require that none remain
    // after a backup, whether it succeeded or was refused.
    return QDir(klasor).entryList({QStringLiteral(".*tmp-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

class TestYedek : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void yazarlarCalisirken()
    {
        testsupport::GeciciVeritabani db;
        testsupport::VeriInsasi v(db.store());
        const int carino = v.cari(QStringLiteral("120.01"), QStringLiteral("YEDEK OTO"));
        const int stokno = v.stokNo(QStringLiteral("YK-1"), QStringLiteral("Filtre"));
        QTemporaryDir hedefKlasoru;
        const QString hedef = hedefKlasoru.filePath(QStringLiteral("kolvex-yedek.db"));

        std::mutex kilit;
        std::set<int> onaylanan; // orders whose transaction has committed
        std::atomic<bool> dur{false};
        std::atomic<int> hata{0};
        std::vector<std::thread> yazarlar;
        for (int y = 0; y < 3; ++y) {
            // Each writer commits orders of kSatir lines in one transaction. The idno is recorded
            // only after transaction returns, so onaylanan holds committed orders only.
            yazarlar.emplace_back([&]() {
                QElapsedTimer t;
                t.start();
                // Bounded in count and time.
                for (int i = 0; i < 5000 && !dur && t.elapsed() < 60000; ++i) {
                    try {
                        int idno = 0;
                        db.store().transaction([&](QSqlDatabase &d) {
                            idno = insertReturningId(
                                d, QStringLiteral("INSERT INTO siparisler (carino, tarih, durum) VALUES (?, ?, 0) RETURNING idno"),
                                {carino, QStringLiteral("2026-01-02T10:00:00")});
                            for (int s = 0; s < kSatir; ++s)
                                run(d,
                                    QStringLiteral("INSERT INTO siparis_satirlari (idno, stokno, barkod, stokadi, miktar,"
                                                   " teslimedilen, kalan, kdv, fiyat, ilkfiyat, isk1) VALUES (?, ?, 'YK-1',"
                                                   " 'Filtre', 1, 0, 1, 20, 100, 100, 0)"),
                                    {idno, stokno});
                        });
                        const std::lock_guard<std::mutex> l(kilit);
                        onaylanan.insert(idno);
                    } catch (const std::exception &) {
                        // Any failed transaction is counted, and the test requires zero, so the
                        // backup must not make writers fail.
                        ++hata;
                    }
                }
            });
        }
        auto onaylananSayisi = [&]() {
            const std::lock_guard<std::mutex> l(kilit);
            return onaylanan.size();
        };
        QElapsedTimer t;
        t.start();
        // Waits, for at most 30 s, until at least 100 orders have committed, so the backup starts
        // on a database with content.
        while (onaylananSayisi() < 100 && t.elapsed() < 30000)
            QTest::qSleep(10);
        std::set<int> oncesi;
        {
            const std::lock_guard<std::mutex> l(kilit);
            // A snapshot of the orders committed before the backup began. Every one of them must
            // be found in the backup.
            oncesi = onaylanan;
        }
        std::size_t yedekSirasinda = 0;
        try {
            yedek::al(db.konum(), hedef, false);
        } catch (const std::exception &e) {
            dur = true;
            for (std::thread &th : yazarlar)
                th.join();
            QFAIL(e.what());
        }
        yedekSirasinda = onaylananSayisi();
        // Lets the writers commit a little more, so the check below can see that they went on
        // after the backup.
        QTest::qSleep(50);
        dur = true;
        for (std::thread &th : yazarlar)
            th.join();
        QCOMPARE(hata.load(), 0);
        QVERIFY(oncesi.size() >= 100);
        QVERIFY2(onaylananSayisi() > yedekSirasinda, "the writers went on during and after the backup");

        const Icerik ic = oku(hedef);
        QCOMPARE(ic.butunluk, QStringLiteral("ok"));
        QCOMPARE(ic.sahipsizSatir, 0);
        for (const int idno : oncesi)
            QVERIFY2(ic.siparisler.count(idno), qPrintable(QString::number(idno)));
        // Every order in the backup must have exactly kSatir lines, so no transaction was captured
        // half done.
        for (const auto &[idno, satir] : ic.siparisler)
            QVERIFY2(satir == kSatir, qPrintable(QStringLiteral("order %1 has %2 lines").arg(idno).arg(satir)));

        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(hedef).constData(), &st), 0);
        // The backup file must be readable and writable by its owner only.
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QVERIFY(geciciDosyalar(hedefKlasoru.path()).isEmpty());
    }

    // What the command refuses, and that a refusal leaves the files as they were.
    void reddeder_data()
    {
        QTest::addColumn<QString>("durum");
        QTest::addColumn<bool>("ustuneYaz");
        QTest::addColumn<QString>("hata"); // empty: succeeds
        // The hata column is a substring expected in the StoreError message. An empty one means
        // the call must succeed and leave a sound file.
        QTest::newRow("existing file kept") << "existing" << false << "--force";
        QTest::newRow("existing file replaced") << "existing" << true << "";
        QTest::newRow("no database") << "no source" << false << "no database";
        QTest::newRow("the database itself") << "itself" << true << "itself";
        QTest::newRow("no folder") << "no folder" << false << "no folder";
    }
    void reddeder()
    {
        QFETCH(QString, durum);
        QFETCH(bool, ustuneYaz);
        QFETCH(QString, hata);
        testsupport::GeciciVeritabani db;
        testsupport::VeriInsasi v(db.store());
        v.cari(QStringLiteral("120.01"), QStringLiteral("YEDEK OTO"));
        QTemporaryDir klasor;
        QString kaynak = db.konum();
        QString hedef = klasor.filePath(QStringLiteral("yedek.db"));
        if (durum == QLatin1String("existing")) {
            QFile f(hedef);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("eski yedek");
        } else if (durum == QLatin1String("no source")) {
            kaynak = klasor.filePath(QStringLiteral("yok.db"));
        } else if (durum == QLatin1String("itself")) {
            // The target path is the live database itself.
            hedef = kaynak;
        } else if (durum == QLatin1String("no folder")) {
            hedef = klasor.filePath(QStringLiteral("yok/yedek.db"));
        }
        QString gelen;
        try {
            yedek::al(kaynak, hedef, ustuneYaz);
        } catch (const StoreError &e) {
            gelen = QString::fromUtf8(e.what());
        }
        if (hata.isEmpty()) {
            QVERIFY2(gelen.isEmpty(), qPrintable(gelen));
            QCOMPARE(oku(hedef).butunluk, QStringLiteral("ok"));
        } else {
            QVERIFY2(gelen.contains(hata), qPrintable(gelen));
        }
        // A refused overwrite must leave the old file's bytes untouched.
        if (durum == QLatin1String("existing") && !ustuneYaz) {
            QFile f(hedef);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("eski yedek"));
        }
        // Refusing to back up onto itself must leave the source database sound.
        if (durum == QLatin1String("itself"))
            QCOMPARE(oku(kaynak).butunluk, QStringLiteral("ok"));
        // Neither the target folder nor the database's folder may hold leftover temporary files.
        QVERIFY(geciciDosyalar(klasor.path()).isEmpty());
        QVERIFY(geciciDosyalar(QFileInfo(db.konum()).path()).isEmpty());
    }
};

QTEST_MAIN(TestYedek)
#include "tst_yedek.moc"
