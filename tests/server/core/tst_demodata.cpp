/*
 * Checks the demo data loader and the server methods over what it loads. Two loads with the same
 * options into fresh databases must hash the same, and a second load into a filled store must
 * throw. The other tests build one temporary database each (GeciciVeritabani), load it, wrap its
 * store in TServerMethods1, and query it as the demo users do: logins, carts, orders, statements
 * and invoices, receipts, representative and manager views, reports, banners and advertisements.
 * The last test writes a three-frame GIF with gifYaz and reads it back with Qt's image reader.
 */
#include "support/veriinsasi.h"

#include "core/demodata.h"
#include "core/resimler.h"
#include "core/tservermethods1.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QSqlRecord>
#include <QtTest>

#include <map>

using namespace server;
using testsupport::GeciciVeritabani;
using testsupport::sutun;

namespace {

// Options shared by most tests: 150 parts, 8 accounts and a fixed today, so every date window
// below lines up with the generated dates whatever day the test runs.
DemoSecenekleri kucuk()
{
    DemoSecenekleri s;
    s.parcaSayisi = 150;
    s.cariSayisi = 8;
    s.bugun = QDate(2024, 6, 30);
    return s;
}

// Hashes every column value of fixed queries over parts, accounts, account movements and part
// images. Each query has an ORDER BY, so two stores with the same rows give the same digest
// whatever order the database would return them in.
QByteArray ozet(Store &store)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    QSqlDatabase d = store.db();
    for (const char *sql : {"SELECT kod, adi, fiyat1, kampfiyat, oem1, barkodno FROM stoklar ORDER BY stokno",
                            "SELECT carikod, cariadi, isk1 FROM cariler ORDER BY carino",
                            "SELECT carino, tarih, borc, alacak FROM cari_hareketler ORDER BY idno",
                            "SELECT veri FROM stok_resimleri ORDER BY stokno"}) {
        QSqlQuery q = run(d, QString::fromLatin1(sql));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                h.addData(q.value(i).toByteArray());
    }
    // The raw SHA-256 bytes; QCOMPARE compares them directly.
    return h.result();
}

} // namespace

class TestDemoData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ayniTohumAyniVeri()
    {
        GeciciVeritabani a, b;
        demoVerisiYukle(a.store(), kucuk());
        demoVerisiYukle(b.store(), kucuk());
        QCOMPARE(ozet(a.store()), ozet(b.store()));
        // The loader refuses a store that already holds its data, so the same load cannot run
        // twice into one database.
        QVERIFY_THROWS_EXCEPTION(StoreError, demoVerisiYukle(a.store(), kucuk()));
    }

    void demoTutarli()
    {
        GeciciVeritabani db;
        demoVerisiYukle(db.store(), kucuk());
        TServerMethods1 m(db.store());
        // Same day as the options' bugun, so "today"-based windows in the methods match the loaded
        // history.
        m.setBugun(QDate(2024, 6, 30));
        // Every demo login works and finds its role.
        for (const DemoKullanici &u : demoKullanicilari()) {
            // Each demo user is found by its computer id and must come back active, with its name
            // and customer type.
            const TSonucBilgisi s = m.BuyukGetir(QString::fromUtf8(u.bilgisayarId));
            QVERIFY(s.Varmi);
            QCOMPARE(s.ADI, QString::fromUtf8(u.adi));
            QCOMPARE(s.MusteriTipi, u.musteriTipi);
            QCOMPARE(s.AKTIF, 1);
        }
        const TSonucBilgisi musteri = m.BuyukGetir(QStringLiteral("DEMO-MUSTERI"));
        QVERIFY(m.SepetVer2(musteri.CARINO).rowCount() > 0);
        QVERIFY(m.OncekiSiparisler(musteri.CARINO).rowCount() > 0);
        QVERIFY(m.StokAraGetir(QStringLiteral("fren"), musteri).rowCount() > 0);
        // Each invoice in a statement carries the total its lines give: a sale as a debit, a
        // return as a credit.
        const ResultTable e = m.CariEkstreVer(musteri.CARINO);
        // Counted so that the loop cannot pass when the statement holds no invoice rows at all.
        int faturalar = 0;
        for (int r = 0; r < e.rowCount(); ++r) {
            const QString tur = e.value(r, QStringLiteral("TURADI")).toString();
            if (!tur.contains(QLatin1String("Fatura")))
                continue;
            ++faturalar;
            // The footer of the invoice behind this statement row; its first row's VAT-inclusive
            // total must match the row's amount.
            const ResultTable alt = m.FaturaAltGetir(e.value(r, QStringLiteral("IDNO")).toInt());
            // For example, "İade Faturası" is a return: its total must sit in ALACAK and BORC must
            // be 0. "Satış Faturası" is the other way round.
            const bool iade = tur.contains(QStringLiteral("İade"));
            QCOMPARE(alt.value(0, QStringLiteral("KDVDAHIL")).toDouble(),
                     e.value(r, iade ? QStringLiteral("ALACAK") : QStringLiteral("BORC")).toDouble());
            QCOMPARE(e.value(r, iade ? QStringLiteral("BORC") : QStringLiteral("ALACAK")).toDouble(), 0.0);
            QVERIFY(m.FaturaGetir(musteri.CARINO, e.value(r, QStringLiteral("IDNO")).toInt()).rowCount() > 0);
        }
        QVERIFY(faturalar > 0);
        const TSonucBilgisi temsilci = m.BuyukGetir(QStringLiteral("DEMO-TEMSILCI"));
        const TSonucBilgisi yonetici = m.BuyukGetir(QStringLiteral("DEMO-YONETICI"));
        // With an empty filter the representative sees only part of the accounts the manager sees.
        QVERIFY(m.CariAra(temsilci, {}).rowCount() < m.CariAra(yonetici, {}).rowCount());
        QVERIFY(m.RaporAlinanSiparisler(yonetici, QDate(2024, 1, 1), QDate(2024, 6, 30)).rowCount() > 0);
        QVERIFY(m.RaporEnCokSatilanStoklar(yonetici, QDate(2024, 1, 1), QDate(2024, 6, 30)).rowCount() > 0);
        // Content: the three banners, announcements with commands, JPEG advertisements.
        qint64 boy = 0;
        // boy is an out parameter that each call overwrites, so only the third banner's size is
        // checked.
        QVERIFY(m.BannerResimVer(boy).startsWith("GIF89a"));
        QVERIFY(m.BannerResimVer2(boy).startsWith("GIF89a"));
        QVERIFY(m.BannerResimVer3(boy).startsWith("BM"));
        QVERIFY(boy >= 11);
        // Four opening screens; the second carries the "#YENİ#" command.
        QCOMPARE(m.AcilisEkranlarVer2().Ekranlar().size(), 4);
        QCOMPARE(m.AcilisEkranlarVer2().Ekranlar().at(1).Arama, QStringLiteral("#YENİ#"));
        // A part-number command finds its part.
        const QString parca = m.AcilisEkranlarVer2().Ekranlar().at(2).Arama;
        // The third screen's command is a part number: searching for it must return that part
        // first, with BARKOD equal to the command.
        QCOMPARE(m.StokAraGetir(parca, musteri).value(0, QStringLiteral("BARKOD")).toString(), parca);
        // Three advertisements: index 2 is present and index 3 is not. The image comes
        // hex-encoded, and decoded it must start with the JPEG start marker FF D8.
        QCOMPARE(m.AcilisReklamAdet(), 3);
        QVERIFY(HexCoz(m.AcilisREklamVer(2)->Resim).startsWith("\xFF\xD8"));
        QVERIFY(!m.AcilisREklamVer(3).has_value());
        QVERIFY(!m.KayanYaziGetir().trimmed().isEmpty());
        QSqlDatabase d = db.store().db();
        // The first virtual-POS row. SanalposSiranoVer turns its id into the sequence number that
        // the PDF call takes.
        const int pos = scalar(d, QStringLiteral("SELECT MIN(idno) FROM sanalpos")).toInt();
        QVERIFY(pos > 0);
        QVERIFY(m.SAnalPosPdfVer(m.SanalposSiranoVer(pos), boy).startsWith("%PDF"));
    }

    // DEMO's account fills every history window: orders in every state with notes from both
    // sides, a year's statement with every kind of movement, receipts, open balances.
    void demoGecmisi()
    {
        // Each test uses its own database, so this history doesn't depend on the test above.
        GeciciVeritabani db;
        const DemoSecenekleri secenek = kucuk();
        demoVerisiYukle(db.store(), secenek);
        TServerMethods1 m(db.store());
        const int carino = m.BuyukGetir(QStringLiteral("DEMO-MUSTERI")).CARINO;

        const ResultTable o = m.OncekiSiparisler(carino);
        // At least 20 earlier orders, each with a total strictly between 500 and 60000.
        QVERIFY(o.rowCount() >= 20);
        QSet<QString> durumlar;
        int verenNotu = 0, alanNotu = 0, saticiNotu = 0;
        for (int r = 0; r < o.rowCount(); ++r) {
            durumlar << o.value(r, QStringLiteral("DURUM")).toString();
            verenNotu += !o.value(r, QStringLiteral("VERENINNOTU")).toString().isEmpty();
            alanNotu += !o.value(r, QStringLiteral("ALANNOTU")).toString().isEmpty();
            // The seller's note is read from each order's footer, because the order list doesn't
            // carry it.
            saticiNotu += !m.SiparisAytintisiDip(0, o.value(r, QStringLiteral("IDNO")).toInt()).SaticiNotu.isEmpty();
            const double tutar = o.value(r, QStringLiteral("TUTAR")).toDouble();
            QVERIFY2(tutar > 500 && tutar < 60000, qPrintable(QString::number(tutar)));
        }
        // Every state from Alindi to Iptal must appear, compared by the text durumYazisi gives for
        // it.
        for (int d = Alindi; d <= Iptal; ++d)
            QVERIFY2(durumlar.contains(durumYazisi(d)), qPrintable(durumYazisi(d)));
        QVERIFY(verenNotu >= 5 && alanNotu >= 5 && saticiNotu >= 3);

        const ResultTable e = m.CariEkstreVer(carino);
        // The statement opens with a carry-over row dated at least 360 days before today, so it
        // covers about a year.
        QCOMPARE(e.value(0, QStringLiteral("TURADI")).toString(), QStringLiteral("Devir"));
        QVERIFY(e.value(0, QStringLiteral("TARIH")).toDate() <= secenek.bugun.addDays(-360));
        QSet<QString> turler, cinsler;
        int makbuzlar = 0;
        for (int r = 0; r < e.rowCount(); ++r) {
            const QString tur = e.value(r, QStringLiteral("TURADI")).toString();
            turler << tur;
            if (tur != QLatin1String("Tahsilat"))
                continue;
            const int idno = e.value(r, QStringLiteral("IDNO")).toInt();
            cinsler << m.Tahsilat(idno).value(0, QStringLiteral("Cins")).toString();
            // Only collections with a POS sequence number above 0 have a receipt. Each one must be
            // a PDF whose reported size equals its byte count.
            if (const int sirano = m.SanalposSiranoVer(idno); sirano > 0) {
                ++makbuzlar;
                qint64 boy = 0;
                const QByteArray pdf = m.SAnalPosPdfVer(sirano, boy);
                QVERIFY(pdf.startsWith("%PDF-"));
                QCOMPARE(boy, qint64(pdf.size()));
            }
        }
        // An exact match, so a new kind of movement in the demo data fails this check until the
        // set is updated.
        QCOMPARE(turler, (QSet<QString>{QStringLiteral("Devir"), QStringLiteral("Satış Faturası"),
                                        QStringLiteral("İade Faturası"), QStringLiteral("Tahsilat"),
                                        QStringLiteral("Tediye")}));
        QCOMPARE(cinsler, (QSet<QString>{QStringLiteral("Nakit"), QStringLiteral("Havale/EFT"), QStringLiteral("Çek"),
                                         QStringLiteral("Kredi Kartı")}));
        QVERIFY(makbuzlar >= 3);

        // Partly delivered lines still open on several orders.
        const ResultTable b = m.BakiyelerVer2(carino);
        // A set of order ids, so several partly delivered lines on one order count as one.
        QSet<int> kismi;
        for (int r = 0; r < b.rowCount(); ++r)
            if (b.value(r, QStringLiteral("TESLIMEDILEN")).toDouble() > 0 && b.value(r, QStringLiteral("KALAN")).toDouble() > 0)
                kismi << b.value(r, QStringLiteral("IDNO")).toInt();
        QVERIFY(kismi.size() >= 3);

        // Lower-cased part names carry no combining dot ("rotil", not "roti\u0307l").
        QSqlDatabase d = db.store().db();
        // Unicode lower-casing turns the dotted capital İ into i followed by U+0307. No part's
        // other name may keep that combining dot.
        QSqlQuery q = run(d, QStringLiteral("SELECT digeradi FROM stoklar"));
        while (q.next())
            QVERIFY2(!q.value(0).toString().contains(QChar(0x0307)), qPrintable(q.value(0).toString()));
    }

    // The representative's tools on the full set of accounts: TEMSILCI's customers fill every
    // status button, YONETICI sees every representative's, each button's count agrees with
    // the orders of the accounts it lists, and the year's reports have groups and parts.
    void temsilciVeYonetici()
    {
        GeciciVeritabani db;
        // Default account count, 300 parts and no images, so the larger set loads quickly.
        DemoSecenekleri secenek;
        secenek.parcaSayisi = 300;
        secenek.resimler = false;
        secenek.bugun = QDate(2024, 6, 30);
        demoVerisiYukle(db.store(), secenek);
        TServerMethods1 m(db.store());
        const TSonucBilgisi temsilci = m.BuyukGetir(QStringLiteral("DEMO-TEMSILCI"));
        const TSonucBilgisi yonetici = m.BuyukGetir(QStringLiteral("DEMO-YONETICI"));

        const ResultTable hepsi = m.CariAra(yonetici, QString());
        // The manager sees every generated account, and each name is distinct.
        QCOMPARE(hepsi.rowCount(), secenek.cariSayisi);
        std::map<QString, int> temsilcileri;
        QSet<QString> adlar, durumlar;
        for (int r = 0; r < hepsi.rowCount(); ++r) {
            // Tallies accounts per representative name. At least 3 representatives with 15 or more
            // accounts each are required below.
            ++temsilcileri[hepsi.value(r, QStringLiteral("SATICISI")).toString()];
            adlar << hepsi.value(r, QStringLiteral("CARIADI")).toString();
            durumlar << hepsi.value(r, QStringLiteral("DURUM")).toString();
            // Every contact and tax field must be filled for each account.
            for (const char *alan : {"YETKILI", "ADRES1", "ADRES2", "ILCE", "IL", "TEL1", "GSM", "VERGIDAIRESI", "VERGINO", "EMAIL"})
                QVERIFY2(!hepsi.value(r, QString::fromLatin1(alan)).toString().isEmpty(), alan);
        }
        QCOMPARE(adlar.size(), secenek.cariSayisi);
        // Some owe, some have paid ahead, some are settled.
        QCOMPARE(durumlar, (QSet<QString>{QStringLiteral("(B)"), QStringLiteral("(A)"), QString()}));
        QVERIFY(temsilcileri.size() >= 3);
        for (const auto &[ad, sayi] : temsilcileri)
            QVERIFY2(sayi >= 15, qPrintable(ad));
        const ResultTable kendi = m.CariAra(temsilci, QString());
        // The representative's own list is exactly his tally. at() throws if his SaticiAdi owns no
        // account.
        QCOMPARE(kendi.rowCount(), temsilcileri.at(temsilci.SaticiAdi));

        for (const TSonucBilgisi &s : {temsilci, yonetici}) {
            // Each account's orders by state.
            std::map<int, std::map<QString, int>> siparisleri;
            const ResultTable cariler = m.CariAra(s, QString());
            for (const QString &no : sutun(cariler, "CARINO"))
                for (const QString &durum : sutun(m.OncekiSiparisler(no.toInt()), "DURUM"))
                    ++siparisleri[no.toInt()][durum];
            const TTusSonuclari tus = m.TusSonuclariVer(s);
            // Button counts keyed by state constant. Every n from 2 to SevkEdildi must be a key
            // here, or at() below throws.
            const std::map<int, int> sayilar{{Alindi, tus.Alindi}, {Onaylandi, tus.Onaylandi},
                                             {Goruldu, tus.Goruldu}, {ParcaliHazirlandi, tus.ParcaliHazirlandi},
                                             {Hazirlandi, tus.Hazirlandi}, {SevkEdildi, tus.SevkEdildi}};
            // Button 1 is checked only against SepetSayisi. Every other button must list, in
            // CariAra's order, exactly the accounts with an order in that state, and its count
            // must be the sum of those orders.
            for (int n = 1; n <= SevkEdildi; ++n) {
                const QStringList liste = sutun(m.CariSepetVer(s, n), "CARINO");
                // Every button must list at least two accounts, for both users.
                QVERIFY2(liste.size() >= 2, qPrintable(QStringLiteral("%1: %2").arg(s.ADI).arg(n)));
                if (n == 1) {
                    QCOMPARE(m.SepetSayisi(s), liste.size());
                    continue;
                }
                QStringList beklenen;
                int toplam = 0;
                for (const QString &no : sutun(cariler, "CARINO"))
                    if (const int k = siparisleri[no.toInt()][durumYazisi(n)]; k > 0) {
                        beklenen << no;
                        toplam += k;
                    }
                QCOMPARE(liste, beklenen);
                QCOMPARE(sayilar.at(n), toplam);
            }
        }

        // A year of orders in every representative's group, without the cancelled ones, and
        // many parts sold.
        const QDate bugun = secenek.bugun;
        // With today 2024-06-30, the window starts 365 days back, on 2023-07-01.
        const ResultTable o = m.RaporAlinanSiparisler(yonetici, bugun.addDays(-365), bugun);
        QVERIFY(o.rowCount() >= 300);
        const QStringList gruplar = sutun(o, "SATICIADI");
        // One group per representative found in the account tally.
        QCOMPARE(QSet<QString>(gruplar.begin(), gruplar.end()).size(), int(temsilcileri.size()));
        QVERIFY(!sutun(o, "DURUM").contains(durumYazisi(Iptal)));
        // 330 days back is 2023-08-05, so the first row falls in the window's first 36 days.
        QVERIFY(o.value(0, QStringLiteral("TARIH")).toDate() <= bugun.addDays(-330));
        const QStringList kendiGrubu = sutun(m.RaporAlinanSiparisler(temsilci, bugun.addDays(-365), bugun), "SATICIADI");
        // The representative's report holds only his own group, and as many rows as that group has
        // in the manager's report.
        QCOMPARE(kendiGrubu.count(temsilci.SaticiAdi), kendiGrubu.size());
        QCOMPARE(kendiGrubu.size(), gruplar.count(temsilci.SaticiAdi));
        QVERIFY(m.RaporEnCokSatilanStoklar(yonetici, bugun.addDays(-365), bugun).rowCount() >= 100);
    }

    // Round-trip through gifYaz: Qt's GIF reader must see three decodable 200x60 frames.
    void gifCozulur()
    {
        QList<QImage> kareler;
        for (int i = 0; i < 3; ++i)
            kareler << afis(200, 60, QStringLiteral("Kare %1").arg(i), QString(), Qt::darkBlue, Qt::red, i * 10);
        const QByteArray gif = gifYaz(kareler, 50);
        QBuffer buffer;
        buffer.setData(gif);
        QImageReader reader(&buffer, "gif");
        QCOMPARE(reader.imageCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const QImage img = reader.read();
            QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(img.size(), QSize(200, 60));
            // The palette is coarse: each pixel is near its source.
            const QColor a = img.pixelColor(100, 5), b = kareler[i].pixelColor(100, 5);
            // Only red and blue are checked, with up to 30 difference each, at one pixel of each
            // frame.
            QVERIFY(std::abs(a.red() - b.red()) <= 30 && std::abs(a.blue() - b.blue()) <= 30);
        }
    }
};

QTEST_MAIN(TestDemoData)
#include "tst_demodata.moc"
