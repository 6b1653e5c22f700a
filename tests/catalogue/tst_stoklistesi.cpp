// The stock-list tab against the in-process server: search, failures, clearing, the width
// layout, the price-information cell, roles and the way from a row into the cart.

#include "katalogortami.h"

#include "catalogue/aramakutusu.h"
#include "catalogue/stokkolonlari.h"
#include "catalogue/tstokayarinti.h"
#include "catalogue/tstoklistesisayfasi.h"

#include "platform/datasnap/packet.h"
#include "platform/grid/datagrid.h"
#include "platform/net/server.h"
#include "platform/grid/gridmodel.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/theme.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <mutex>

namespace {

const QString kBaglantiMesaji = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");

// The parts of the main window the page uses, around the page.
struct Pencere : StokListesiPenceresi {
    using StokListesiPenceresi::StokListesiPenceresi;

    // Types the text into the box and presses Enter; waits for the end when a search starts.
    bool ara_(const QString &text)
    {
        // The spy exists before Enter is pressed, so an aramaBitti emitted at any point after the
        // key click is still counted.
        QSignalSpy bitti(sayfa, &TStokListesiSayfasi::aramaBitti);
        araedit->setText(text);
        QTest::keyClick(araedit, Qt::Key_Return);
        // When Enter starts no search, for example because the text is rejected, this returns
        // false at once instead of waiting, so false means "no search" rather than a timeout.
        if (!sayfa->aramaSuruyor())
            return false;
        // Waits up to 15 seconds for the search to end and returns false on a timeout.
        return bitti.wait(15000);
    }

    // Counts the rows of the grid's model, not the dataset's RecordCount.
    int satirSayisi() const { return sayfa->cxGrid1->model()->rowCount(); }

    // The default member initializer runs after the base constructor, so it reads sayfa as the
    // base left it; later changes to sayfa do not update it.
    QMenu *popstok = sayfa->popstok;
};

// Types text key by key, Turkish letters included (QTest only types ASCII).
void yaz(QWidget *w, const QString &text)
{
    // Each character is sent as its own press and release pair, with Qt::Key_unknown and the
    // character as the event text, so the widget gets the text and no key code.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // sendEvent delivers at once, so the box already holds the converted text when yaz
        // returns.
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// Looks up a menu action by its objectName; it returns null when none matches, and the callers
// trigger the result without checking.
QAction *eylem(QMenu *m, const char *ad)
{
    return m->findChild<QAction *>(QString::fromLatin1(ad));
}

} // namespace

class TestStokListesi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The Turkish locale makes numbers use dot thousands and comma decimals, which the price
        // texts below expect, as in 1.500,00.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // The theme is applied once for the whole run, before any window is built.
        widgets::applyTheme(*qApp);
    }

    // Each row pairs the typed text with the text the box must end up holding: Turkish letters
    // become plain uppercase ASCII letters, and everything else is uppercased, so "ı" becomes "I"
    // and digits and '-' stay as typed.
    void harfKatlama_data()
    {
        QTest::addColumn<QString>("yazilan");
        QTest::addColumn<QString>("kutu");
        QTest::newRow("çekiş") << QStringLiteral("çekiş") << QStringLiteral("CEKIS");
        QTest::newRow("dotless i") << QStringLiteral("ı") << QStringLiteral("I");
        QTest::newRow("every Turkish letter") << QStringLiteral("ğüşöçĞÜŞİÖÇı") << QStringLiteral("GUSOCGUSIOCI");
        QTest::newRow("plain text and digits") << QStringLiteral("fren 12-b") << QStringLiteral("FREN 12-B");
    }
    void harfKatlama()
    {
        QFETCH(QString, yazilan);
        QLineEdit edit;
        int enter = 0;
        // The filter is given the edit as its parent, so the edit owns it; the lambda only counts
        // how often Enter reaches the callback.
        new katalog::TAramaKutusuFiltresi(&edit, [&] { ++enter; });
        yaz(&edit, yazilan);
        QTEST(edit.text(), "kutu");
        // Typing alone must not fire the Enter callback.
        QCOMPARE(enter, 0);
        // Key_Enter fires the callback exactly once and leaves the converted text as it was.
        QTest::keyClick(&edit, Qt::Key_Enter);
        QCOMPARE(enter, 1);
        QTEST(edit.text(), "kutu");

        // Pasted text follows the same rule.
        edit.clear();
        // The system clipboard is set so that Ctrl+V pastes the unconverted text into the box.
        QGuiApplication::clipboard()->setText(yazilan);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QTEST(edit.text(), "kutu");
        // After a paste, the cursor sits at the end of the converted text.
        QCOMPARE(edit.cursorPosition(), int(edit.text().size()));
    }

    void aramaListeyiDoldurur()
    {
        KatalogOrtami o;
        // Three of the four codes contain FREN, so the search is expected to find three rows.
        for (const char *kod : {"FREN-1", "FREN-2", "FREN-3", "YAG-1"})
            o.stok(QString::fromLatin1(kod));
        o.oturumAc();
        Pencere p(o);
        QVERIFY(p.ara_(QStringLiteral("FREN")));
        // The caption has the form "count=Stok Listesi", so three rows give "3=Stok Listesi".
        QCOMPARE(p.baslik, QStringLiteral("3=Stok Listesi"));
        QCOMPARE(p.satirSayisi(), 3);
        // When the search ends, the grid is bound to the page's stock dataset.
        QCOMPARE(p.sayfa->cxGrid1->dataSet(), &p.sayfa->stok());
        QVERIFY(p.araedit->isEnabled());
        QVERIFY(p.araedit->hasFocus());
        // After a search, the box is enabled and focused again with its text selected, so the next
        // typing replaces it.
        QCOMPARE(p.araedit->selectedText(), QStringLiteral("FREN"));
        QVERIFY(p.gif->isHidden());
        QVERIFY(o.kayit.messageTexts().isEmpty());
        // Floats carry the money format.
        QCOMPARE(p.sayfa->stok().FieldByName(QStringLiteral("NETFIYAT")).DisplayFormat(), QStringLiteral("#,###,##0.00"));
        // "Ara" searches again like Enter.
        QSignalSpy bitti(p.sayfa, &TStokListesiSayfasi::aramaBitti);
        // The Ara button repeats the search with the same text, which brings the server's
        // StokAraGetir call count to 2.
        p.ara->click();
        QVERIFY(bitti.wait(15000));
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("StokAraGetir")), 2);
    }

    void ikiHarfKurali_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<bool>("aranir");
        // Blanks do not count as letters: " A " and a text of blanks only are rejected with a
        // warning, and " AB " goes to the server.
        QTest::newRow("one letter between blanks") << QStringLiteral(" A ") << false;
        QTest::newRow("only blanks") << QStringLiteral("    ") << false;
        QTest::newRow("two letters between blanks") << QStringLiteral(" AB ") << true;
    }
    void ikiHarfKurali()
    {
        QFETCH(QString, metin);
        QFETCH(bool, aranir);
        KatalogOrtami o;
        o.oturumAc();
        Pencere p(o);
        // Because ara_ returns false when no search starts, the expected value also says whether a
        // search was started.
        QCOMPARE(p.ara_(metin), aranir);
        // The tab is opened once, whether or not the text was accepted.
        QCOMPARE(p.sekmeAcildi, 1);
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("StokAraGetir")), aranir ? 1 : 0);
        const QStringList uyari{QStringLiteral("Lütfen en az 2 harf giriniz !")};
        QCOMPARE(o.kayit.messageTexts(), aranir ? QStringList() : uyari);
        if (!aranir) {
            QCOMPARE(o.kayit.messages().first().title, QStringLiteral("Uyarı"));
            // A rejected text leaves the caption at its initial "(tasarım)", while an accepted
            // search with no matches sets "0=Stok Listesi".
            QCOMPARE(p.baslik, QStringLiteral("(tasarım)"));
        } else {
            QCOMPARE(p.baslik, QStringLiteral("0=Stok Listesi"));
        }
    }

    void basarisizArama_data()
    {
        QTest::addColumn<int>("ariza");
        // ariza selects the failure set up for the second search: 0 refuses connections, 1 makes
        // StokAraGetir raise a server error, and 2 drops the connection during the call.
        QTest::newRow("connection refused") << 0;
        QTest::newRow("server error") << 1;
        QTest::newRow("connection dropped") << 2;
    }
    void basarisizArama()
    {
        QFETCH(int, ariza);
        KatalogOrtami o;
        o.stok(QStringLiteral("FREN-1"));
        o.oturumAc();
        Pencere p(o);
        // The first search succeeds with one row, so the test can check that the failure then
        // empties the grid.
        QVERIFY(p.ara_(QStringLiteral("FREN")));
        QCOMPARE(p.satirSayisi(), 1);
        if (ariza == 0)
            o.sunucu.baglantilariReddet(true);
        else if (ariza == 1)
            o.sunucu.hataVer(QStringLiteral("StokAraGetir"), QStringLiteral("veritabanı kilitli"));
        else
            o.sunucu.kopar(QStringLiteral("StokAraGetir"));
        // ara_ still returns true here, because a search starts and ends; only its result is a
        // failure.
        QVERIFY(p.ara_(QStringLiteral("FREN")));
        // All three kinds of failure give the same single connection message, under the title
        // "Hata".
        QCOMPARE(o.kayit.messageTexts(), QStringList{kBaglantiMesaji});
        QCOMPARE(o.kayit.messages().first().title, QStringLiteral("Hata"));
        // On failure, the caption loses its count prefix, the rows are cleared and the box is
        // enabled again.
        QCOMPARE(p.baslik, QStringLiteral("Stok Listesi"));
        QCOMPARE(p.satirSayisi(), 0);
        QVERIFY(p.araedit->isEnabled());
    }

    void ilkAramaBasarisiz()
    {
        // With no earlier success, the failed first search leaves the stock dataset never opened,
        // so Active() stays false.
        KatalogOrtami o;
        o.oturumAc();
        o.sunucu.baglantilariReddet(true);
        Pencere p(o);
        QVERIFY(p.ara_(QStringLiteral("FREN")));
        QCOMPARE(o.kayit.messageTexts(), QStringList{kBaglantiMesaji});
        QCOMPARE(p.baslik, QStringLiteral("Stok Listesi"));
        QVERIFY(!p.sayfa->stok().Active());
    }

    // A server whose search answers with or without IND1 and keeps the text it was sent.
    void ind1OlmayanSonuc_data()
    {
        QTest::addColumn<bool>("ind1");
        QTest::newRow("with IND1") << true;
        QTest::newRow("without IND1 is a failure") << false;
    }
    // A server built in the test answers StokAraGetir, and the client connection is pointed at it
    // through the Port parameter, in place of the fixture's server.
    void ind1OlmayanSonuc()
    {
        QFETCH(bool, ind1);
        using namespace dsnap::dbx;
        // The handler runs on the server's side of the call, so gelenMetin is read and written
        // only under this mutex.
        std::mutex kilit;
        QString gelenMetin;
        net::MethodRegistry reg;
        reg.add("TServerMethods1.StokAraGetir", {net::in("kod", WideString), net::in("bilgi", JsonValue)},
                net::returns(Variant), [&](net::CallContext &c) {
                    {
                        std::lock_guard lock(kilit);
                        // Parameter 0 is "kod", the search text exactly as the client sent it.
                        gelenMetin = QString::fromStdU16String(c.text(0));
                    }
                    dsnap::Table t;
                    // The table has a stock number and a barcode, plus IND1 only when requested;
                    // the single row always has as many cells as there are columns.
                    t.columns = {{"STOK_STOKNO", dsnap::ColumnType::Int32}, {"BARKOD", dsnap::ColumnType::WideString, 20}};
                    if (ind1)
                        t.columns.push_back({"IND1", dsnap::ColumnType::Double});
                    std::vector<dsnap::Cell> row{std::int64_t(5), std::u16string(u"FR-5")};
                    if (ind1)
                        row.emplace_back(10.0);
                    t.rows.push_back(row);
                    // The table is serialized into a packet and set as the call's result.
                    c.setResult(dsnap::Packet{dsnap::writePacket(t)});
                });
        net::Server eski(reg, net::ServerOptions{});
        // The server is started before the window exists, so its port is known when the connection
        // is pointed at it.
        eski.start();

        KatalogOrtami o;
        o.oturumAc();
        o.bagc.SetParam(QStringLiteral("Port"), QString::number(eski.port()));
        Pencere p(o);
        // The blanks around AB are kept and reach the server untrimmed.
        QVERIFY(p.ara_(QStringLiteral(" AB ")));
        {
            std::lock_guard lock(kilit);
            QCOMPARE(gelenMetin, QStringLiteral(" AB ")); // sent with its blanks
        }
        // A result without IND1 is handled like a failed search: the connection message, the bare
        // caption and no rows.
        QCOMPARE(p.baslik, ind1 ? QStringLiteral("1=Stok Listesi") : QStringLiteral("Stok Listesi"));
        QCOMPARE(o.kayit.messageTexts(), ind1 ? QStringList() : QStringList{kBaglantiMesaji});
        QCOMPARE(p.satirSayisi(), ind1 ? 1 : 0);
    }

    void temizle()
    {
        KatalogOrtami o;
        o.stok(QStringLiteral("FREN-1"));
        o.oturumAc();
        Pencere p(o);

        // Never searched: only the box and the filter.
        p.araedit->setText(QStringLiteral("XY"));
        // Before any search, Clear only empties the box: the caption stays "(tasarım)" and the tab
        // is not opened again.
        p.temizle->click();
        QCOMPARE(p.araedit->text(), QString());
        QCOMPARE(p.baslik, QStringLiteral("(tasarım)"));
        QCOMPARE(p.sekmeAcildi, 1);

        QVERIFY(p.ara_(QStringLiteral("FREN")));
        // This filter matches no barcode, so the test can see Clear remove it.
        p.sayfa->cxGrid1->setFilter(QStringLiteral("BARKOD"), {QStringLiteral("yok")});
        // After a search, Clear keeps the dataset open but empty, removes the grid filter, resets
        // the caption to the bare title and gives focus back to the box.
        p.temizle->click();
        QCOMPARE(p.baslik, QStringLiteral("Stok Listesi"));
        QVERIFY(p.sayfa->stok().Active());
        QCOMPARE(p.sayfa->stok().RecordCount(), 0);
        QVERIFY(!p.sayfa->cxGrid1->isFiltered());
        QCOMPARE(p.araedit->text(), QString());
        QVERIFY(p.araedit->hasFocus());
    }

    void aramaSurerkenTuslarCalismaz()
    {
        KatalogOrtami o;
        o.stok(QStringLiteral("FREN-1"));
        o.oturumAc();
        // A 1.5 second timeout, together with beklet holding the call, makes the search end by
        // timeout while the test checks the busy state.
        o.bagc.SetParam(QStringLiteral("CommunicationTimeout"), QStringLiteral("1500"));
        o.sunucu.beklet(QStringLiteral("StokAraGetir"));
        Pencere p(o);
        QSignalSpy bitti(p.sayfa, &TStokListesiSayfasi::aramaBitti);
        p.araedit->setText(QStringLiteral("FREN"));
        QTest::keyClick(p.araedit, Qt::Key_Return);
        // While the search runs, the box is disabled, the busy picture is shown and the grid is
        // bound to no dataset.
        QVERIFY(p.sayfa->aramaSuruyor());
        QVERIFY(!p.araedit->isEnabled());
        QVERIFY(p.gif->isVisible());
        QCOMPARE(p.sayfa->cxGrid1->dataSet(), nullptr);
        // Clear and Ara clicked during a running search are ignored: the text stays "FREN" and
        // only one aramaBitti arrives.
        p.temizle->click();
        p.ara->click();
        QCOMPARE(p.araedit->text(), QStringLiteral("FREN"));
        QVERIFY(bitti.wait(15000));
        QCOMPARE(bitti.count(), 1);
        // The held call that timed out is reported with the connection message.
        QCOMPARE(o.kayit.messageTexts(), QStringList{kBaglantiMesaji});
    }

    void genislikDuzeni_data()
    {
        QTest::addColumn<int>("genislik");
        QTest::addColumn<bool>("genis");
        // 1152 and 1153 bracket the width at which the wide layout begins.
        QTest::newRow("1152 is narrow") << 1152 << false;
        QTest::newRow("1153 is wide") << 1153 << true;
    }
    void genislikDuzeni()
    {
        QFETCH(int, genislik);
        QFETCH(bool, genis);
        KatalogOrtami o;
        o.stok(QStringLiteral("FREN-1"), 1250);
        o.stok(QStringLiteral("FREN-2"), 480, 399.9);
        o.stok(QStringLiteral("FREN-3"), 36.75);
        o.oturumAc();
        Pencere p(o);
        // The window is resized before the search, so the layout is chosen for this width.
        p.w.resize(genislik, 600);
        QVERIFY(p.ara_(QStringLiteral("FREN")));
        // Pending layout events are processed before the screenshot and the measurements.
        QCoreApplication::processEvents();
        resimKaydet(&p.w, QStringLiteral("stoklistesi-%1").arg(genislik));
        grid::DataGrid *g = p.sayfa->cxGrid1;
        const QString fiyatBilgisi = QString::fromLatin1(katalog::kFiyatBilgisi);
        // The wide layout shows every separate price column and hides the combined
        // price-information column; the narrow layout does the reverse.
        for (const QString &f : katalog::genisFiyatKolonlari())
            QCOMPARE(g->isColumnVisible(f), genis);
        QCOMPARE(g->isColumnVisible(fiyatBilgisi), !genis);
        // The row height is 50 in the wide layout and 100 in the narrow one, where the combined
        // cell holds several lines.
        QCOMPARE(g->view()->verticalHeader()->defaultSectionSize(), genis ? 50 : 100);

        // Visible weights: Durum 1, Barkod 2, Açıklama 4, Resim 1, Marka 2, Model 2, Yeni 1,
        // Kampanyalı 1, İndirim Oran 2, then the four prices 2+2+2+3 or "Fiyat Bilgisi" 2.
        const int toplam = genis ? 25 : 18;
        // 30 pixels are taken off the grid width before it is divided into whole units; for
        // example, a 1230 pixel grid with 25 weights gives 48 per unit, so ADI is 192 and DURUM is
        // 48.
        const int birim = (g->width() - 30) / toplam;
        QCOMPARE(g->columnWidth(QStringLiteral("ADI")), 4 * birim);
        QCOMPARE(g->columnWidth(QStringLiteral("DURUM")), birim);
        if (genis) {
            QCOMPARE(g->columnWidth(QStringLiteral("KDVDAHIL")), 3 * birim);
        } else {
            // In the narrow layout, the price-information column and OEM1 have fixed widths in
            // pixels and are not sized by weight.
            QCOMPARE(g->columnWidth(fiyatBilgisi), 150);
            QCOMPARE(g->columnWidth(QStringLiteral("OEM1")), 80);
        }
    }

    void fiyatBilgisiSatirlari_data()
    {
        QTest::addColumn<QVariant>("kampanya");
        QTest::addColumn<QVariant>("net");
        QTest::addColumn<QStringList>("satirlar");
        // A campaign price of 0 counts as no campaign, so its line is left out; the last line
        // takes the fourth value as the price with VAT.
        QTest::newRow("no campaign: three lines")
            << QVariant(0.0) << QVariant(1234.5)
            << QStringList{"Liste Fiyatı: 1.500,00", "NetFiyat: 1.234,50", "KDV li Fiyat: 1.481,40"};
        QTest::newRow("campaign: four lines")
            << QVariant(1350.0) << QVariant(1234.5)
            << QStringList{"Liste Fiyatı: 1.500,00", "Kampanyalı Fiyat: 1.350,00", "NetFiyat: 1.234,50",
                           "KDV li Fiyat: 1.481,40"};
        // An invalid net price keeps its caption with an empty value, and an invalid campaign
        // price leaves the campaign line out.
        QTest::newRow("NULL prices keep their caption")
            << QVariant() << QVariant()
            << QStringList{"Liste Fiyatı: 1.500,00", "NetFiyat: ", "KDV li Fiyat: 1.481,40"};
    }
    void fiyatBilgisiSatirlari()
    {
        QFETCH(QVariant, kampanya);
        QFETCH(QVariant, net);
        QFETCH(QStringList, satirlar);
        // The field order is list price, campaign price, net price, then the price with VAT.
        const katalog::FiyatBilgisiDegerleri d{1500.0, kampanya, net, 1481.4};
        QCOMPARE(katalog::fiyatBilgisiSatirlari(d), satirlar);
        // The joined text puts CRLF between the lines and also ends with a CRLF.
        QCOMPARE(katalog::fiyatBilgisiMetni(d), satirlar.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }

    void fiyatBilgisiHucresi()
    {
        KatalogOrtami o;
        // Only the second stock has a positive campaign price, so both the three-line and the
        // four-line cells are checked.
        o.stok(QStringLiteral("FREN-1"), 100, 0);
        o.stok(QStringLiteral("FREN-2"), 100, 80);
        o.oturumAc();
        Pencere p(o);
        // At 1000 pixels the narrow layout applies, and that is where the combined column is
        // shown.
        p.w.resize(1000, 600);
        QVERIFY(p.ara_(QStringLiteral("FREN")));
        grid::GridModel *m = p.sayfa->cxGrid1->model();
        const int c = m->findColumn(QString::fromLatin1(katalog::kFiyatBilgisi));
        const data::ClientDataSet &ds = p.sayfa->stok();
        for (int row = 0; row < ds.RecordCount(); ++row) {
            // Grid row and dataset record are taken as the same index, which holds only because
            // nothing is sorted here.
            const bool kampanyali = ds.realValue(row, ds.FieldIndex(QStringLiteral("KAMPFIYAT"))) > 0;
            // The cell has four lines when the record has a campaign price and three when it does
            // not.
            QCOMPARE(m->cellText(row, c).split(QLatin1Char('\n')).size(), kampanyali ? 4 : 3);
        }
        // This confirms that the second record really has a campaign price, so the four-line case
        // was exercised.
        QCOMPARE(ds.realValue(1, ds.FieldIndex(QStringLiteral("KAMPFIYAT"))) > 0, true);
    }

    void rolDuzeni_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<bool>("temsilciKolonlari");
        QTest::addColumn<bool>("kampanyaBayragi");
        // Types 1 and 2 see the remaining-stock and order columns and types 3 and 4 do not; only
        // type 4 loses the campaign flag and the campaign price.
        QTest::newRow("representative 1") << 1 << true << true;
        QTest::newRow("representative 2") << 2 << true << true;
        QTest::newRow("customer 3") << 3 << false << true;
        QTest::newRow("customer 4") << 4 << false << false;
    }
    void rolDuzeni()
    {
        QFETCH(int, tip);
        QFETCH(bool, temsilciKolonlari);
        QFETCH(bool, kampanyaBayragi);
        KatalogOrtami o;
        o.oturumAc(tip);
        Pencere p(o);
        p.sayfa->RolDuzeniUygula(tip);
        grid::DataGrid *g = p.sayfa->cxGrid1;
        const QList<grid::Column> cols = g->columns();
        // Tells whether the field is offered in the column chooser; it returns false for a field
        // the grid does not have.
        auto secicide = [&](const QString &field) {
            for (const grid::Column &c : cols)
                if (c.field == field)
                    return c.chooser;
            return false;
        };
        for (const char *f : {"KALAN", "ALINANSIPARIS", "VERILENSIPARIS"}) {
            QCOMPARE(g->isColumnVisible(QString::fromLatin1(f)), temsilciKolonlari);
            QCOMPARE(secicide(QString::fromLatin1(f)), temsilciKolonlari);
        }
        QCOMPARE(g->isColumnVisible(QStringLiteral("K")), kampanyaBayragi);
        QCOMPARE(secicide(QStringLiteral("K")), kampanyaBayragi);
        QCOMPARE(secicide(QStringLiteral("KAMPFIYAT")), kampanyaBayragi);
        // The width layout shows the campaign price on a wide window whatever the role.
        QVERIFY(g->isColumnVisible(QStringLiteral("KAMPFIYAT")));
    }

    void sepeteEkle_data()
    {
        QTest::addColumn<bool>("resimli");
        QTest::addColumn<bool>("menuden");
        QTest::newRow("double-click, with picture") << true << false;
        QTest::newRow("popup item, without picture") << false << true;
    }
    void sepeteEkle()
    {
        QFETCH(bool, resimli);
        QFETCH(bool, menuden);
        KatalogOrtami o;
        // The picture is a 200×120 JPEG, or an empty QByteArray for none; stok returns the stock
        // number that the cart line must carry.
        const int stokno = o.stok(QStringLiteral("FREN-1"), 12.5, 0, 0,
                                  resimli ? KatalogOrtami::jpeg(QSize(200, 120)) : QByteArray());
        o.oturumAc();
        Pencere p(o);
        QVERIFY(p.ara_(QStringLiteral("FREN")));
        // The add action works on the focused row, so a row must be focused first.
        QVERIFY(p.sayfa->cxGrid1->setFocusedRow(0));

        QSize resimBoyu;
        QString baslik;
        // The lambda runs in place of the dialog's modal run, and its return value is used as the
        // dialog's result.
        o.kayit.onNextDialog([&](QDialog &d) {
            auto &dlg = static_cast<Tstokayarinti &>(d);
            baslik = dlg.windowTitle();
            resimBoyu = dlg.Image1->pixmap().size();
            dlg.show(); // as the modal run shows it: the total is computed on showing
            dlg.adet->setValue(3);
            resimKaydet(&dlg, resimli ? QStringLiteral("stokayarinti-resimli") : QStringLiteral("stokayarinti"));
            // ParcaliTus1 accepts the dialog and sends the line with quantity 3.
            dlg.ParcaliTus1->click();
            return dlg.result();
        });
        if (menuden)
            eylem(p.popstok, "S2")->trigger();
        else
            p.sayfa->cxGrid1DBTableView1DblClick();

        QCOMPARE(baslik, QStringLiteral("Sepete Ekle"));
        // Without a picture, the dialog shows its placeholder image.
        QCOMPARE(resimBoyu, resimli ? QSize(200, 120) : Tstokayarinti::yerTutucuResim().size());
        QVERIFY(o.kayit.messageTexts().isEmpty());
        const QList<SepetSatiri> sepet = o.sunucuSepeti();
        QCOMPARE(sepet.size(), 1);
        QCOMPARE(sepet.first().stokno, stokno);
        QCOMPARE(sepet.first().miktar, 3.0);
        // Loaded first because the cart was not open, then again after the line was added.
        QCOMPARE(o.sepet.yuklemeSayisi, 2);
        QCOMPARE(o.sepet.sepet.RecordCount(), 1);
    }

    void vazgecGondermez()
    {
        KatalogOrtami o;
        o.stok(QStringLiteral("FREN-1"));
        o.oturumAc();
        Pencere p(o);
        QVERIFY(p.ara_(QStringLiteral("FREN")));
        QVERIFY(p.sayfa->cxGrid1->setFocusedRow(0));
        o.kayit.onNextDialog([](QDialog &d) {
            // ParcaliTus2 cancels the dialog, so nothing is sent and SepetEkle2 is never called.
            static_cast<Tstokayarinti &>(d).ParcaliTus2->click();
            return d.result();
        });
        p.sayfa->cxGrid1DBTableView1DblClick();
        QVERIFY(o.sunucuSepeti().isEmpty());
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("SepetEkle2")), 0);
    }

    void sepettekiStokDegistirmeAcar()
    {
        KatalogOrtami o;
        o.stok(QStringLiteral("FREN-1"));
        o.stok(QStringLiteral("FREN-2"));
        // The session opens with FREN-2 already in the cart, with quantity 4.
        o.oturumAc(3, {{QStringLiteral("FREN-2"), 4}});
        Pencere p(o);
        QVERIFY(p.ara_(QStringLiteral("FREN")));
        // Sorted descending, so the grid's first row is not the dataset's first record.
        p.sayfa->cxGrid1->sortBy(QStringLiteral("BARKOD"), Qt::DescendingOrder);
        // The row is chosen in grid order, and the page must move the dataset to that row's
        // record; the last check confirms this by matching its stock number against the cart line.
        QVERIFY(p.sayfa->cxGrid1->setFocusedRow(1));
        p.sayfa->cxGrid1DBTableView1DblClick();
        // Double-clicking a stock that is already in the cart opens a change of that cart line and
        // no add dialog.
        QCOMPARE(o.sepet.degistirilenler, QList<int>{o.sepetSiranolari.front()});
        QVERIFY(o.kayit.shown().isEmpty()); // no add dialog
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("SepetEkle2")), 0);
        QCOMPARE(p.sayfa->stok().FieldByName(QStringLiteral("STOK_STOKNO")).AsInteger(),
                 o.sunucuSepeti().first().stokno);
    }

    void temsilciFiyatiGonderilmez()
    {
        KatalogOrtami o;
        o.stok(QStringLiteral("FREN-1"), 250);
        o.oturumAc(2);
        Pencere p(o);
        QVERIFY(p.ara_(QStringLiteral("FREN")));
        QVERIFY(p.sayfa->cxGrid1->setFocusedRow(0));
        // The list price is read before the dialog opens, because it is the unit price the cart
        // must receive.
        const double listeFiyati = p.sayfa->stok().FieldByName(QStringLiteral("FIYAT")).AsFloat();
        bool duzenlenir = false;
        o.kayit.onNextDialog([&](QDialog &d) {
            auto &dlg = static_cast<Tstokayarinti &>(d);
            // For a representative the price field is editable, yet the typed 1,00 is not sent;
            // the cart line carries the list price.
            duzenlenir = !dlg.birimfiyat->isReadOnly();
            dlg.birimfiyat->setText(QStringLiteral("1,00"));
            dlg.ParcaliTus1->click();
            return dlg.result();
        });
        p.sayfa->cxGrid1DBTableView1DblClick();
        QVERIFY(duzenlenir);
        QCOMPARE(o.sunucuSepeti().first().birimFiyat, listeFiyati);
    }

    void gondermeHatalari_data()
    {
        QTest::addColumn<int>("ariza"); // 0 refused by the server, 1 server error, 2 no connection
        QTest::addColumn<QStringList>("mesajlar");
        QTest::newRow("SepetEkle2 answers 0") << 0 << QStringList{QStringLiteral("Ürün sepete eklenemedi !")};
        QTest::newRow("server error of SepetEkle2") << 1 << QStringList{QStringLiteral("Remote error: sepet dolu.")};
        QTest::newRow("no connection for picture and send") << 2 << QStringList{kBaglantiMesaji, kBaglantiMesaji};
    }
    // A line that was not added is reported, and the dialog stays open with what was typed.
    void gondermeHatalari()
    {
        QFETCH(int, ariza);
        QFETCH(QStringList, mesajlar);
        KatalogOrtami o;
        o.stok(QStringLiteral("FREN-1"));
        o.oturumAc();
        Pencere p(o);
        QVERIFY(p.ara_(QStringLiteral("FREN")));
        // The cart is loaded once here, so yuklemeSayisi starts at 1 and any reload would show as
        // 2.
        o.sepet.SepetiYukle();
        QVERIFY(p.sayfa->cxGrid1->setFocusedRow(0));
        if (ariza == 0) // the account is no longer the user's
            o.sunucu.veri().sql(QStringLiteral("UPDATE kullanicilar SET carino = 0 WHERE sirano = ?"), {o.sbilgi.Sirano});
        else if (ariza == 1)
            o.sunucu.hataVer(QStringLiteral("SepetEkle2"), QStringLiteral("sepet dolu"));
        else
            o.sunucu.baglantilariReddet(true);
        bool acikKaldi = false;
        int adet = 0;
        // The connection messages come before and inside the dialog.
        for (int i = 0; i < 3; ++i)
            o.kayit.onNextDialog([&](QDialog &d) {
                // Message boxes also pass through onNextDialog, so three handlers are queued and
                // any dialog that is not the add dialog is answered with Ok.
                auto *dlg = qobject_cast<Tstokayarinti *>(&d);
                if (!dlg)
                    return int(QMessageBox::Ok);
                dlg->show();
                dlg->adet->setValue(4);
                dlg->ParcaliTus1->click();
                // A failed send leaves the dialog visible with the typed quantity 4; ParcaliTus2
                // then closes it.
                acikKaldi = dlg->isVisible();
                adet = dlg->adet->value();
                dlg->ParcaliTus2->click();
                return dlg->result();
            });
        p.sayfa->cxGrid1DBTableView1DblClick();
        QVERIFY(acikKaldi);
        QCOMPARE(adet, 4);
        QCOMPARE(o.kayit.messageTexts(), mesajlar);
        QCOMPARE(o.sepet.yuklemeSayisi, 1); // not reloaded
        // Connections are allowed again so the cart can be read back from the server.
        o.sunucu.baglantilariReddet(false);
        QVERIFY(o.sunucuSepeti().isEmpty());
        // With connections refused, SepetEkle2 never reaches the server.
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("SepetEkle2")), ariza == 2 ? 0 : 1);
    }

    void siparisleriGoster()
    {
        KatalogOrtami o;
        const int stokno = o.stok(QStringLiteral("FREN-1"));
        o.oturumAc();
        Pencere p(o);
        QVERIFY(p.ara_(QStringLiteral("FREN")));
        QSignalSpy istek(p.sayfa, &TStokListesiSayfasi::siparisleriGosterIstendi);
        eylem(p.popstok, "S3")->trigger(); // no focused row: nothing
        QCOMPARE(istek.count(), 0);
        QVERIFY(p.sayfa->cxGrid1->setFocusedRow(0));
        eylem(p.popstok, "S3")->trigger();
        QCOMPARE(istek.count(), 1);
        // The signal's first argument is the stock number of the focused row.
        QCOMPARE(istek.first().first().toInt(), stokno);
    }
};

QTEST_MAIN(TestStokListesi)
#include "tst_stoklistesi.moc"
