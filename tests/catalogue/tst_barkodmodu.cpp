// The barcode counter against the in-process server: scans into the cart, repeated scans, what
// counts as a barcode match, failures that keep the mode going, fast bursts, and the mode off.

#include "katalogortami.h"

#include "catalogue/barkodmodu.h"
#include "catalogue/tstoklistesisayfasi.h"

#include "platform/widgets/busyindicator.h"
#include "platform/widgets/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

using katalog::OkumaSonucu;

namespace {

// The stock-list page with the "Barkod Modu" button, active, the focus in the search box.
struct Pencere : StokListesiPenceresi {
    // After the base builds the page, the window is made active and the search box focused,
    // because the key clicks in okut go to araedit.
    explicit Pencere(KatalogOrtami &o) : StokListesiPenceresi(o, true)
    {
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        araedit->setFocus();
    }

    // Types a scan as a scanner does (keys, then Enter); does not wait.
    void okut(const QString &barkod)
    {
        // Returns without waiting for the server, so repeated calls queue scans in the panel.
        QTest::keyClicks(araedit, barkod);
        QTest::keyClick(araedit, Qt::Key_Return);
    }
    // Waits until every queued scan has its outcome.
    bool bitir()
    {
        // With nothing being processed it returns at once; otherwise it waits up to 20 s for
        // kuyrukBitti.
        if (!mod->isliyor())
            return true;
        QSignalSpy bitti(mod, &katalog::TBarkodModu::kuyrukBitti);
        return bitti.wait(20000);
    }

    // Initialised after the base constructor has run, so sayfa is already set.
    katalog::TBarkodModu *mod = sayfa->barkodModu;
};

// Adds a part with the given barcode and first OEM number and returns its stock number.
int stokEkle(KatalogOrtami &o, const QString &kod, const QString &adi, const QString &barkodno = {},
             const QString &oem = {})
{
    testsupport::StokTanimi s(kod, adi);
    s.barkodno = barkodno;
    s.oem1 = oem;
    return o.sunucu.veri().stok(s);
}

// stokno → quantity, as the server holds the cart.
std::map<int, double> sepetMiktarlari(KatalogOrtami &o)
{
    std::map<int, double> m;
    // Quantities of lines with the same stokno are summed, so a doubled line shows only in the
    // separate size checks.
    for (const SepetSatiri &s : o.sunucuSepeti())
        m[s.stokno] += s.miktar;
    return m;
}

QList<int> sesler(const services::Recorder &r)
{
    QList<int> out;
    for (const services::Beep b : r.beeps())
        out << int(b);
    return out;
}

// In these tests the Asterisk beep marks a success and the Hand beep a failure.
const int kBasari = int(services::Beep::Asterisk);
const int kHata = int(services::Beep::Hand);

} // namespace

class TestBarkodModu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        widgets::applyTheme(*qApp);
    }

    void dugmeVePanel()
    {
        KatalogOrtami o;
        o.oturumAc();
        Pencere p(o);
        QVERIFY(p.dugme->isCheckable());
        QCOMPARE(p.dugme->text(), QStringLiteral("Barkod Modu"));
        QCOMPARE(p.dugme->objectName(), QStringLiteral("barkodModu"));
        QVERIFY(!p.dugme->accessibleName().isEmpty());
        QVERIFY(p.mod->isHidden());

        // F9 turns the mode on and off; the panel follows, the box keeps the focus.
        // (a shortcut presses the button with its short animation)
        QTest::keyClick(p.araedit, Qt::Key_F9);
        // QTRY_VERIFY polls because the shortcut presses the button with an animation, so the mode
        // turns on later.
        QTRY_VERIFY(p.mod->acik());
        QVERIFY(p.dugme->isChecked());
        QVERIFY(p.mod->isVisible());
        QVERIFY(p.araedit->hasFocus());
        // Turning the mode on opens the page's tab once through sekmeyiAc.
        QCOMPARE(p.sekmeAcildi, 1);
        QTest::keyClick(p.araedit, Qt::Key_F9);
        QTRY_VERIFY(!p.mod->acik());
        QVERIFY(p.mod->isHidden());
        // A click does the same.
        p.dugme->click();
        // click() acts at once, so no polling is needed.
        QVERIFY(p.mod->acik() && p.mod->isVisible());
    }

    void tekrarlananOkutmaMiktariArtirir()
    {
        KatalogOrtami o;
        const int balata = stokEkle(o, QStringLiteral("BLT-100"), QStringLiteral("FREN BALATASI"),
                                    QStringLiteral("8690000000017"));
        o.oturumAc();
        // A fixed clock makes each list entry begin with 09:15:30.
        o.kayit.clock = QDateTime(QDate(2026, 3, 2), QTime(9, 15, 30));
        Pencere p(o);
        p.dugme->click();

        p.okut(QStringLiteral("8690000000017"));
        // The box is emptied at once, ready for the next scan.
        QVERIFY(p.araedit->text().isEmpty());
        QVERIFY(p.araedit->hasFocus());
        QVERIFY(p.bitir());
        QCOMPARE(sepetMiktarlari(o), (std::map<int, double>{{balata, 1}}));
        // One cart reload after the first scan.
        QCOMPARE(o.sepet.yuklemeSayisi, 1);

        p.okut(QStringLiteral("8690000000017"));
        QVERIFY(p.bitir());
        // A repeated scan raises the existing line instead of adding a second one.
        QCOMPARE(int(o.sunucuSepeti().size()), 1);
        QCOMPARE(sepetMiktarlari(o), (std::map<int, double>{{balata, 2}}));
        // The line keeps its price.
        QCOMPARE(o.sunucuSepeti().front().birimFiyat, 100.0);
        // The cart tab was reloaded after each scan.
        QCOMPARE(o.sepet.yuklemeSayisi, 2);
        QCOMPARE(o.sepet.sepet.RecordCount(), 1);

        // Two success beeps and no message box.
        QCOMPARE(sesler(o.kayit), (QList<int>{kBasari, kBasari}));
        QVERIFY(o.kayit.shown().isEmpty());
        QCOMPARE(int(p.mod->okumalar().size()), 2);
        QCOMPARE(p.mod->okumalar()[0].sonuc, OkumaSonucu::Eklendi);
        QCOMPARE(p.mod->okumalar()[1].sonuc, OkumaSonucu::Artirildi);
        // Newest first, with time, barcode, name and the quantity now in the cart.
        QCOMPARE(p.mod->barkodListesi->count(), 2);
        // Item 0 is the newest scan, showing the quantity after it (2).
        QCOMPARE(p.mod->barkodListesi->item(0)->text(),
                 QStringLiteral("09:15:30  8690000000017\nFREN BALATASI  × 2"));
        QCOMPARE(p.mod->barkodListesi->item(1)->text(),
                 QStringLiteral("09:15:30  8690000000017\nFREN BALATASI  × 1"));
        QVERIFY(p.mod->barkodListesi->item(0)->data(Qt::AccessibleTextRole).toString().contains(
            QStringLiteral("FREN BALATASI")));
        QVERIFY(p.mod->barkodMesaji->text().contains(QStringLiteral("sepette 2")));

        // "Listeyi Temizle" empties the list; the cart stays.
        p.mod->barkodListeyiTemizle->click();
        QCOMPARE(p.mod->barkodListesi->count(), 0);
        QCOMPARE(sepetMiktarlari(o), (std::map<int, double>{{balata, 2}}));
    }

    // A part already in the cart before the mode was used: its line is raised, not doubled.
    void sepetteOlanUrun()
    {
        KatalogOrtami o;
        const int filtre = stokEkle(o, QStringLiteral("FLT-7"), QStringLiteral("YAĞ FİLTRESİ"), QStringLiteral("4006"));
        // The cart already holds FLT-7 with quantity 3; one scan raises it to 4 on the same line.
        o.oturumAc(3, {{QStringLiteral("FLT-7"), 3}});
        Pencere p(o);
        p.dugme->click();
        p.okut(QStringLiteral("4006"));
        QVERIFY(p.bitir());
        QCOMPARE(int(o.sunucuSepeti().size()), 1);
        QCOMPARE(sepetMiktarlari(o), (std::map<int, double>{{filtre, 4}}));
    }

    void eslesme_data()
    {
        QTest::addColumn<QString>("kod");
        QTest::addColumn<QString>("barkodno");
        QTest::addColumn<QString>("oem");
        QTest::addColumn<QString>("okunan");
        QTest::addColumn<int>("sonuc");
        const int eklendi = int(OkumaSonucu::Eklendi);
        const int yok = int(OkumaSonucu::Bulunamadi);
        // Adds one data row; sonuc is an OkumaSonucu as int.
        auto satir = [](const char *ad, QString kod, QString barkodno, QString oem, QString okunan, int sonuc) {
            QTest::newRow(ad) << kod << barkodno << oem << okunan << sonuc;
        };
        satir("digits, second barcode", "A-1", "8690000000017", "", "8690000000017", eklendi);
        satir("code with letters, typed in lower case", "yf-123i", "", "", "yf-123i", eklendi);
        // A scan without Turkish letters must still find the code written with them.
        satir("code with Turkish letters", "ÇİP-7", "", "", "CIP-7", eklendi);
        // A barcode with its last digit missing must not match.
        satir("only a part of the barcode", "A-1", "8690000000017", "", "869000000001", yok);
        satir("an OEM number is no barcode", "A-1", "", "OEM555", "OEM555", yok);
    }
    void eslesme()
    {
        QFETCH(QString, kod);
        QFETCH(QString, barkodno);
        QFETCH(QString, oem);
        QFETCH(QString, okunan);
        QFETCH(int, sonuc);
        KatalogOrtami o;
        const int stokno = stokEkle(o, kod, QStringLiteral("PARÇA"), barkodno, oem);
        o.oturumAc();
        Pencere p(o);
        p.dugme->click();
        p.okut(okunan);
        QVERIFY(p.bitir());
        QCOMPARE(int(p.mod->okumalar().size()), 1);
        QCOMPARE(int(p.mod->okumalar().front().sonuc), sonuc);
        // The cart is expected to be empty unless the scan added the part; one success or one
        // failure beep follows.
        const bool eklendi = sonuc == int(OkumaSonucu::Eklendi);
        std::map<int, double> beklenen;
        if (eklendi)
            beklenen[stokno] = 1;
        QCOMPARE(sepetMiktarlari(o), beklenen);
        QCOMPARE(sesler(o.kayit), QList<int>{eklendi ? kBasari : kHata});
    }

    void onOkutmaSepetiDoldurur()
    {
        KatalogOrtami o;
        const int a = stokEkle(o, QStringLiteral("AMR-1"), QStringLiteral("AMORTİSÖR"), QStringLiteral("1111"));
        const int b = stokEkle(o, QStringLiteral("BUJ-2"), QStringLiteral("BUJİ"), QStringLiteral("2222"));
        const int c = stokEkle(o, QStringLiteral("DSK-3"), QStringLiteral("DİSK"), QStringLiteral("3333"));
        o.oturumAc();
        Pencere p(o);
        p.dugme->click();
        // Each scan is waited for: 1111 five times, 2222 three times, 3333 twice, giving 5, 3 and
        // 2.
        const QStringList taramalar{"1111", "2222", "1111", "3333", "2222", "1111", "1111", "3333", "2222", "1111"};
        for (const QString &t : taramalar) {
            p.okut(t);
            QVERIFY(p.bitir());
        }
        QCOMPARE(int(o.sunucuSepeti().size()), 3);
        QCOMPARE(sepetMiktarlari(o), (std::map<int, double>{{a, 5}, {b, 3}, {c, 2}}));
        QCOMPARE(sesler(o.kayit), QList<int>(10, kBasari));
        QCOMPARE(o.sepet.sepet.RecordCount(), 3);
    }

    // Scans typed without waiting: every one is queued and handled in the order it came.
    void hizliOkutmalarSiraylaIslenir()
    {
        KatalogOrtami o;
        const int a = stokEkle(o, QStringLiteral("AMR-1"), QStringLiteral("AMORTİSÖR"), QStringLiteral("1111"));
        const int b = stokEkle(o, QStringLiteral("BUJ-2"), QStringLiteral("BUJİ"), QStringLiteral("2222"));
        o.oturumAc();
        Pencere p(o);
        p.dugme->click();
        // Typed without waiting: 1111 four times and 2222 three times give 4 and 3, and 9999 is
        // the only failure, third in order.
        const QStringList taramalar{"1111", "2222", "9999", "1111", "2222", "1111", "1111", "2222"};
        for (const QString &t : taramalar)
            p.okut(t);
        // Right after typing, the scans are still queued and processing.
        QVERIFY(p.mod->isliyor());
        QVERIFY(p.bitir());

        QStringList islenen;
        for (const katalog::BarkodOkumasi &k : p.mod->okumalar())
            islenen << k.barkod;
        QCOMPARE(islenen, taramalar);
        QCOMPARE(sepetMiktarlari(o), (std::map<int, double>{{a, 4}, {b, 3}}));
        // The quantities climb scan by scan.
        QList<double> amortisor;
        for (const katalog::BarkodOkumasi &k : p.mod->okumalar())
            if (k.barkod == QStringLiteral("1111"))
                amortisor << k.miktar;
        // Each reading records the cart quantity after it, so the four 1111 scans read 1, 2, 3, 4.
        QCOMPARE(amortisor, (QList<double>{1, 2, 3, 4}));
        QCOMPARE(sesler(o.kayit), (QList<int>{kBasari, kBasari, kHata, kBasari, kBasari, kBasari, kBasari, kBasari}));
        QVERIFY(p.araedit->text().isEmpty());
        // One cart reload for the burst, after the last scan.
        QCOMPARE(o.sepet.yuklemeSayisi, 1);
    }

    void bilinmeyenBarkodModuBozmaz()
    {
        KatalogOrtami o;
        const int a = stokEkle(o, QStringLiteral("AMR-1"), QStringLiteral("AMORTİSÖR"), QStringLiteral("1111"));
        o.oturumAc();
        Pencere p(o);
        p.dugme->click();
        p.okut(QStringLiteral("5555"));
        QVERIFY(p.bitir());
        QCOMPARE(sesler(o.kayit), QList<int>{kHata});
        QVERIFY(o.kayit.shown().isEmpty()); // no box to click away
        QVERIFY(p.mod->acik());
        QVERIFY(p.mod->isVisible());
        QCOMPARE(p.mod->barkodMesaji->text(), QStringLiteral("Bu barkoda ait ürün bulunamadı: 5555"));
        QVERIFY(p.mod->barkodListesi->item(0)->text().endsWith(QStringLiteral("5555\nBulunamadı")));
        QVERIFY(o.sunucuSepeti().isEmpty());
        // An unknown barcode leads to no cart reload.
        QCOMPARE(o.sepet.yuklemeSayisi, 0);

        p.okut(QStringLiteral("1111"));
        QVERIFY(p.bitir());
        QCOMPARE(sepetMiktarlari(o), (std::map<int, double>{{a, 1}}));
        QCOMPARE(sesler(o.kayit), (QList<int>{kHata, kBasari}));
        QCOMPARE(p.mod->barkodListesi->count(), 2);
    }

    void ikiUruneAitBarkod()
    {
        KatalogOrtami o;
        // Both parts share barcode 7777, so the scan is ambiguous and adds nothing.
        stokEkle(o, QStringLiteral("AMR-1"), QStringLiteral("AMORTİSÖR SOL"), QStringLiteral("7777"));
        stokEkle(o, QStringLiteral("AMR-2"), QStringLiteral("AMORTİSÖR SAĞ"), QStringLiteral("7777"));
        o.oturumAc();
        Pencere p(o);
        p.dugme->click();
        p.okut(QStringLiteral("7777"));
        QVERIFY(p.bitir());
        QCOMPARE(p.mod->okumalar().front().sonuc, OkumaSonucu::BirdenCok);
        QVERIFY(p.mod->barkodMesaji->text().contains(QStringLiteral("2 ürüne ait")));
        QCOMPARE(sesler(o.kayit), QList<int>{kHata});
        QVERIFY(o.sunucuSepeti().isEmpty());
        QVERIFY(o.kayit.shown().isEmpty());
    }

    // A call that fails or a server that cannot be reached: a failure in the panel, never a
    // success, no box; the next scan goes through once the fault is gone.
    void uzakHatalar_data()
    {
        QTest::addColumn<QString>("ariza");
        QTest::addColumn<int>("sonuc");
        QTest::newRow("add refused with an error") << QStringLiteral("SepetEkle2") << int(OkumaSonucu::Hata);
        QTest::newRow("search fails") << QStringLiteral("StokAraGetir") << int(OkumaSonucu::Hata);
        QTest::newRow("no connection") << QString() << int(OkumaSonucu::BaglantiYok);
    }
    void uzakHatalar()
    {
        QFETCH(QString, ariza);
        QFETCH(int, sonuc);
        KatalogOrtami o;
        const int a = stokEkle(o, QStringLiteral("AMR-1"), QStringLiteral("AMORTİSÖR"), QStringLiteral("1111"));
        o.oturumAc();
        Pencere p(o);
        p.dugme->click();
        // An empty `ariza` refuses connections; otherwise the named server method fails with the
        // given message.
        if (ariza.isEmpty())
            o.sunucu.baglantilariReddet(true);
        else
            o.sunucu.hataVer(ariza, QStringLiteral("Sunucu hatası"));
        p.okut(QStringLiteral("1111"));
        QVERIFY(p.bitir());
        QCOMPARE(int(p.mod->okumalar().front().sonuc), sonuc);
        QCOMPARE(sesler(o.kayit), QList<int>{kHata});
        QVERIFY(o.kayit.shown().isEmpty());
        QVERIFY(o.sunucuSepeti().isEmpty());
        QVERIFY(!p.mod->barkodMesaji->text().contains(QStringLiteral("eklendi")));
        // The failure message names the scanned barcode.
        QVERIFY(p.mod->barkodMesaji->text().contains(QStringLiteral("1111")));

        // Both faults are cleared, so the same scan then adds the part with quantity 1.
        o.sunucu.baglantilariReddet(false);
        o.sunucu.hatalariTemizle();
        p.okut(QStringLiteral("1111"));
        QVERIFY(p.bitir());
        QCOMPARE(sepetMiktarlari(o), (std::map<int, double>{{a, 1}}));
    }

    // The window closes with scans still queued: the one on its way ends on the server, nothing
    // touches the destroyed panel.
    void pencereKapanirkenOkutma()
    {
        KatalogOrtami o;
        const int a = stokEkle(o, QStringLiteral("AMR-1"), QStringLiteral("AMORTİSÖR"), QStringLiteral("1111"));
        o.oturumAc();
        {
            Pencere p(o);
            p.dugme->click();
            p.okut(QStringLiteral("1111"));
            p.okut(QStringLiteral("1111"));
            // Both scans are still queued when the block ends and the window is destroyed.
            QVERIFY(p.mod->isliyor());
        }
        // Background work gets up to 10000 ms, then pending events run, so anything that would
        // reach the destroyed panel runs now.
        QVERIFY(waitForBackgroundWork(10000));
        QCoreApplication::processEvents();
        // Only the scan already on its way reaches the cart; the queued one is dropped.
        QCOMPARE(sepetMiktarlari(o), (std::map<int, double>{{a, 1}}));
        QVERIFY(o.kayit.shown().isEmpty());
    }

    void modKapaliykenEnterArar()
    {
        KatalogOrtami o;
        stokEkle(o, QStringLiteral("AMR-1"), QStringLiteral("AMORTİSÖR"), QStringLiteral("1111"));
        stokEkle(o, QStringLiteral("AMR-2"), QStringLiteral("AMORTİSÖR ARKA"), QStringLiteral("1112"));
        o.oturumAc();
        Pencere p(o);
        p.dugme->click();
        // Switching the mode on and then off leaves it off with the page still wired.
        p.dugme->click(); // on and off again
        QVERIFY(!p.mod->acik());
        QSignalSpy bitti(p.sayfa, &TStokListesiSayfasi::aramaBitti);
        p.okut(QStringLiteral("AMR"));
        // With the mode off, Enter runs an ordinary search; the test waits up to 15 s for
        // aramaBitti.
        QVERIFY(bitti.wait(15000));
        QCOMPARE(p.baslik, QStringLiteral("2=Stok Listesi"));
        // An ordinary search leaves the typed text in the box.
        QCOMPARE(p.araedit->text(), QStringLiteral("AMR"));
        QVERIFY(o.sunucuSepeti().isEmpty());
        QVERIFY(p.mod->okumalar().isEmpty());
        QVERIFY(o.kayit.beeps().isEmpty());
    }
};

QTEST_MAIN(TestBarkodModu)
#include "tst_barkodmodu.moc"
