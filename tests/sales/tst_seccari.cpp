// The customer selection against the in-process server: the counts on the buttons, the search
// and the status listings, the detail panel, choosing (and refusing CARINO 0), "Vazgeç", the
// balances of a customer, and the customer reports against a server whose report streams are
// exact, short or empty.

#include "satisortami.h"

#include "history/tbakiyesiparisler.h"
#include "platform/grid/datagrid.h"
#include "platform/net/server.h"
#include "platform/net/servermethods.h"
#include "sales/tseccari.h"
#include "sales/ttarihsec.h"
#include "session/kimlik.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// A server with only the report method: it records what it was asked and answers with `bayt`
// bytes announcing `boy`.
struct RaporSunucusu {
    net::MethodRegistry reg;
    std::unique_ptr<net::Server> server;
    int bayt = 3000;
    qint64 boy = 3000;
    QVariantList istek; // raporno, bolum, idno, carino, saticiadi, tarih1, tarih2
    RaporSunucusu()
    {
        using namespace dsnap::dbx;
        reg.add("TServerMethods1.RaporGetir",
                {net::in("raporno", Int32), net::in("bolum", Int32), net::in("idno", Int32), net::in("carino", Int32),
                 net::in("saticiadi", WideString), net::in("tarih1", Double), net::in("tarih2", Double),
                 net::out("size", Int64)},
                net::returns(BinaryBlob), [this](net::CallContext &c) {
                    istek = {int(c.integer(0)), int(c.integer(1)), int(c.integer(2)), int(c.integer(3)),
                             QString::fromStdU16String(c.text(4)), c.real(5), c.real(6)};
                    c.set(7, dsnap::Value(std::int64_t(boy)));
                    c.setResult(dsnap::Value(dsnap::Stream{std::string(std::size_t(bayt), '%')}));
                });
        server = std::make_unique<net::Server>(reg, net::ServerOptions{});
        server->start();
    }
    void ayarla(TSQLConnection &c) const
    {
        c.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        c.SetParam(QStringLiteral("Port"), QString::number(server->port()));
    }
};

double gunDegeri(QDate d)
{
    return double(QDate(1899, 12, 30).daysTo(d));
}

// The customer list with one row, as a listing would leave it.
void tekCari(Tseccari &d, int carino, const QString &satici)
{
    d.CARILER.FieldDefs() = {{QStringLiteral("CARINO"), data::FieldType::Int32},
                             {QStringLiteral("CARIKOD"), data::FieldType::WideString, 25},
                             {QStringLiteral("CARIADI"), data::FieldType::WideString, 100},
                             {QStringLiteral("SATICISI"), data::FieldType::WideString, 50}};
    d.CARILER.CreateDataSet();
    d.CARILER.Append();
    d.CARILER.Fields(0).SetAsInteger(carino);
    d.CARILER.Fields(1).SetAsString(QStringLiteral("120.120"));
    d.CARILER.Fields(2).SetAsString(QStringLiteral("YILDIZ OTO"));
    d.CARILER.Fields(3).SetAsString(satici);
    d.CARILER.Post();
    QVERIFY(d.cxGrid1->setFocusedRow(0));
}

} // namespace

class TestSecCari : public QObject {
    Q_OBJECT

    QTemporaryDir m_ev;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("HOME", QFile::encodeName(m_ev.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_ev.path() + QStringLiteral("/.config")));
    }

    void aramaMetni_data()
    {
        QTest::addColumn<QString>("yazilan");
        QTest::addColumn<QString>("gonderilen");
        QTest::newRow("dotless i and blanks") << QStringLiteral("  YILDIZ ılık ") << QStringLiteral("YILDIZ ilik");
        QTest::newRow("empty lists all") << QStringLiteral("   ") << QString();
    }
    void aramaMetni()
    {
        QFETCH(QString, yazilan);
        QFETCH(QString, gonderilen);
        QCOMPARE(Tseccari::AramaMetniDuzelt(yazilan), gonderilen);
    }

    // The counts are the representative's own; each button lists its customers.
    void sayilarVeListeler()
    {
        SatisOrtami o;
        const int yildiz = o.cari(QStringLiteral("120.001"), QStringLiteral("YILDIZ OTO"));
        const int kara = o.cari(QStringLiteral("120.002"), QStringLiteral("KARA OTO"));
        const int isik = o.cari(QStringLiteral("120.003"), QStringLiteral("IŞIK OTO"));
        const int baskasi = o.cari(QStringLiteral("120.009"), QStringLiteral("BAŞKA OTO"), o.digerSatici);
        o.siparis(yildiz, 2);
        o.siparis(yildiz, 2);
        o.siparis(kara, 5);
        // Another representative's customer's order: not his to see.
        o.sql(QStringLiteral("INSERT INTO siparisler (carino, tarih, durum) VALUES (?, '2026-01-01T10:00:00', 2)"),
              {baskasi});
        o.sunucu.veri().sepet(isik, o.stokNo(QStringLiteral("B")), 1);

        Tseccari d;
        d.bag = &o.bagc;
        d.bilgim = &o.bilgi;
        d.SepetSayisiYaz();
        d.TusSonuclari();
        QStringList sayilar;
        for (QPushButton *t : d.durumTuslari)
            sayilar << t->text();
        QCOMPARE(sayilar, (QStringList{"1", "2", "0", "0", "1", "0", "0"}));
        d.resize(1300, 700);
        d.show();

        const auto listelenen = [&d] {
            QStringList adlar;
            for (int r = 0; r < d.CARILER.RecordCount(); ++r)
                adlar << d.CARILER.value(r, d.CARILER.FieldByName(QStringLiteral("CARIADI")).Index()).toString();
            return adlar;
        };
        d.sBitBtn2->click();
        QCOMPARE(listelenen(), (QStringList{"IŞIK OTO", "KARA OTO", "YILDIZ OTO"}));
        QVERIFY(d.cariBilgileri->isVisible());
        QCOMPARE(d.carikod->text(), QStringLiteral("120.003"));
        resimKaydet(&d, QStringLiteral("seccari"));
        d.durumTuslari[0]->click();
        QCOMPARE(listelenen(), QStringList{"IŞIK OTO"});
        d.durumTuslari[1]->click();
        QCOMPARE(listelenen(), QStringList{"YILDIZ OTO"});
        d.durumTuslari[4]->click();
        QCOMPARE(listelenen(), QStringList{"KARA OTO"});
        // Nothing listed: no row focused, no detail.
        d.durumTuslari[6]->click();
        QCOMPARE(listelenen(), QStringList{});
        QVERIFY(!d.cariBilgileri->isVisible());
        // Enter in the search box; typed text goes in upper case.
        QTest::keyClicks(d.NEdit1, QStringLiteral("kara"));
        QCOMPARE(d.NEdit1->text(), QStringLiteral("KARA"));
        QTest::keyClick(d.NEdit1, Qt::Key_Return);
        QCOMPARE(listelenen(), QStringList{"KARA OTO"});
        QCOMPARE(d.NEdit1->selectedText(), QStringLiteral("KARA"));
        QCOMPARE(d.bakiye->text(), QStringLiteral("0,00 "));
    }

    // "Seç" takes the focused customer; CARINO 0 is refused and the dialog stays open.
    void secim()
    {
        SatisOrtami o;
        const int kara = o.cari(QStringLiteral("120.002"), QStringLiteral("KARA OTO"));
        o.cari(QStringLiteral("120.001"), QStringLiteral("YILDIZ OTO"));
        Tseccari d;
        d.bag = &o.bagc;
        d.bilgim = &o.bilgi;
        d.show();
        d.sBitBtn2->click();
        QVERIFY(d.CARILER.Locate(QStringLiteral("CARINO"), kara));
        d.CARILER.Edit();
        d.CARILER.FieldByName(QStringLiteral("CARINO")).SetAsInteger(0);
        d.CARILER.Post();
        QVERIFY(d.cxGrid1->setFocusedRow(d.CARILER.RecNo()));
        d.Button1->click();
        QVERIFY(d.isVisible());
        QCOMPARE(o.bilgi.CARINO, 0);

        d.sBitBtn2->click();
        QVERIFY(d.CARILER.Locate(QStringLiteral("CARINO"), kara));
        QVERIFY(d.cxGrid1->setFocusedRow(d.CARILER.RecNo()));
        d.Button1->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(o.bilgi.CARINO, kara);
        QCOMPARE(o.bilgi.carikod, QStringLiteral("120.002"));
        QCOMPARE(o.bilgi.CariAdi, QStringLiteral("KARA OTO"));
        QCOMPARE(o.bilgi.ADI, QStringLiteral("TEMSILCI")); // the user stays
    }

    void vazgecProgramiBitirir()
    {
        SatisOrtami o;
        Tseccari d;
        d.bilgim = &o.bilgi;
        d.Button2->click();
        QCOMPARE(o.kayit.exitCodes(), QList<int>{0});
    }

    // "Bakiyelerini Göster": the balances of the focused customer, with a copy of the session.
    void bakiyeleri()
    {
        SatisOrtami o;
        const int kara = o.cari(QStringLiteral("120.002"), QStringLiteral("KARA OTO"));
        o.siparis(kara, 3, QStringLiteral("A"), 4);
        Tseccari d;
        d.bag = &o.bagc;
        d.bilgim = &o.bilgi;
        d.sBitBtn2->click();
        int carino = -1, satir = -1;
        bool eldeki = false;
        o.kayit.onNextDialog([&](QDialog &pencere) {
            auto &b = static_cast<Tbakiyesiparisler &>(pencere);
            carino = b.bilgi.CARINO;
            satir = b.bakiyesepet.RecordCount();
            eldeki = b.cxGrid2->isColumnVisible(QStringLiteral("ELDEKI"));
            return int(QDialog::Accepted);
        });
        d.B1->trigger();
        QCOMPARE(carino, kara);
        QCOMPARE(satir, 1);
        QVERIFY(eldeki);
        QCOMPARE(o.bilgi.CARINO, 0); // the session itself is untouched
    }

    void raporlar_data()
    {
        QTest::addColumn<QString>("rapor");
        QTest::addColumn<int>("musteriTipi");
        QTest::addColumn<QString>("dosya");
        QTest::addColumn<QVariantList>("istek"); // raporno, bolum, carino, saticiadi; dates checked apart
        QTest::addColumn<bool>("ikiTarih");
        QTest::newRow("summary") << QStringLiteral("C1") << 1 << QStringLiteral("rapor126.pdf")
                                 << QVariantList{6, 6, 120, QStringLiteral("Ahmet")} << false;
        QTest::newRow("purchase/sales of the chosen account") << QStringLiteral("AlSat") << 1
                                                              << QStringLiteral("rapor62.pdf")
                                                              << QVariantList{7, 7, 55, QStringLiteral("Ahmet")} << true;
        QTest::newRow("receivables, representative") << QStringLiteral("Toplu") << 1 << QStringLiteral("rapor6.pdf")
                                                     << QVariantList{6, 6, 0, QStringLiteral("TEMSILCI")} << false;
        QTest::newRow("receivables, manager") << QStringLiteral("Toplu") << 2 << QStringLiteral("rapor6.pdf")
                                              << QVariantList{6, 6, 0, QStringLiteral(".")} << false;
    }
    void raporlar()
    {
        QFETCH(QString, rapor);
        QFETCH(int, musteriTipi);
        QFETCH(QString, dosya);
        QFETCH(QVariantList, istek);
        QFETCH(bool, ikiTarih);
        services::Recorder kayit;
        RaporSunucusu sunucu;
        TSQLConnection bag;
        sunucu.ayarla(bag);
        TSonucBilgisi bilgi;
        bilgi.ADI = QStringLiteral("TEMSILCI");
        bilgi.Sirano = 7;
        bilgi.CARINO = 55;
        bilgi.MusteriTipi = musteriTipi;
        Tseccari d;
        d.bag = &bag;
        d.bilgim = &bilgi;
        tekCari(d, 120, QStringLiteral("Ahmet"));
        const QDate t1(2026, 3, 1), t2(2026, 3, 31);
        bool ikinci = false;
        kayit.onNextDialog([&](QDialog &dlg) {
            auto &t = static_cast<Ttarihsec &>(dlg);
            ikinci = t.DateTimePicker2->isVisibleTo(&t);
            t.DateTimePicker1->setDate(t1);
            t.DateTimePicker2->setDate(t2);
            return int(QDialog::Accepted);
        });
        if (rapor == QLatin1String("C1"))
            d.C1->trigger();
        else if (rapor == QLatin1String("AlSat"))
            d.CariAlSatTablosuSatcl1->trigger();
        else
            d.CariTopluAlacakVadeleri1->trigger();
        QCOMPARE(ikinci, ikiTarih);
        QCOMPARE(sunucu.istek.mid(0, 2), istek.mid(0, 2));
        QCOMPARE(sunucu.istek.value(2).toInt(), 7); // the user's number
        QCOMPARE(sunucu.istek.mid(3, 2), istek.mid(2, 2));
        QCOMPARE(sunucu.istek.value(5).toDouble(), gunDegeri(t1));
        QCOMPARE(sunucu.istek.value(6).toDouble(), gunDegeri(ikiTarih ? t2 : t1));
        const QString yol = QDir(BelgelerKlasoru()).filePath(dosya);
        QCOMPARE(Tseccari::RaporDosyasi(istek.value(0).toInt(), istek.value(2).toInt()), yol);
        QVERIFY(QFile::exists(yol));
        QCOMPARE(kayit.openedUrls(), QList<QUrl>{QUrl::fromLocalFile(yol)});
    }

    // A report of the wrong length or of none is not saved, and an older one is gone.
    void eskiRapor_data()
    {
        QTest::addColumn<int>("bayt");
        QTest::addColumn<int>("boy");
        QTest::newRow("size 0") << 0 << 0;
        QTest::newRow("short stream") << 2999 << 3000;
    }
    void eskiRapor()
    {
        QFETCH(int, bayt);
        QFETCH(int, boy);
        services::Recorder kayit;
        RaporSunucusu sunucu;
        sunucu.bayt = bayt;
        sunucu.boy = boy;
        TSQLConnection bag;
        sunucu.ayarla(bag);
        TSonucBilgisi bilgi;
        Tseccari d;
        d.bag = &bag;
        d.bilgim = &bilgi;
        tekCari(d, 120, QStringLiteral("Ahmet"));
        const QString yol = Tseccari::RaporDosyasi(6, 120);
        QDir().mkpath(BelgelerKlasoru());
        {
            QFile eski(yol);
            QVERIFY(eski.open(QIODevice::WriteOnly));
            eski.write("eski rapor");
        }
        kayit.answerNext(QDialog::Accepted);
        d.C1->trigger();
        QVERIFY(!QFile::exists(yol));
        QVERIFY(kayit.openedUrls().isEmpty());
        QCOMPARE(kayit.messageTexts(), QStringList{QStringLiteral("Rapor alınamadı, PDF dosyası kaydedilmedi !")});
    }
};

QTEST_MAIN(TestSecCari)
#include "tst_seccari.moc"
