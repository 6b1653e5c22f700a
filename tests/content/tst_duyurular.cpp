/*
 * Tests the announcements page TDuyurularSayfasi against the fake content environment
 * IcerikOrtami. The Sayfa fixture puts the page in a parent window with a busy indicator and
 * records every command that the page passes to its komutCalistir callback. The tests cover three
 * things: how KomutTuru classifies an entry's search text; how rows, pictures and sizes fill the
 * grid; and that double-click or Enter sends the stored command, a reload refills rather than
 * appends, and a refused connection keeps the rows and shows one message.
 */
#include "content/icerikkomutu.h"
#include "content/tduyurularsayfasi.h"
#include "icerikortami.h"

#include "platform/services/recorder.h"
#include "platform/widgets/busyindicator.h"
#include "support/resimkaydet.h"

#include <QTableWidget>

class TestDuyurular : public QObject {
    Q_OBJECT

    struct Sayfa {
        explicit Sayfa(IcerikOrtami &o)
        {
            gif = new widgets::BusyIndicator(&pencere);
            TDuyurularBaglam b{o.bagc};
            b.gifduyuru = gif;
            // The lambda captures this, so a Sayfa must stay where it was built; the QWidget
            // member already prevents copies.
            b.komutCalistir = [this](const QString &k) { komutlar << k; };
            sayfa = new TDuyurularSayfasi(b, &pencere);
            sayfa->resize(640, 820);
        }
        void yukle()
        {
            // The grid is disabled as soon as loading starts and enabled again when it ends; by
            // then the busy indicator must have stopped.
            sayfa->sTabSheetduyuruShow();
            QVERIFY(!sayfa->cxGridduyuru->isEnabled());
            QTRY_VERIFY(sayfa->cxGridduyuru->isEnabled());
            QVERIFY(!gif->isSpinning());
        }
        // Assumes the cell has an item; a missing one would crash rather than fail.
        QString metin(int r, int k) const { return sayfa->cxGridduyuru->item(r, k)->text(); }
        bool resimli(int r) const
        {
            return !sayfa->cxGridduyuru->item(r, TDuyurularSayfasi::Duyuru)->data(Qt::DecorationRole).isNull();
        }
        void cift(int r)
        {
            sayfa->cxGridduyuru->setCurrentCell(r, TDuyurularSayfasi::Duyuru);
            sayfa->cxGridduyuruBandedDuyuruDblClick();
        }

        QWidget pencere;
        widgets::BusyIndicator *gif = nullptr;
        TDuyurularSayfasi *sayfa = nullptr;
        QStringList komutlar;
    };

private Q_SLOTS:
    void komutTuru_data()
    {
        QTest::addColumn<QString>("arama");
        QTest::addColumn<int>("tur");
        QTest::newRow("campaign") << QStringLiteral("#KAMPANYA#") << int(IcerikKomutu::Kampanya);
        // Only the exact upper-case form with the dotted İ is a command; anything else that is not
        // blank counts as a search.
        QTest::newRow("new") << QStringLiteral("#YENİ#") << int(IcerikKomutu::Yeni);
        QTest::newRow("new without the dot is a search") << QStringLiteral("#YENI#") << int(IcerikKomutu::Arama);
        QTest::newRow("lower case is a search") << QStringLiteral("#kampanya#") << int(IcerikKomutu::Arama);
        QTest::newRow("blanks around are a search") << QStringLiteral(" #KAMPANYA# ") << int(IcerikKomutu::Arama);
        QTest::newRow("part number") << QStringLiteral("FB-10441") << int(IcerikKomutu::Arama);
        QTest::newRow("empty") << QString() << int(IcerikKomutu::Yok);
        QTest::newRow("blanks only") << QStringLiteral("  \t ") << int(IcerikKomutu::Yok);
    }
    void komutTuru()
    {
        QFETCH(QString, arama);
        QFETCH(int, tur);
        QCOMPARE(int(KomutTuru(arama)), tur);
    }

    void liste()
    {
        services::Recorder kayit;
        IcerikOrtami o;
        // Rows are added out of order; the grid lists them by sira, so "Kampanya" (sira 1) comes
        // first.
        o.ekle("duyurular", 2, QStringLiteral("Yeni ürünler"), QStringLiteral("#YENİ#"),
               IcerikOrtami::resim(QSize(600, 400), "PNG", Qt::darkGreen));
        o.ekle("duyurular", 1, QStringLiteral("Kampanya"), QStringLiteral("#KAMPANYA#"),
               IcerikOrtami::resim(QSize(600, 400), "JPEG", Qt::darkRed));
        o.ekle("duyurular", 3, QStringLiteral("Balata"), QStringLiteral(" FB-10441 "), {});
        // Bytes that are not a valid image leave the row without a picture.
        o.ekle("duyurular", 4, QStringLiteral("Tatil"), QStringLiteral("   "), QByteArray("bozuk"));
        Sayfa s(o);
        s.yukle();

        QTableWidget *g = s.sayfa->cxGridduyuru;
        QCOMPARE(g->rowCount(), 4);
        QCOMPARE(s.metin(0, TDuyurularSayfasi::Baslik), QStringLiteral("Kampanya"));
        QCOMPARE(s.metin(1, TDuyurularSayfasi::Arama), QStringLiteral("#YENİ#"));
        QVERIFY(s.resimli(0));
        QVERIFY(s.resimli(1));
        QVERIFY(!s.resimli(2)); // no picture, still its command
        QVERIFY(!s.resimli(3)); // a picture that does not decode
        // The row is five pixels taller and the column five pixels wider than the 600x400 picture.
        QCOMPARE(g->rowHeight(0), 405);
        QCOMPARE(g->columnWidth(TDuyurularSayfasi::Duyuru), 605);
        QVERIFY(g->isColumnHidden(TDuyurularSayfasi::Baslik) && g->isColumnHidden(TDuyurularSayfasi::Arama));
        QCOMPARE(g->item(0, TDuyurularSayfasi::Duyuru)->data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Kampanya"));

        // Row 3's command is only blanks, so it fires nothing, while row 2's command is passed on
        // untrimmed.
        for (int r : {0, 1, 2, 3})
            s.cift(r);
        // The command as stored; a blank one does nothing.
        QCOMPARE(s.komutlar, QStringList({"#KAMPANYA#", "#YENİ#", " FB-10441 "}));

        // Enter on a row does what a double-click does.
        g->setFocus();
        g->setCurrentCell(1, 0);
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(s.komutlar.last(), QStringLiteral("#YENİ#"));

        // Shown again: emptied and refilled, not appended.
        o.sunucu.veri().sql(QStringLiteral("DELETE FROM duyurular WHERE sira > 1"));
        s.yukle();
        QCOMPARE(g->rowCount(), 1);
        // No message appears during any of these loads.
        QVERIFY(kayit.shown().isEmpty());

        s.pencere.resize(640, 820);
        s.sayfa->resize(640, 820);
        o.ekle("duyurular", 2, QStringLiteral("Yeni ürünler"), QStringLiteral("#YENİ#"),
               IcerikOrtami::resim(QSize(600, 400), "PNG", Qt::darkGreen));
        s.yukle();
        s.pencere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.pencere));
        // Saves a picture of the exposed window under the name "duyurular".
        resimKaydet(&s.pencere, QStringLiteral("duyurular"));
    }

    void baglanamaz()
    {
        services::Recorder kayit;
        IcerikOrtami o;
        o.ekle("duyurular", 1, QStringLiteral("Kampanya"), QStringLiteral("#KAMPANYA#"), {});
        Sayfa s(o);
        s.yukle();
        // Refuses every later connection, so the reload fails after the first load succeeded.
        o.sunucu.baglantilariReddet(true);
        s.yukle();
        QCOMPARE(s.sayfa->cxGridduyuru->rowCount(), 1); // the rows stay
        QCOMPARE(kayit.shown().size(), 1);
        QCOMPARE(kayit.shown().first().text, QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
    }
};

QTEST_MAIN(TestDuyurular)
#include "tst_duyurular.moc"
