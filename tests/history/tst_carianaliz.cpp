// "Cari Analiz": the balance as of a date and the ageing by due date on small hand-made
// statements, the monthly table over a year boundary, the running balance series, and the
// window against the in-process server with the demo distributor's year for DEMO.

#include "gecmisortami.h"

#include "history/carianaliz.h"
#include "history/tcarianaliz.h"
#include "history/tcariekstresayfasi.h"

#include "core/demodata.h"
#include "platform/dataset/formatfloat.h"
#include "platform/grid/datagrid.h"
#include "platform/widgets/busyindicator.h"

#include <QAccessible>
#include <QAction>
#include <QChartView>
#include <QDateEdit>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

using analiz::Hareket;
using Hareketler = QList<Hareket>;
using Vadeler = QMap<int, int>;
using Dilimler = QList<double>; // not yet due, 0–30, 31–60, 61–90, 90+

// Registers Hareket with Qt's meta-type system so that the Hareketler column in yaslandirma_data
// can carry lists of it.
Q_DECLARE_METATYPE(Hareket)

namespace {

// A fixed reference date: every movement in the small statements is placed relative to it, so the
// results do not depend on today's date.
const QDate kGun(2026, 6, 30);

// A movement `once` days before kGun.
Hareket hr(int once, const char *tur, double borc, double alacak, int idno = 0)
{
    // A negative `once` puts the movement after kGun, which the "left out" cases rely on. idno
    // defaults to 0 for movements such as Devir and Tahsilat that are never looked up in a Vadeler
    // map.
    return Hareket{kGun.addDays(-once), QString::fromUtf8(tur), QString(), borc, alacak, idno};
}
// A sales invoice is a pure debit, and its idno is the key its due days are looked up by in
// Vadeler.
Hareket fatura(int once, double borc, int idno) { return hr(once, "Satış Faturası", borc, 0, idno); }

// Copies the Qt test-data containers into the std types that the analiz functions take.
std::vector<Hareket> vektor(const Hareketler &l) { return std::vector<Hareket>(l.begin(), l.end()); }
std::map<int, int> harita(const Vadeler &m)
{
    std::map<int, int> out;
    for (auto it = m.begin(); it != m.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

// A half-cent tolerance, wide enough for sums such as 0.1 + 0.2 - 0.3 that are not exactly zero in
// double.
bool yakin(double a, double b) { return std::abs(a - b) < 0.005; }

} // namespace

class TestCariAnaliz : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Amounts are formatted with a comma decimal, e.g. "0,00", which the window texts checked
    // below are compared against.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    // Each row gives a statement, due days by idno, the expected balance, the five buckets (not
    // yet due, 0–30, 31–60, 61–90, 90+) and how many open invoices had no due days.
    void yaslandirma_data()
    {
        QTest::addColumn<Hareketler>("hareketler");
        QTest::addColumn<Vadeler>("vadeler");
        QTest::addColumn<double>("bakiye");
        QTest::addColumn<Dilimler>("dilimler");
        QTest::addColumn<int>("eksikVade");

        QTest::newRow("empty statement") << Hareketler{} << Vadeler{} << 0.0 << Dilimler{0, 0, 0, 0, 0} << 0;
        // Every invoice is due on its own date, so days past due equal `once`: 91 goes to 90+
        // (3200), 90 and 61 to 61–90 (2400), 60 and 31 to 31–60 (600), and 30 to 0–30 (100).
        QTest::newRow("days past due 30/31, 60/61, 90/91")
            << Hareketler{fatura(91, 3200, 1), fatura(90, 1600, 2), fatura(61, 800, 3), fatura(60, 400, 4),
                          fatura(31, 200, 5), fatura(30, 100, 6)}
            << Vadeler{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}} << 6300.0
            << Dilimler{0, 100, 600, 2400, 3200} << 0;
        // 100 days ago with 60 due days is 40 days past due (31–60). 45 with 30 is 15 past and 30
        // with 30 is 0 past, both in 0–30 (110). 10 with 30 falls 20 days ahead, so it is not yet
        // due (1).
        QTest::newRow("aged by the due date, not the invoice's")
            << Hareketler{fatura(100, 1000, 1), fatura(45, 100, 2), fatura(30, 10, 3), fatura(10, 1, 4)}
            << Vadeler{{1, 60}, {2, 30}, {3, 30}, {4, 30}} << 1111.0 << Dilimler{1, 110, 1000, 0, 0} << 0;
        QTest::newRow("due tomorrow is not yet due")
            << Hareketler{fatura(29, 50, 1)} << Vadeler{{1, 30}} << 50.0 << Dilimler{50, 0, 0, 0, 0} << 0;
        // The 1200 clears the Devir's 1000 and then 200 of the 500 invoice. That leaves 300 at 100
        // days (90+) and the 300 invoice at 20 days (0–30). The Devir has no idno, yet it adds
        // nothing to eksikVade.
        QTest::newRow("payments settle the oldest debits first")
            << Hareketler{hr(200, "Devir", 1000, 0), fatura(100, 500, 1), fatura(20, 300, 2),
                          hr(5, "Tahsilat", 0, 1200)}
            << Vadeler{{1, 0}, {2, 0}} << 600.0 << Dilimler{0, 300, 0, 0, 300} << 0;
        // The return's 100 credit brings the 400 invoice down to 300, still aged 70 days (61–90).
        QTest::newRow("a return settles like a payment")
            << Hareketler{fatura(70, 400, 1), hr(60, "İade Faturası", 0, 100, 2)} << Vadeler{{1, 0}} << 300.0
            << Dilimler{0, 0, 0, 300, 0} << 0;
        // The Tahsilat settles half the invoice, which stays 70 days past due (61–90). The Tediye
        // adds a 500 debit aged 40 days from its own date (31–60), so the balance is back at 1000.
        QTest::newRow("a payment back is a debit due on its date")
            << Hareketler{fatura(100, 1000, 1), hr(50, "Tahsilat", 0, 500), hr(40, "Tediye", 500, 0)}
            << Vadeler{{1, 30}} << 1000.0 << Dilimler{0, 0, 500, 500, 0} << 0;
        QTest::newRow("credit balance: no ageing")
            << Hareketler{fatura(40, 100, 1), hr(10, "Tahsilat", 0, 150)} << Vadeler{{1, 0}} << -50.0
            << Dilimler{0, 0, 0, 0, 0} << 0;
        // This sum is not exactly zero in double but must count as settled. With nothing open, the
        // empty Vadeler leaves no invoice missing.
        QTest::newRow("settled exactly")
            << Hareketler{fatura(40, 0.1, 1), fatura(39, 0.2, 2), hr(10, "Tahsilat", 0, 0.3)} << Vadeler{} << 0.0
            << Dilimler{0, 0, 0, 0, 0} << 0;
        // The movements at -1 and -5 days lie after kGun, so only the 40-day invoice remains
        // (31–60).
        QTest::newRow("movements after the date are left out")
            << Hareketler{fatura(40, 100, 1), hr(-1, "Tahsilat", 0, 100), fatura(-5, 200, 2)} << Vadeler{{1, 0}}
            << 100.0 << Dilimler{0, 0, 100, 0, 0} << 0;
        // Invoice 1 has no entry, so it is aged from its own date, 45 days (31–60), and counted
        // once in eksikVade. Invoice 2 is due in 20 days.
        QTest::newRow("unknown due days: due on the invoice's date")
            << Hareketler{fatura(45, 100, 1), fatura(10, 20, 2)} << Vadeler{{2, 30}} << 120.0
            << Dilimler{20, 0, 100, 0, 0} << 1;
        // In date order, the 400 clears the 95-day invoice and 200 of the 10-day one, leaving 100
        // in 0–30. Taken in list order instead, it would leave 100 of the old invoice in 90+.
        QTest::newRow("statement out of date order")
            << Hareketler{fatura(10, 300, 2), hr(5, "Tahsilat", 0, 400), fatura(95, 200, 1)}
            << Vadeler{{1, 0}, {2, 0}} << 100.0 << Dilimler{0, 100, 0, 0, 0} << 0;
    }
    // Both BakiyeHesapla and Yaslandir must give the same balance as the row expects.
    void yaslandirma()
    {
        QFETCH(Hareketler, hareketler);
        QFETCH(Vadeler, vadeler);
        QFETCH(double, bakiye);
        QFETCH(Dilimler, dilimler);
        QFETCH(int, eksikVade);
        const std::vector<Hareket> h = vektor(hareketler);
        QVERIFY(yakin(analiz::BakiyeHesapla(h, kGun), bakiye));
        const analiz::Yaslandirma y = analiz::Yaslandir(h, kGun, harita(vadeler));
        QVERIFY(yakin(y.bakiye, bakiye));
        Dilimler sonuc(y.dilimler.begin(), y.dilimler.end());
        // The buckets are rounded to cents because QCOMPARE on a QList<double> compares the
        // elements exactly.
        for (double &d : sonuc)
            d = std::round(d * 100) / 100;
        QCOMPARE(sonuc, dilimler);
        QCOMPARE(y.eksikVade, eksikVade);
        // The open debit is the balance exactly when it is a debit.
        QVERIFY(yakin(y.acik, bakiye > 0 ? bakiye : 0));
    }

    // Balances over the fixed statement in bakiyeTarafi. BakiyeTarafi gives "B" for a debit
    // balance, "A" for a credit balance and a blank for zero.
    void bakiyeTarafi_data()
    {
        QTest::addColumn<int>("once");
        QTest::addColumn<double>("bakiye");
        QTest::addColumn<QString>("taraf");
        QTest::newRow("before every movement") << 121 << 0.0 << " ";
        QTest::newRow("the day of the first") << 120 << 500.0 << "B";
        QTest::newRow("a day with two movements") << 60 << 200.0 << "B";
        QTest::newRow("in credit") << 30 << -100.0 << "A";
        // The 121-day date comes before everything, and 120 already counts that day's invoice. At
        // 60 both same-day movements count, 500 - 400 + 100 = 200. At 30 it is 200 - 300 = -100,
        // and at 0 it is -100 + 250 = 150.
        QTest::newRow("the date itself") << 0 << 150.0 << "B";
    }
    void bakiyeTarafi()
    {
        QFETCH(int, once);
        QFETCH(double, bakiye);
        QFETCH(QString, taraf);
        // The 999 invoice one day after kGun lies outside every date asked, so it never counts.
        const std::vector<Hareket> h = vektor({fatura(120, 500, 1), hr(60, "Tahsilat", 0, 400), fatura(60, 100, 2),
                                               hr(30, "Tahsilat", 0, 300), fatura(0, 250, 3), fatura(-1, 999, 4)});
        const double b = analiz::BakiyeHesapla(h, kGun.addDays(-once));
        QVERIFY(yakin(b, bakiye));
        QCOMPARE(analiz::BakiyeTarafi(b), taraf);
    }

    // Only invoices still open need their due days, each once.
    void eksikVadeler()
    {
        // The 200 payment clears invoice 1 (100), the Devir (50) and 50 of invoice 2. That leaves
        // invoice 2 (250) and both id-3 invoices open, and EksikVadeler lists 3 only once.
        const std::vector<Hareket> h = vektor({fatura(200, 100, 1), hr(150, "Devir", 50, 0), fatura(100, 300, 2),
                                               fatura(90, 40, 3), hr(80, "Tahsilat", 0, 200), fatura(10, 20, 3)});
        const auto acik = analiz::AcikKalemler(h, kGun);
        QCOMPARE(analiz::EksikVadeler(acik, {}), (std::vector<int>{2, 3}));
        QCOMPARE(analiz::EksikVadeler(acik, {{2, 30}}), (std::vector<int>{3}));
        // Once both open ids have due days, even a 0, nothing is reported missing.
        QVERIFY(analiz::EksikVadeler(acik, {{2, 30}, {3, 0}}).empty());
        // 250 days back no movement exists yet, so nothing is open and nothing is asked for.
        QVERIFY(analiz::EksikVadeler(analiz::AcikKalemler(h, kGun.addDays(-250)), {}).empty());
    }

    void aylikOzet()
    {
        const QDate tarih(2026, 2, 15);
        const auto gun = [](int y, int m, int d, const char *tur, double borc, double alacak) {
            return Hareket{QDate(y, m, d), QString::fromUtf8(tur), QString(), borc, alacak, 0};
        };
        const std::vector<Hareket> h = vektor({
            gun(2025, 2, 28, "Satış Faturası", 1000, 0), // the month before the first
            gun(2025, 3, 1, "Satış Faturası", 100, 0),
            gun(2025, 12, 10, "İade Faturası", 0, 30),
            gun(2025, 12, 31, "Satış Faturası", 200, 0),
            gun(2026, 1, 1, "Tahsilat", 0, 500),
            gun(2026, 1, 5, "Devir", 999, 0), // neither a purchase nor a payment
            gun(2026, 1, 20, "Tediye", 50, 0),
            gun(2026, 2, 15, "Satış Faturası", 70, 0),
            gun(2026, 2, 16, "Satış Faturası", 5000, 0), // after the date
        });
        // Twelve months ending with the date's month run from 2025-03 to 2026-02. The 2025-02-28
        // invoice falls before the first of them.
        const std::vector<analiz::AylikSatir> aylar = analiz::AylikOzet(h, tarih);
        QCOMPARE(int(aylar.size()), 12);
        QCOMPARE(aylar.front().ay, QDate(2025, 3, 1));
        QCOMPARE(aylar.back().ay, QDate(2026, 2, 1));
        QStringList satirlar;
        // Only months with a purchase or a payment go into the comparison.
        for (const analiz::AylikSatir &s : aylar)
            if (s.alis != 0 || s.odeme != 0)
                satirlar << QStringLiteral("%1 %2 %3 %4").arg(s.ay.toString(QStringLiteral("yyyy-MM"))).arg(s.alis).arg(s.odeme).arg(s.net());
        // December is 200 less the 30 return, 170 in purchases. January is the 500 collected less
        // the 50 Tediye, 450 paid and -450 net. The Devir and the invoice after the 15th count
        // nowhere.
        QCOMPARE(satirlar, (QStringList{"2025-03 100 0 100", "2025-12 170 0 170", "2026-01 0 450 -450",
                                        "2026-02 70 0 70"}));
        // An empty statement still gives twelve months.
        QVERIFY(analiz::AylikOzet({}, tarih).size() == 12);
    }

    // A statement row without a date still counts, on the date of the row before it.
    void hareketleriOku()
    {
        data::ClientDataSet ds;
        ds.FieldDefs() = {{QStringLiteral("TARIH"), data::FieldType::Date},
                          {QStringLiteral("TURADI"), data::FieldType::WideString, 50},
                          {QStringLiteral("BORC"), data::FieldType::Double},
                          {QStringLiteral("ALACAK"), data::FieldType::Double},
                          {QStringLiteral("IDNO"), data::FieldType::Int32}};
        ds.CreateDataSet();
        // Rows 1 and 3 have no date because SetAsDateTime is skipped for them, which leaves the
        // field unset.
        const QList<QDate> tarihler{QDate(), QDate(2026, 3, 1), QDate(), QDate(2026, 3, 9)};
        for (int i = 0; i < tarihler.size(); ++i) {
            ds.Append();
            if (tarihler[i].isValid())
                ds.Fields(0).SetAsDateTime(tarihler[i].startOfDay());
            ds.Fields(1).SetAsString(QStringLiteral("Satış Faturası"));
            ds.Fields(2).SetAsFloat(10.0 * (i + 1));
            ds.Fields(4).SetAsInteger(i + 1);
            ds.Post();
        }
        const std::vector<Hareket> h = analiz::HareketleriOku(ds);
        QStringList s;
        for (const Hareket &x : h)
            s << QStringLiteral("%1 %2 %3").arg(x.tarih.toString(Qt::ISODate)).arg(x.borc).arg(x.idno);
        // The leading undated row takes 2026-03-01, the first date after it, and row 3 takes row
        // 2's date. The rows keep their IDNO order.
        QCOMPARE(s, (QStringList{"2026-03-01 10 1", "2026-03-01 20 2", "2026-03-01 30 3", "2026-03-09 40 4"}));
        // 10 + 20 + 30 + 40 = 100, so every row counts, the undated ones included.
        QVERIFY(yakin(analiz::BakiyeHesapla(h, QDate(2026, 3, 9)), 100));
        // A dataset with no field definitions yields no movements.
        QVERIFY(analiz::HareketleriOku(data::ClientDataSet()).empty());
    }

    void bakiyeSerisi()
    {
        // The Devir 400 days back lies before the year's start, and the invoice at -3 days lies
        // after kGun.
        const std::vector<Hareket> h = vektor({hr(400, "Devir", 1000, 0), fatura(100, 200, 1),
                                               hr(100, "Tahsilat", 0, 700), fatura(50, 300, 2), fatura(-3, 1, 3)});
        // As offsets from the start: day 0 carries the Devir's 1000, and day 265 (100 days before
        // kGun) nets 200 - 700 to 500. Day 315 adds 300 to reach 800, and day 365 repeats 800 for
        // the date itself.
        const auto seri = analiz::BakiyeSerisi(h, kGun.addDays(-365), kGun);
        QStringList s;
        for (const analiz::BakiyeNoktasi &n : seri)
            s << QStringLiteral("%1=%2").arg(kGun.addDays(-365).daysTo(n.tarih)).arg(n.bakiye);
        // The balance carried into the year, one point a day with movements, and the date's.
        QCOMPARE(s, (QStringList{"0=1000", "265=500", "315=800", "365=800"}));
        // With no movements, only the start point and the end point remain.
        QVERIFY(analiz::BakiyeSerisi({}, kGun.addDays(-10), kGun).size() == 2);
    }

    // DEMO's year: the window's balance agrees with the statement tab's running balance on every
    // day, the ageing adds up to the balance, and due days are asked only for open invoices.
    void demoYili()
    {
        GecmisOrtami o;
        server::DemoSecenekleri secenek;
        // A small demo dataset of 60 parts and 6 accounts without pictures, then a login as the
        // demo customer.
        secenek.parcaSayisi = 60;
        secenek.cariSayisi = 6;
        secenek.resimler = false;
        server::demoVerisiYukle(o.sunucu.store(), secenek);
        o.sbilgi = o.sunucu.girisYap(QStringLiteral("DEMO-MUSTERI"));

        QWidget w;
        auto *l = new QVBoxLayout(&w);
        auto *gif = new widgets::BusyIndicator(&w);
        TGecmisBaglam baglam = o.baglam();
        // The analysis window is later looked up among w's children, so w is given as the main
        // window.
        baglam.anaPencere = &w;
        auto *sayfa = new TCariEkstreSayfasi(baglam, gif, &w);
        l->addWidget(sayfa);
        w.resize(1300, 600);
        QSignalSpy ekstreYuklendi(sayfa, &TCariEkstreSayfasi::yuklendi);
        w.show();
        // The statement tab loads asynchronously, and yuklendi marks the moment EKSTRE is filled.
        QVERIFY(ekstreYuklendi.wait(15000));
        resimKaydet(&w, QStringLiteral("analiz-ekstre-sekmesi"));
        data::ClientDataSet &e = sayfa->EKSTRE();
        QVERIFY(e.RecordCount() > 20);
        QCOMPARE(sayfa->CariAnaliz1->text(), QStringLiteral("Cari Analiz"));
        QVERIFY(sayfa->popekstre->actions().contains(sayfa->CariAnaliz1));

        QTest::mouseClick(sayfa->CariAnalizBtn, Qt::LeftButton);
        auto *a = w.findChild<TCariAnaliz *>(QStringLiteral("carianaliz"));
        QVERIFY(a);
        QCOMPARE(a->windowTitle(), QStringLiteral("Cari Analiz"));
        QVERIFY(a->isVisible() && !a->isModal());
        // yukleniyor() stays true until the window's figures are computed.
        QTRY_VERIFY_WITH_TIMEOUT(!a->yukleniyor(), 15000);
        // The load must not have raised any message.
        QVERIFY(o.kayit.messageTexts().isEmpty());
        // A second click brings the same window forward.
        sayfa->CariAnaliz1->trigger();
        // Triggering again must not add a second TCariAnaliz under w.
        QCOMPARE(w.findChildren<TCariAnaliz *>().size(), 1);

        const std::vector<Hareket> h = a->hareketler(); // a copy: the window goes before the last check
        // The window's movements correspond one to one with the statement rows.
        QCOMPARE(int(h.size()), e.RecordCount());
        const int tarihSutunu = e.FieldIndex(QStringLiteral("TARIH"));
        const int bakiyeSutunu = e.FieldIndex(QStringLiteral("BAKIYE"));
        const int tarafSutunu = e.FieldIndex(QStringLiteral("D"));
        for (int r = 0; r < e.RecordCount(); ++r) {
            const QDate gun = e.value(r, tarihSutunu).toDate();
            if (r + 1 < e.RecordCount() && e.value(r + 1, tarihSutunu).toDate() == gun)
                continue; // the day's last movement carries the day's balance
            // BakiyeHesapla counts the whole day, so it is compared only on the last row of each
            // date, as the skip above arranges.
            const double b = analiz::BakiyeHesapla(h, gun);
            QVERIFY2(yakin(b, e.realValue(r, bakiyeSutunu)), qPrintable(gun.toString()));
            QCOMPARE(analiz::BakiyeTarafi(b), e.value(r, tarafSutunu).toString());
        }

        // Today's figures as the window shows them.
        const double son = e.realValue(e.RecordCount() - 1, bakiyeSutunu);
        const QString sonYazi = data::FormatFloat(QStringLiteral("#,###,##0.00"), son);
        QVERIFY2(a->bakiyel->text().contains(sonYazi), qPrintable(a->bakiyel->text()));
        // The open amount is the positive part of today's balance. eksikVade is 0 because due days
        // were fetched for every open invoice.
        const analiz::Yaslandirma &y = a->yaslandirma();
        QVERIFY(yakin(y.acik, son > 0 ? son : 0));
        QCOMPARE(y.eksikVade, 0);
        // The ageing grid has six rows, and row 5, column 1 shows the open total in the same
        // format.
        QCOMPARE(a->yaslandirmagrid->rowCount(), 6);
        QCOMPARE(a->yaslandirmagrid->item(5, 1)->text(), data::FormatFloat(QStringLiteral("#,###,##0.00"), y.acik));
        QCOMPARE(a->aylikgrid->rowCount(), 13);

        // Due days were fetched for the open invoices only, one call each.
        const auto acik = analiz::AcikKalemler(h, a->Tarih->date());
        int acikFatura = 0;
        for (const analiz::AcikKalem &k : acik)
            acikFatura += k.fatura ? 1 : 0;
        QVERIFY(acikFatura > 0);
        QCOMPARE(int(a->vadeler().size()), acikFatura);
        // The server counts FaturaGetir calls. One call per open invoice shows that each is
        // fetched once and settled invoices are not fetched at all.
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("FaturaGetir")), acikFatura);

        // The chart: a series over the year and its figures in words.
        auto *seri = qobject_cast<QLineSeries *>(a->bakiyegrafigi->chart()->series().value(0));
        QVERIFY(seri && seri->count() > 10);
        QCOMPARE(seri->points().last().y(), son);
        // The accessible description has to carry the last balance in text, plus the "En düşük"
        // figure.
        const QString tarif = a->bakiyegrafigi->accessibleDescription();
        QVERIFY2(tarif.contains(sonYazi) && tarif.contains(QStringLiteral("En düşük")), qPrintable(tarif));
        a->resize(1280, 760);
        QTest::qWait(50); // the chart lays out its axes on the next round of events
        resimKaydet(a, QStringLiteral("analiz-demo"));

        // An earlier date: the statement's balance of that day; due days of invoices open then
        // are fetched as needed.
        const QDate once = a->Tarih->date().addDays(-120);
        // Changing the date recomputes everything, fetching due days for invoices that were open
        // on the new date.
        a->Tarih->setDate(once);
        QTRY_VERIFY_WITH_TIMEOUT(!a->yukleniyor(), 15000);
        // Walks back to the last statement row on or before the new date, whose balance the window
        // must show.
        int r = e.RecordCount() - 1;
        while (r >= 0 && e.value(r, tarihSutunu).toDate() > once)
            --r;
        QVERIFY(r >= 0);
        QVERIFY(a->bakiyel->text().contains(data::FormatFloat(QStringLiteral("#,###,##0.00"), e.realValue(r, bakiyeSutunu))));
        QCOMPARE(a->yaslandirma().eksikVade, 0);
        QVERIFY(yakin(a->yaslandirma().acik, std::max(0.0, e.realValue(r, bakiyeSutunu))));
        QTest::qWait(50); // the chart lays out its axes on the next round of events
        resimKaydet(a, QStringLiteral("analiz-demo-120-gun-once"));
        // Early in the year the carried-over balance is still partly open and past due.
        a->Tarih->setDate(a->Tarih->date().addDays(-200));
        QTRY_VERIFY_WITH_TIMEOUT(!a->yukleniyor(), 15000);
        QVERIFY(a->yaslandirma().acik - a->yaslandirma().dilimler[analiz::VadesiGelmemis] > 0);
        QTest::qWait(50); // the chart lays out its axes on the next round of events
        resimKaydet(a, QStringLiteral("analiz-demo-gecmis"));

        // Another account (a representative's choice) replaces the window.
        QPointer<TCariAnaliz> eski(a);
        // With a different CARINO, the next trigger deletes the old window, so the QPointer
        // becomes null, and a new one loads a different number of movements.
        o.sbilgi.CARINO += 1;
        sayfa->CariAnaliz1->trigger();
        QTRY_VERIFY(!eski);
        QList<TCariAnaliz *> pencereler = w.findChildren<TCariAnaliz *>();
        QCOMPARE(pencereler.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!pencereler[0]->yukleniyor(), 15000);
        QVERIFY(pencereler[0]->hareketler().size() != h.size());

        // Escape closes the window (it frees itself).
        QPointer<TCariAnaliz> kapanan(pencereler[0]);
        // Escape closes the window and deletes it, so the QPointer becomes null.
        QTest::keyClick(pencereler[0], Qt::Key_Escape);
        QTRY_VERIFY(!kapanan);
    }

    // No movements: nothing open, an empty chart, no crash; then a failed reload keeps the figures
    // and shows the connection message once.
    void bosEkstreVeBaglantiHatasi()
    {
        GecmisOrtami o;
        // A customer with no movements at all.
        o.musteriGirer();
        TCariAnaliz a(o.baglam());
        QSignalSpy yuklendi(&a, &TCariAnaliz::yuklendi);
        a.show();
        // Yukle starts the load. yuklendi carries false for this load and true after the refused
        // connection below.
        a.Yukle();
        QVERIFY(yuklendi.wait(15000));
        QCOMPARE(yuklendi.last().at(0).toBool(), false);
        QVERIFY(a.hareketler().empty());
        QCOMPARE(a.durumlabel->text(), QStringLiteral("Açık borç yok."));
        // An empty statement shows a zero balance, ending in "0,00".
        QVERIFY(a.bakiyel->text().endsWith(QStringLiteral("0,00")));
        QVERIFY(!a.bakiyegrafigi->accessibleDescription().isEmpty());
        // Every control a keyboard reaches says what it is.
        for (QWidget *c : a.findChildren<QWidget *>()) {
            // Skips hidden, disabled and non-tab-focusable widgets, and any widget with a focus
            // proxy, since the proxy itself is checked in its own turn.
            if (!c->isVisibleTo(&a) || !c->isEnabled() || !(c->focusPolicy() & Qt::TabFocus) || c->focusProxy())
                continue;
            QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(c);
            QVERIFY2(ai && !ai->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(QString::fromLatin1(c->metaObject()->className()) + QLatin1Char(' ') + c->objectName()));
        }
        // Enter in the date recomputes and leaves the window open.
        a.Tarih->setFocus();
        // Return in the date field must not close the window, as it would close a dialog.
        QTest::keyClick(a.Tarih, Qt::Key_Return);
        QVERIFY(a.isVisible());
        QTest::qWait(50);
        resimKaydet(&a, QStringLiteral("analiz-bos"));

        // Movements arrive, then the server goes away.
        // An invoice of 40 days ago due in 30 days: 10 days past due.
        const int f = o.sunucu.veri().hareket(o.sbilgi.CARINO, QDate::currentDate().addDays(-40),
                                              QStringLiteral("Satış Faturası"), 240, 0, 30);
        // Two lines for the new invoice: 2 × 100 plus 20 tax makes 240.
        o.sql(QStringLiteral("INSERT INTO fatura_satirlari (idno, stokno, miktar, fiyat, kdv) VALUES (?, ?, 2, 100, 20)"),
              {f, o.stokNo(QStringLiteral("A"))});
        // Reload picks the invoice up: it is 40 days old with 30 due days, so 10 days past due, in
        // 0–30.
        QTest::mouseClick(a.Yenile, Qt::LeftButton);
        QVERIFY(yuklendi.wait(15000));
        QCOMPARE(a.hareketler().size(), size_t(1));
        QCOMPARE(a.yaslandirma().dilimler[analiz::Gun0_30], 240.0);

        // From here the server refuses connections, so the F5 reload fails.
        o.sunucu.baglantilariReddet(true);
        QTest::keyClick(&a, Qt::Key_F5);
        QVERIFY(yuklendi.wait(15000));
        QCOMPARE(yuklendi.last().at(0).toBool(), true);
        QCOMPARE(o.kayit.messageTexts(), QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!")});
        // The failed reload leaves the previous movements and buckets in place and enables Yenile
        // again.
        QCOMPARE(a.hareketler().size(), size_t(1));
        QCOMPARE(a.yaslandirma().dilimler[analiz::Gun0_30], 240.0);
        QVERIFY(a.Yenile->isEnabled());
    }
};

QTEST_MAIN(TestCariAnaliz)
#include "tst_carianaliz.moc"
