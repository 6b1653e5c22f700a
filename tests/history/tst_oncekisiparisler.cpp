// The previous orders against the in-process server: the tab's list and its sizing, an order's
// detail window with its totals and footer, the order lines of all stocks or of one, and a
// connection that fails while a window is being opened from the list.

#include "gecmisortami.h"

#include "history/tayrinti_siparis.h"
#include "history/toncekisiparislersayfasi.h"
#include "history/tsiparisdippaneli.h"
#include "history/ttumsiparisler.h"

#include "platform/grid/datagrid.h"
#include "platform/widgets/busyindicator.h"
#include "session/ttoplampaneli.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The tab as the main window holds it.
struct Sekme {
    // Puts the previous-orders page in a plain host widget with its own busy indicator, sized wide
    // enough for the list's columns.
    explicit Sekme(GecmisOrtami &o)
    {
        auto *l = new QVBoxLayout(&w);
        gif = new widgets::BusyIndicator(&w);
        sayfa = new TOncekiSiparislerSayfasi(o.baglam(), gif, &w);
        l->addWidget(sayfa);
        w.resize(1300, 600);
    }
    // Shows the tab and waits for its load.
    bool goster()
    {
        // The spy is created before show, so a load started by showing the tab cannot emit before
        // it is watched.
        QSignalSpy yuklendi(sayfa, &TOncekiSiparislerSayfasi::yuklendi);
        w.show();
        // False if no load finishes within 15 seconds; callers treat that as a failure.
        return yuklendi.wait(15000);
    }
    QWidget w;
    widgets::BusyIndicator *gif;
    TOncekiSiparislerSayfasi *sayfa;
};

// A grid with no dataset yet counts as zero rows instead of dereferencing null.
int satirSayisi(grid::DataGrid *g)
{
    return g->dataSet() ? g->dataSet()->RecordCount() : 0;
}

} // namespace

class TestOncekiSiparisler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listeVeAyrinti()
    {
        GecmisOrtami o;
        o.musteriGirer();
        // A first, one-line order, so the list holds two and the second must be found rather than
        // assumed to be at row 0.
        o.siparis({{QStringLiteral("A"), 1}});
        const int idno = o.siparis({{QStringLiteral("A"), 2}, {QStringLiteral("B"), 3}},
                                   QStringLiteral("Öğleden önce\r\nlütfen"));
        // Gives the second order a state, our message and a seller note, which the detail window's
        // footer must show.
        o.sql(QStringLiteral("UPDATE siparisler SET durum = 3, bizimmesaj = ?, saticinotu = ? WHERE idno = ?"),
              {QStringLiteral("Yarın sevk edilecek."), QStringLiteral("Sabah teslim"), idno});
        Sekme s(o);
        QVERIFY(s.goster());
        QCOMPARE(satirSayisi(s.sayfa->cxGrid3), 2);
        // Both note columns open 200 pixels wide.
        QCOMPARE(s.sayfa->cxGrid3->columnWidth(QStringLiteral("VERENINNOTU")), 200);
        QCOMPARE(s.sayfa->cxGrid3->columnWidth(QStringLiteral("ALANNOTU")), 200);

        // Nothing focused: nothing opens.
        s.sayfa->cxGrid3->setFocusedRow(-1);
        // S1 with no focused row must open no window.
        s.sayfa->S1->trigger();
        QVERIFY(o.kayit.shown().isEmpty());

        data::ClientDataSet &liste = s.sayfa->ONCEKILER();
        // The list's order is not relied on: the order is located by IDNO and its record number is
        // focused.
        QVERIFY(liste.Locate(QStringLiteral("IDNO"), idno));
        QVERIFY(s.sayfa->cxGrid3->setFocusedRow(liste.RecNo()));
        QStringList toplamlar, dip;
        int satirlar = -1;
        QString baslik;
        // Captures the detail window's title, line count, totals and footer as it opens, then
        // accepts it.
        o.kayit.onNextDialog([&](QDialog &d) {
            auto &a = static_cast<Tayrinti_siparis &>(d);
            baslik = a.windowTitle();
            satirlar = a.sepet.RecordCount();
            const TToplamPaneli &t = *a.Panel1->toplam;
            toplamlar = {t.aratoplaml->text(), t.indiriml->text(), t.nettutarl->text(), t.vergil->text(),
                         t.geneltoplaml->text()};
            dip = {a.Panel1->_sipdurun->text(), a.Panel1->_teslimcinsi->text(), a.Panel1->_sizin->toPlainText(),
                   a.Panel1->_bizim->toPlainText()};
            a.show();
            resimKaydet(&a, QStringLiteral("ayrinti_siparis"));
            return int(QDialog::Accepted);
        });
        QTableView *v = s.sayfa->cxGrid3->view();
        const int kolon = s.sayfa->cxGrid3->columnIndex(QStringLiteral("TARIH"));
        // The centre of the focused row's TARIH cell; a click and then a double-click there opens
        // the detail.
        const QPoint hucre = v->visualRect(v->model()->index(v->currentIndex().row(), kolon)).center();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, hucre);
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, hucre);
        QCOMPARE(baslik, QStringLiteral("Sipariş Ayrıntısı"));
        QCOMPARE(satirlar, 2);
        // Two lines: 500,00 subtotal, no discount, 500,00 net, 100,00 tax and a 600,00 = 500 + 100
        // grand total.
        QCOMPARE(toplamlar, (QStringList{"500,00", "0,00", "500,00", "100,00", "600,00"}));
        QCOMPARE(dip, (QStringList{"Onaylandı", "Kargo ile Gönderim", "Öğleden önce\nlütfen",
                                   "Yarın sevk edilecek.\n----------------------\nSatıcı Notu:\nSabah teslim"}));
        resimKaydet(&s.w, QStringLiteral("onceki_siparisler"));
    }

    // A detail that cannot be loaded is not opened half-filled: one connection message, the list
    // as it was.
    void ayrintiBaglanamaz()
    {
        GecmisOrtami o;
        o.musteriGirer();
        o.siparis({{QStringLiteral("A"), 1}});
        Sekme s(o);
        QVERIFY(s.goster());
        // The only row is focused before connections are refused, so the failure comes from
        // loading the detail and not from the list.
        QVERIFY(s.sayfa->cxGrid3->setFocusedRow(0));
        o.sunucu.baglantilariReddet(true);
        s.sayfa->S1->trigger();
        // Exactly one connection message, however many connections the detail would need.
        QCOMPARE(o.kayit.messageTexts(), QStringList{BaglantiKurulamiyorMetni()});
        // Exactly one entry is recorded as shown for this attempt.
        QCOMPARE(o.kayit.shown().size(), 1);
        // The list keeps its single row after the failure.
        QCOMPARE(satirSayisi(s.sayfa->cxGrid3), 1);
    }

    // A list that cannot be loaded keeps what it showed and says so once.
    void listeBaglanamaz()
    {
        GecmisOrtami o;
        o.musteriGirer();
        o.siparis({{QStringLiteral("A"), 1}});
        Sekme s(o);
        QVERIFY(s.goster());
        o.sunucu.baglantilariReddet(true);
        QSignalSpy yuklendi(s.sayfa, &TOncekiSiparislerSayfasi::yuklendi);
        // A reload after a successful first load; the failing load must still emit yuklendi so the
        // wait below ends.
        s.sayfa->Yukle();
        QVERIFY(yuklendi.wait(15000));
        // In this failing reload the signal's first argument is expected to be true.
        QCOMPARE(yuklendi.first().first().toBool(), true);
        QCOMPARE(o.kayit.messageTexts(), QStringList{BaglantiKurulamiyorMetni()});
        // The row from the earlier load stays, and the grid is left enabled.
        QCOMPARE(satirSayisi(s.sayfa->cxGrid3), 1);
        QVERIFY(s.sayfa->cxGrid3->isEnabled());
    }

    // Orders of A 1 + B 2 and of B 5 give three lines for all stocks and two for stock B. The
    // customer type alone decides whether DURUM and ELDEKI are visible and offered in the column
    // chooser.
    void siparisHareketleri_data()
    {
        QTest::addColumn<int>("musteriTipi");
        QTest::addColumn<bool>("tekStok");
        QTest::addColumn<int>("satirlar");
        QTest::addColumn<bool>("durum");  // "Durum" visible and offered
        QTest::addColumn<bool>("eldeki"); // "Eldeki" visible and offered
        QTest::newRow("all stocks") << 0 << false << 3 << true << false;
        QTest::newRow("one stock") << 0 << true << 2 << true << false;
        QTest::newRow("type 1 sees stock on hand") << 1 << false << 3 << true << true;
        QTest::newRow("type 3 has no state") << 3 << false << 3 << false << false;
    }
    void siparisHareketleri()
    {
        QFETCH(int, musteriTipi);
        QFETCH(bool, tekStok);
        QFETCH(int, satirlar);
        QFETCH(bool, durum);
        QFETCH(bool, eldeki);
        GecmisOrtami o;
        o.musteriGirer(musteriTipi);
        o.siparis({{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}});
        o.siparis({{QStringLiteral("B"), 5}});
        int gelen = -1;
        QString baslik;
        QList<bool> kolonlar;
        o.kayit.onNextDialog([&](QDialog &d) {
            auto &t = static_cast<Ttumsiparisler &>(d);
            baslik = t.windowTitle();
            gelen = t.bakiyesepet.RecordCount();
            const QList<grid::Column> cols = t.cxGrid1->columns();
            // Columns are looked up by field name, so the check does not depend on column order.
            const grid::Column &dc = cols[t.cxGrid1->columnIndex(QStringLiteral("DURUM"))];
            const grid::Column &ec = cols[t.cxGrid1->columnIndex(QStringLiteral("ELDEKI"))];
            kolonlar = {dc.visible, dc.chooser, ec.visible, ec.chooser};
            t.show();
            resimKaydet(&t, QStringLiteral("tumsiparisler"));
            return int(QDialog::Accepted);
        });
        // One stock opens directly by its stock number; all stocks open through the tab's T1
        // action once the list has loaded.
        if (tekStok) {
            gecmis::SiparisHareketleriGoster(o.baglam(), o.stokNo(QStringLiteral("B")));
        } else {
            // "Tüm Siparişler" from the previous orders.
            Sekme s(o);
            QVERIFY(s.goster());
            s.sayfa->T1->trigger();
        }
        QCOMPARE(baslik, QStringLiteral("Sipariş Hareketleri"));
        QCOMPARE(gelen, satirlar);
        // For each column, the visible flag and the chooser flag must agree with each other and
        // with the row.
        QCOMPARE(kolonlar, (QList<bool>{durum, durum, eldeki, eldeki}));
    }

    // The order lines open their connection once, without retries; a refused one opens nothing.
    void hareketlerBaglanamaz()
    {
        GecmisOrtami o;
        o.musteriGirer();
        o.sunucu.baglantilariReddet(true);
        // Stock number 0 with connections refused: one connection message and one shown entry,
        // with no retry.
        gecmis::SiparisHareketleriGoster(o.baglam(), 0);
        QCOMPARE(o.kayit.messageTexts(), QStringList{BaglantiKurulamiyorMetni()});
        QCOMPARE(o.kayit.shown().size(), 1);
    }
};

QTEST_MAIN(TestOncekiSiparisler)
#include "tst_oncekisiparisler.moc"
