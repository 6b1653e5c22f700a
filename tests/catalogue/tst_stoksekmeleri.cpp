// The new-stock and campaign-stock tabs against the in-process server: load on every showing,
// captions, failures, the screen-width rule, roles and adding a row to the cart.

#include "katalogortami.h"

#include "catalogue/tkampanyalisayfasi.h"
#include "catalogue/tstokayarinti.h"
#include "catalogue/tyenistoklarsayfasi.h"

#include "platform/grid/datagrid.h"
#include "platform/grid/gridmodel.h"
#include "platform/widgets/busyindicator.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// The connection-failure text that a failed load is expected to report, compared against the
// recorded message boxes verbatim.
const QString kBaglantiMesaji = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");

// Selects which of the two pages Sekmeler builds.
enum class Sekme { Yeni, Kampanya };

// A tab widget with an empty first tab and the page under test as the second one.
struct Sekmeler {
    // ekran is only what the page's screen-width callback returns; the window itself is always
    // 1300 wide.
    Sekmeler(KatalogOrtami &o, Sekme tur, int ekran = 1300)
    {
        // The busy indicator has the tab widget as its parent, so the tab widget owns it.
        gosterge = new widgets::BusyIndicator(&w);
        TStokSekmesiBaglam b{o.katalog()};
        b.gosterge = gosterge;
        // The lambda captures this, so every caption the page sets lands in this object's baslik.
        b.sekmeBasligi = [this](const QString &t) { baslik = t; };
        b.ekranGenisligi = [ekran] { return ekran; };
        // The empty first tab lets goster switch away from the page and back to it.
        w.addTab(new QWidget, QStringLiteral("Stok Listesi"));
        if (tur == Sekme::Yeni)
            sayfa = new TYeniStoklarSayfasi(b);
        else
            sayfa = new TKampanyaliSayfasi(b);
        w.addTab(sayfa, tur == Sekme::Yeni ? QStringLiteral("Yeni Stoklar") : QStringLiteral("Kampanyalı Stoklar"));
        w.resize(1300, 600);
        w.show();
    }

    // Shows the page's tab and waits for the load it starts.
    bool goster()
    {
        // The spy is created before the tab switch, so it catches the yuklendi that the switch
        // causes.
        QSignalSpy bitti(sayfa, &TStokSekmesi::yuklendi);
        // Going to tab 0 and then tab 1 shows the page again even when it is already the current
        // tab.
        w.setCurrentIndex(0);
        w.setCurrentIndex(1);
        return bitti.wait(15000);
    }

    QTabWidget w;
    widgets::BusyIndicator *gosterge;
    TStokSekmesi *sayfa = nullptr;
    // The initial caption lets a test see whether the page ever set one.
    QString baslik = QStringLiteral("(tasarım)");
};

} // namespace

Q_DECLARE_METATYPE(Sekme)

class TestStokSekmeleri : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void herGosteristeYuklenir_data()
    {
        QTest::addColumn<Sekme>("tur");
        QTest::addColumn<QString>("baslik");
        // The twelve stocks added with a last argument of 1 count as new and the five with a
        // campaign price of 70 as campaign, while DIGER is neither; the caption has the form
        // "count=title".
        QTest::newRow("12 new stock") << Sekme::Yeni << QStringLiteral("12=Yeni Stoklar");
        QTest::newRow("5 campaign stock") << Sekme::Kampanya << QStringLiteral("5=Kampanyalı");
    }
    void herGosteristeYuklenir()
    {
        QFETCH(Sekme, tur);
        KatalogOrtami o;
        for (int i = 0; i < 12; ++i)
            o.stok(QStringLiteral("YENI-%1").arg(i), 100, 0, 1);
        for (int i = 0; i < 5; ++i)
            o.stok(QStringLiteral("KAMP-%1").arg(i), 100, 70, 0);
        o.stok(QStringLiteral("DIGER"));
        o.oturumAc();
        Sekmeler s(o, tur);
        QVERIFY(s.goster());
        QTEST(s.baslik, "baslik");
        QCOMPARE(s.sayfa->izgara()->dataSet(), &s.sayfa->veri());
        QVERIFY(s.sayfa->izgara()->isEnabled());
        QVERIFY(s.gosterge->isHidden());
        QVERIFY(o.kayit.messageTexts().isEmpty());

        // Every showing loads again; a stock added meanwhile appears.
        o.stok(QStringLiteral("YENI-X"), 100, 50, 1);
        QVERIFY(s.goster());
        QCOMPARE(s.baslik, tur == Sekme::Yeni ? QStringLiteral("13=Yeni Stoklar") : QStringLiteral("6=Kampanyalı"));
    }

    void basarisizYukleme_data()
    {
        QTest::addColumn<bool>("baglantiYok");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("no connection") << true << kBaglantiMesaji;
        QTest::newRow("server error") << false << QStringLiteral("Remote error: bakımda.");
    }
    void basarisizYukleme()
    {
        QFETCH(bool, baglantiYok);
        QFETCH(QString, mesaj);
        KatalogOrtami o;
        o.stok(QStringLiteral("YENI-1"), 100, 0, 1);
        o.oturumAc();
        Sekmeler s(o, Sekme::Yeni);
        QVERIFY(s.goster());
        if (baglantiYok)
            o.sunucu.baglantilariReddet(true);
        else
            o.sunucu.hataVer(QStringLiteral("YenilerVer2"), QStringLiteral("bakımda"));
        // The caption is cleared so the test can see that a failed load sets none.
        s.baslik.clear();
        QVERIFY(s.goster());
        QCoreApplication::processEvents(); // the error display follows the completion
        QCOMPARE(o.kayit.messageTexts(), QStringList{mesaj});
        QVERIFY(s.sayfa->izgara()->isEnabled());
        // The failed reload keeps the one row from the previous load.
        QCOMPARE(s.sayfa->veri().RecordCount(), 1); // the previous rows stay
        QCOMPARE(s.baslik, QString());
    }

    void ekranGenisligi_data()
    {
        QTest::addColumn<Sekme>("tur");
        QTest::addColumn<int>("ekran");
        // At 1152 the columns are fitted to their contents, and above 1152 they are sized by
        // weights.
        QTest::newRow("new stock, 1152: best fit") << Sekme::Yeni << 1152;
        QTest::newRow("new stock, 1153: weights") << Sekme::Yeni << 1153;
        QTest::newRow("campaign, 1152: best fit") << Sekme::Kampanya << 1152;
        QTest::newRow("campaign, 1153: weights") << Sekme::Kampanya << 1153;
    }
    void ekranGenisligi()
    {
        QFETCH(Sekme, tur);
        QFETCH(int, ekran);
        KatalogOrtami o;
        o.stok(QStringLiteral("K1"), 100, 50, 1);
        o.oturumAc();
        Sekmeler s(o, tur, ekran);
        QVERIFY(s.goster());
        grid::DataGrid *g = s.sayfa->izgara();
        int toplam = 0;
        for (const grid::Column &c : g->columns())
            if (c.visible)
                toplam += c.weight;
        // Width minus 30, divided by the sum of the visible weights, gives one unit; only the
        // weighted layout gives ADI 3 units and BARKOD 2.
        const int birim = (g->width() - 30) / toplam;
        const bool agirlikli = g->columnWidth(QStringLiteral("ADI")) == 3 * birim
                               && g->columnWidth(QStringLiteral("BARKOD")) == 2 * birim;
        QCOMPARE(agirlikli, ekran > 1152);
    }

    void rolDuzeni_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<bool>("temsilci");
        QTest::addColumn<bool>("kampanya");
        QTest::newRow("representative") << 1 << true << true;
        QTest::newRow("customer 3") << 3 << false << true;
        QTest::newRow("customer 4") << 4 << false << false;
    }
    void rolDuzeni()
    {
        QFETCH(int, tip);
        QFETCH(bool, temsilci);
        QFETCH(bool, kampanya);
        KatalogOrtami o;
        o.oturumAc(tip);
        Sekmeler s(o, Sekme::Yeni);
        s.sayfa->RolDuzeniUygula(tip);
        const QList<grid::Column> cols = s.sayfa->izgara()->columns();
        // Returns a default-constructed Column when the grid has no such field.
        auto kolon = [&](const char *field) {
            for (const grid::Column &c : cols)
                if (c.field == QLatin1String(field))
                    return c;
            return grid::Column{};
        };
        for (const char *f : {"KALAN", "ALINANSIPARIS", "VERILENSIPARIS"}) {
            QCOMPARE(kolon(f).visible, temsilci);
            QCOMPARE(kolon(f).chooser, temsilci);
        }
        // On this page the campaign flag and campaign price follow the role both in visibility and
        // in the chooser.
        for (const char *f : {"K", "KAMPFIYAT"}) {
            QCOMPARE(kolon(f).visible, kampanya);
            QCOMPARE(kolon(f).chooser, kampanya);
        }
    }

    void basliklar()
    {
        KatalogOrtami o;
        o.oturumAc();
        Sekmeler yeni(o, Sekme::Yeni);
        Sekmeler kampanya(o, Sekme::Kampanya);
        auto baslik = [](Sekmeler &s, const char *field) {
            return s.sayfa->izgara()->model()->column(s.sayfa->izgara()->columnIndex(QString::fromLatin1(field)))
                .headerText();
        };
        // The two pages label the same fields differently: on the campaign page, FIYAT is the
        // campaign price and ESKIFIYAT is the list price.
        QCOMPARE(baslik(yeni, "FIYAT"), QStringLiteral("Liste Fiyatı2"));
        QCOMPARE(baslik(yeni, "INDIRIMYAZI"), QStringLiteral("Indirim Oran"));
        QCOMPARE(baslik(yeni, "KAMPFIYAT"), QStringLiteral("Kampanyalı Fiyatı"));
        QCOMPARE(baslik(kampanya, "FIYAT"), QStringLiteral("Kampanyalı Fiyatı"));
        QCOMPARE(baslik(kampanya, "ESKIFIYAT"), QStringLiteral("Liste Fiyatı"));
        QCOMPARE(baslik(kampanya, "INDIRIMYAZI"), QStringLiteral("İndirim Oran"));
        // The state picture belongs to the campaign view only.
        QCOMPARE(yeni.sayfa->izgara()->columnIndex(QStringLiteral("DURUM")), -1);
        QCOMPARE(baslik(kampanya, "DURUM"), QStringLiteral("Durum"));
        QCOMPARE(kampanya.sayfa->izgara()->model()->column(kampanya.sayfa->izgara()->columnIndex(QStringLiteral("DURUM")))
                     .kind.display,
                 grid::Display::StatePicture);
    }

    void sepeteEkle_data()
    {
        QTest::addColumn<Sekme>("tur");
        QTest::addColumn<QString>("fiyatBasligi");
        QTest::newRow("new stock") << Sekme::Yeni << QStringLiteral("Fiyat:");
        QTest::newRow("campaign stock sent with its campaign price") << Sekme::Kampanya
                                                                     << QStringLiteral("Kampanyalı Fiyat:");
    }
    void sepeteEkle()
    {
        QFETCH(Sekme, tur);
        QFETCH(QString, fiyatBasligi);
        KatalogOrtami o;
        // The campaign price of 150 is set only for the campaign page.
        const int stokno = o.stok(QStringLiteral("S1"), 200, tur == Sekme::Kampanya ? 150 : 0, 1);
        o.oturumAc();
        Sekmeler s(o, tur);
        QVERIFY(s.goster());
        QVERIFY(s.sayfa->izgara()->setFocusedRow(0));
        const double fiyat = s.sayfa->veri().FieldByName(QStringLiteral("FIYAT")).AsFloat();
        // On the campaign page FIYAT already holds the campaign price, and that is the unit price
        // expected in the cart.
        if (tur == Sekme::Kampanya)
            QCOMPARE(fiyat, 150.0);
        QString baslik;
        o.kayit.onNextDialog([&](QDialog &d) {
            auto &dlg = static_cast<Tstokayarinti &>(d);
            // Label2 shows which price caption the dialog uses.
            baslik = dlg.Label2->text();
            dlg.adet->setValue(2);
            dlg.ParcaliTus1->click();
            return dlg.result();
        });
        s.sayfa->SatirCiftTiklandi();
        QCOMPARE(baslik, fiyatBasligi);
        const QList<SepetSatiri> sepet = o.sunucuSepeti();
        QCOMPARE(sepet.size(), 1);
        QCOMPARE(sepet.first().stokno, stokno);
        QCOMPARE(sepet.first().miktar, 2.0);
        QCOMPARE(sepet.first().birimFiyat, fiyat);
        // The cart is loaded before the line is added and once more after it.
        QCOMPARE(o.sepet.yuklemeSayisi, 2);
    }
};

QTEST_MAIN(TestStokSekmeleri)
#include "tst_stoksekmeleri.moc"
