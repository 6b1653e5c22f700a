// The sales reports against the in-process server: the orders of a day grouped by
// representative, collapsed, with group and grid footers; the stock sold with its sums; each
// "Göster" fetching only the visible tab's report.

#include "satisortami.h"

#include "platform/grid/datagrid.h"
#include "sales/traporform.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>

class TestRaporForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void raporlar()
    {
        SatisOrtami o(2); // the manager sees every representative's customers
        const int yildiz = o.cari(QStringLiteral("120.001"), QStringLiteral("YILDIZ OTO"));
        const int kara = o.cari(QStringLiteral("120.002"), QStringLiteral("KARA OTO"), o.digerSatici);
        o.siparis(yildiz, 2);
        o.siparis(yildiz, 3, QStringLiteral("A"), 2);
        o.siparis(kara, 7);
        // An invoice of today: 2 × A at 100 and 1 × B at 50, VAT 20 %.
        const int fatura = o.sunucu.veri().hareket(yildiz, QDate::currentDate(), QStringLiteral("Satış Faturası"), 300, 0);
        for (const auto &[kod, miktar, fiyat] : {std::tuple{"A", 2.0, 100.0}, std::tuple{"B", 1.0, 50.0}})
            o.sql(QStringLiteral("INSERT INTO fatura_satirlari (idno, stokno, miktar, fiyat, kdv) VALUES (?, ?, ?, ?, 20)"),
                  {fatura, o.stokNo(QString::fromLatin1(kod)), miktar, fiyat});

        Traporform f;
        f.bag = o.bagc.Clone();
        f.sbilgi = &o.bilgi;
        f.resize(1300, 700);
        f.show();
        QCOMPARE(f.PageControl1->currentWidget(), f.tabsiparis);
        f.Button1->click();
        QCOMPARE(f.siparis.RecordCount(), 3);
        grid::DataGrid *g = f.cxGrid1;
        QCOMPARE(g->groupCount(), 2);
        QVERIFY(!g->isGroupExpanded(0));
        QVERIFY(!g->isGroupExpanded(1));
        // Ahmet's two orders (120 + 240) and Ayşe's one (120).
        QCOMPARE(g->groupFooterText(0, QStringLiteral("TUTAR")), QStringLiteral("360,00"));
        QCOMPARE(g->groupFooterText(0, QStringLiteral("TARIH")), QStringLiteral("2"));
        QCOMPARE(g->groupFooterText(1, QStringLiteral("TUTAR")), QStringLiteral("120,00"));
        QCOMPARE(g->footerText(QStringLiteral("TUTAR")), QStringLiteral("480,00"));
        QCOMPARE(g->footerText(QStringLiteral("TARIH")), QStringLiteral("3"));
        QVERIFY(!g->isColumnVisible(QStringLiteral("SATICIADI")));
        g->setGroupExpanded(0, true);
        resimKaydet(&f, QStringLiteral("raporform_siparis"));

        // The stock tab: only its report is fetched.
        f.PageControl1->setCurrentWidget(f.tabstok);
        f.Button1->click();
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("RaporAlinanSiparisler")), 1);
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("RaporEnCokSatilanStoklar")), 1);
        QCOMPARE(f.stok.RecordCount(), 2);
        QCOMPARE(f.cxGrid2->footerText(QStringLiteral("MIKTAR")), QStringLiteral("3,00"));
        QCOMPARE(f.cxGrid2->footerText(QStringLiteral("NETTUTAR")), QStringLiteral("250,00"));
        QCOMPARE(f.cxGrid2->footerText(QStringLiteral("TUTAR")), QStringLiteral("300,00"));
        resimKaydet(&f, QStringLiteral("raporform_stok"));

        // A day without orders leaves the grid empty.
        f.PageControl1->setCurrentWidget(f.tabsiparis);
        f.tarih1->setDate(QDate(2020, 1, 1));
        f.tarih2->setDate(QDate(2020, 1, 1));
        f.Button1->click();
        QCOMPARE(f.siparis.RecordCount(), 0);
        QCOMPARE(f.stok.RecordCount(), 2);
    }

    // A server that cannot be reached: nothing is said and the grid keeps its rows.
    void baglanamaz()
    {
        SatisOrtami o;
        Traporform f;
        f.bag = o.bagc.Clone();
        f.sbilgi = &o.bilgi;
        o.sunucu.baglantilariReddet(true);
        f.Button1->click();
        QVERIFY(o.kayit.shown().isEmpty());
        QVERIFY(!f.siparis.Active());
    }
};

QTEST_MAIN(TestRaporForm)
#include "tst_raporform.moc"
