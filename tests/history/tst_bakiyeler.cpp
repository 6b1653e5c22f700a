// The order balances against the in-process server: the tab that makes and frees the form, the
// columns and menu by user kind, the footer following the focus, and the three changes with what
// the server did and what the user is told.

#include "gecmisortami.h"

#include "history/tbakiyedegistir.h"
#include "history/tbakiyelersekmesi.h"
#include "history/tbakiyesiparisler.h"
#include "history/tfiyatdegistir.h"
#include "history/tsiparisdippaneli.h"

#include "platform/grid/datagrid.h"
#include "session/ttoplampaneli.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Open lines afterwards: A 3 (5 ordered, 2 delivered) and B 3 in the first order, and C 4 in the
// second. That gives three records and 10 units for the totals.
struct Bakiyeler {
    // Two orders: A 2 of 5 delivered, B open; then C open on the second.
    explicit Bakiyeler(int musteriTipi = 0)
    {
        o.musteriGirer(musteriTipi);
        ilk = o.siparis({{QStringLiteral("A"), 5}, {QStringLiteral("B"), 3}});
        ikinci = o.siparis({{QStringLiteral("C"), 4}});
        // Matching on stokno alone changes A's line wherever it appears; only the first order has
        // A.
        o.sql(QStringLiteral("UPDATE siparis_satirlari SET teslimedilen = 2, kalan = 3 WHERE stokno = ?"),
              {o.stokNo(QStringLiteral("A"))});
        o.sql(QStringLiteral("UPDATE siparisler SET durum = 5 WHERE idno = ?"), {ilk});
    }
    // The modal form as "Sipariş Bakiyeleriniz" makes it, loaded.
    Tbakiyesiparisler &form(Tbakiyesiparisler::Yer yer = Tbakiyesiparisler::Yer::Pencere)
    {
        // Each call replaces and destroys the previous form, so a returned reference lasts only
        // until the next call.
        f = std::make_unique<Tbakiyesiparisler>();
        // The connection and login are set before the role layout and the load, both of which use
        // them.
        f->bagim = &o.bagc;
        f->bilgi = o.sbilgi;
        f->RolDuzeniUygula(o.sbilgi.MusteriTipi, yer);
        f->resize(1300, 700);
        f->show();
        // qFatal ends the whole test run, not just the current test.
        if (!f->BakiyeAlalim())
            qFatal("no balances");
        return *f;
    }
    // Focuses the line of this stock code; false when it is not listed.
    bool odakla(const QString &kod)
    {
        // Locate moves the dataset's cursor to the BARKOD match, and RecNo then gives the row for
        // the grid. The result is false if either step fails.
        data::ClientDataSet &ds = f->bakiyesepet;
        if (!ds.Locate(QStringLiteral("BARKOD"), kod))
            return false;
        return f->cxGrid2->setFocusedRow(ds.RecNo());
    }
    double kalan(const QString &kod)
    {
        // Reads the open quantity straight from the server's table, without going through the
        // form.
        return o.sql(QStringLiteral("SELECT kalan FROM siparis_satirlari WHERE stokno = ?"), {o.stokNo(kod)}).toDouble();
    }
    GecmisOrtami o;
    int ilk = 0, ikinci = 0;
    std::unique_ptr<Tbakiyesiparisler> f;
};

bool gorunur(grid::DataGrid *g, const char *alan)
{
    return g->isColumnVisible(QLatin1String(alan));
}

bool secilebilir(grid::DataGrid *g, const char *alan)
{
    // Returns the named column's chooser flag, which the roller data calls "offered".
    return g->columns()[g->columnIndex(QLatin1String(alan))].chooser;
}

} // namespace

class TestBakiyeler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The tab makes the form on every showing and frees it when hidden.
    void sekme()
    {
        Bakiyeler b;
        QWidget pencere;
        auto *l = new QVBoxLayout(&pencere);
        auto *sekme = new TBakiyelerSekmesi(b.o.baglam(), &pencere);
        l->addWidget(sekme);
        pencere.resize(1300, 700);
        pencere.show();
        // The tab builds its form only after it is shown, so the test polls for it.
        QTRY_VERIFY(sekme->benimbakiyesiparisler());
        Tbakiyesiparisler *f = sekme->benimbakiyesiparisler();
        QCOMPARE(f->bakiyesepet.RecordCount(), 3);
        QVERIFY(f->Panel1->Button1->isHidden()); // no "Kapat" inside the tab
        // Totals over all open lines: 3 + 3 + 4 at 100.
        QCOMPARE(f->Panel1->toplam->aratoplaml->text(), QStringLiteral("1.000,00"));
        QCOMPARE(f->Panel1->toplam->geneltoplaml->text(), QStringLiteral("1.200,00"));
        resimKaydet(&pencere, QStringLiteral("bakiyeler"));
        // The QPointer turns null once the form is deleted. Freeing after hide happens later,
        // hence the QTRY.
        QPointer<Tbakiyesiparisler> eski(f);
        sekme->hide();
        QTRY_VERIFY(!eski);
        QVERIFY(!sekme->benimbakiyesiparisler());
        // A second showing builds a new form and makes exactly one more BakiyelerVer2 call.
        const int yuklemeler = b.o.sunucu.cagriSayisi(QStringLiteral("BakiyelerVer2"));
        sekme->show();
        QTRY_VERIFY(sekme->benimbakiyesiparisler());
        QCOMPARE(b.o.sunucu.cagriSayisi(QStringLiteral("BakiyelerVer2")), yuklemeler + 1);
    }

    void roller_data()
    {
        QTest::addColumn<int>("musteriTipi");
        QTest::addColumn<bool>("sekmede");
        // Entries follow the order of the comparison list below. Only RolDuzeniUygula runs, with
        // no data loaded.
        QTest::addColumn<QList<bool>>("beklenen"); // F1, ILKFIYAT, ELDEKI, ALINANSIPARIS, DURUM, DURUM offered
        QTest::newRow("customer") << 0 << false << QList<bool>{false, false, false, false, true, true};
        QTest::newRow("representative, window") << 1 << false << QList<bool>{false, false, true, false, true, true};
        QTest::newRow("representative, tab") << 1 << true << QList<bool>{false, false, true, true, true, true};
        QTest::newRow("manager") << 2 << false << QList<bool>{true, true, true, false, true, true};
        // Kind 3 hides the F1 action and all four columns, and DURUM is not offered either.
        QTest::newRow("type 3") << 3 << true << QList<bool>{false, false, false, false, false, false};
    }
    void roller()
    {
        QFETCH(int, musteriTipi);
        QFETCH(bool, sekmede);
        QFETCH(QList<bool>, beklenen);
        Tbakiyesiparisler f;
        f.RolDuzeniUygula(musteriTipi, sekmede ? Tbakiyesiparisler::Yer::Sekme : Tbakiyesiparisler::Yer::Pencere);
        grid::DataGrid *g = f.cxGrid2;
        QCOMPARE((QList<bool>{f.F1->isVisible(), gorunur(g, "ILKFIYAT"), gorunur(g, "ELDEKI"),
                              gorunur(g, "ALINANSIPARIS"), gorunur(g, "DURUM"), secilebilir(g, "DURUM")}),
                 beklenen);
    }

    // One call per focus change, and the footer shows the focused line's order.
    void dipOdagiIzler()
    {
        Bakiyeler b;
        b.o.sql(QStringLiteral("UPDATE siparisler SET bizimmesaj = ? WHERE idno = ?"),
                {QStringLiteral("Kısmen hazır"), b.ilk});
        Tbakiyesiparisler &f = b.form();
        // The list lands on its first line and shows that line's order.
        QSignalSpy yazildi(&f, &Tbakiyesiparisler::dipYazildi);
        QVERIFY(yazildi.wait(10000));
        QCOMPARE(b.o.sunucu.cagriSayisi(QStringLiteral("SiparisAytintisiDip")), 1);
        // A belongs to the first order, which carries the note "Kısmen hazır"; C belongs to the
        // second, which has none.
        for (const auto &[kod, durum, not_] : {std::tuple{"A", "Parçalı Hazırlandı", "Kısmen hazır"}, std::tuple{"C", "Alındı", ""}}) {
            const int once = b.o.sunucu.cagriSayisi(QStringLiteral("SiparisAytintisiDip"));
            // Clearing before each focus change makes the wait see only that change's write.
            yazildi.clear();
            QVERIFY(b.odakla(QString::fromLatin1(kod)));
            QVERIFY(yazildi.wait(10000));
            QCOMPARE(b.o.sunucu.cagriSayisi(QStringLiteral("SiparisAytintisiDip")), once + 1);
            QCOMPARE(f.Panel1->_sipdurun->text(), QString::fromUtf8(durum));
            QCOMPARE(f.Panel1->_bizim->toPlainText(), QString::fromUtf8(not_));
        }
    }

    void degisiklikler_data()
    {
        QTest::addColumn<QString>("islem");
        // Example: delete leaves 0 open; a change to 7 leaves 7; a price change keeps the 3.
        QTest::addColumn<double>("kalan");     // A's open quantity afterwards
        QTest::addColumn<QString>("mesaj");    // the last box shown
        QTest::newRow("delete") << QStringLiteral("B1") << 0.0 << QStringLiteral("Sipariş Bakiyesini Silmek İstiyor musunuz ?");
        QTest::newRow("change") << QStringLiteral("B2") << 7.0 << QStringLiteral("Bakiye Değiştirildi !");
        QTest::newRow("price") << QStringLiteral("F1") << 3.0 << QStringLiteral("Fiyat Değiştirildi !");
    }
    void degisiklikler()
    {
        QFETCH(QString, islem);
        QFETCH(double, kalan);
        QFETCH(QString, mesaj);
        // Kind 2 is the one whose F1 action is visible in the roller data.
        Bakiyeler b(2);
        Tbakiyesiparisler &f = b.form();
        QVERIFY(b.odakla(QStringLiteral("A")));
        if (islem == QLatin1String("B1")) {
            // Yes answers the confirmation. For the delete, that question is the last box shown,
            // since no success box follows.
            b.o.kayit.answerNext(QMessageBox::Yes);
            f.B1->trigger();
            QCOMPARE(f.bakiyesepet.RecordCount(), 2); // reloaded without the line
        } else if (islem == QLatin1String("B2")) {
            b.o.kayit.answerNext(QMessageBox::Yes);
            QStringList gosterilen;
            b.o.kayit.onNextDialog([&](QDialog &d) {
                auto &bd = static_cast<Tbakiyedegistir &>(d);
                // The change dialog must show A, ordered 5, delivered 2, old balance 3, and a
                // starting quantity of 1.
                gosterilen = {bd.barkod->text(), bd.alinansiparis->text(), bd.teslimedilen->text(),
                              bd.eskibakiye->text(), QString::number(bd.adet->value())};
                bd.adet->setValue(7);
                return int(QDialog::Accepted);
            });
            f.B2->trigger();
            QCOMPARE(gosterilen, (QStringList{"A", "5", "2", "3", "1"}));
            // The new ordered quantity is delivered plus the new open quantity: 2 + 7 = 9.
            QCOMPARE(b.o.sql(QStringLiteral("SELECT miktar FROM siparis_satirlari WHERE stokno = ?"),
                             {b.o.stokNo(QStringLiteral("A"))})
                         .toDouble(),
                     9.0); // delivered 2 + open 7
        } else {
            b.o.kayit.onNextDialog([&](QDialog &d) {
                auto &fd = static_cast<Tfiyatdegistir &>(d);
                fd._fiyat->setValue(80);
                fd._iskonto->setValue(10);
                return int(QDialog::Accepted);
            });
            f.F1->trigger();
            // SQLite joins the two values as text. Removing ".0" lets stored reals such as 80.0
            // and 10.0 compare as "80/10".
            QCOMPARE(b.o.sql(QStringLiteral("SELECT fiyat || '/' || isk1 FROM siparis_satirlari WHERE stokno = ?"),
                             {b.o.stokNo(QStringLiteral("A"))})
                         .toString()
                         .remove(QStringLiteral(".0")),
                     QStringLiteral("80/10"));
            QCOMPARE(b.o.kayit.messages().last().title, QStringLiteral("Bilgi"));
        }
        QCOMPARE(b.kalan(QStringLiteral("A")), kalan);
        QCOMPARE(b.o.kayit.messageTexts().last(), mesaj);
    }

    // A change the server does not apply is reported, and the list shows the server's state.
    void reddedilen_data()
    {
        QTest::addColumn<QString>("islem");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("delete") << QStringLiteral("B1") << QStringLiteral("Bakiye Silinemedi !");
        QTest::newRow("change") << QStringLiteral("B2") << QStringLiteral("Bakiye Değiştirilemedi !");
        QTest::newRow("price") << QStringLiteral("F1") << QStringLiteral("Fiyat Değiştirilemedi !");
    }
    void reddedilen()
    {
        QFETCH(QString, islem);
        QFETCH(QString, mesaj);
        Bakiyeler b(2);
        Tbakiyesiparisler &f = b.form();
        QVERIFY(b.odakla(QStringLiteral("A")));
        // Meanwhile the order was completed.
        b.o.sql(QStringLiteral("UPDATE siparisler SET durum = 8 WHERE idno = ?"), {b.ilk});
        // Answers are queued: a Yes for the confirmation of B1 and B2, and an accepted result for
        // the B2 and F1 dialogs, left unedited.
        if (islem != QLatin1String("F1"))
            b.o.kayit.answerNext(QMessageBox::Yes);
        if (islem == QLatin1String("B2"))
            b.o.kayit.answerNext(QDialog::Accepted);
        if (islem == QLatin1String("F1"))
            b.o.kayit.answerNext(QDialog::Accepted);
        QAction *a = islem == QLatin1String("B1") ? f.B1 : islem == QLatin1String("B2") ? f.B2 : f.F1;
        a->trigger();
        QCOMPARE(b.o.kayit.messageTexts().last(), mesaj);
        // After the refusal the list reloads and shows only C of the second order, while A stays
        // at 3 open on the server.
        QCOMPARE(f.bakiyesepet.RecordCount(), 1); // reloaded: only the second order is open
        QCOMPARE(b.kalan(QStringLiteral("A")), 3.0);
    }

    // "Sipariş Bakiyeleriniz" with a refused connection opens nothing and says so once.
    void baglanamaz()
    {
        Bakiyeler b;
        b.o.sunucu.baglantilariReddet(true);
        // With connections refused, the only box recorded is the connection text, and no form is
        // shown.
        gecmis::BakiyeSiparisleriGoster(b.o.baglam());
        QCOMPARE(b.o.kayit.messageTexts(), QStringList{BaglantiKurulamiyorMetni()});
        QCOMPARE(b.o.kayit.shown().size(), 1);
    }
};

QTEST_MAIN(TestBakiyeler)
#include "tst_bakiyeler.moc"
