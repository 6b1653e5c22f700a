// Printing an order's detail and the account statement against the in-process server: the
// printed PDF read back for its header, columns, rows, totals and page numbers.

#include "gecmisortami.h"

#include "history/tayrinti_siparis.h"
#include "ekstresekmesi.h"
#include "history/tcariekstresayfasi.h"
#include "history/tsiparisdippaneli.h"

#include "platform/grid/datagrid.h"
#include "platform/widgets/busyindicator.h"
#include "session/ttoplampaneli.h"
#include "support/pdfmetni.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Set as the application name at start; every printed page is expected to carry it in its header.
const QString kFirma = QStringLiteral("Kolvex Otomotiv B2B");

using Ekstre = EkstreSekmesi;

} // namespace

class TestGecmisYazdir : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setApplicationName(kFirma);
        // Every PDF of this test is written into this temporary folder.
        QVERIFY(m_klasor.isValid());
    }

    // "Yazdır" of the order detail: its lines as shown, the order's information, its totals.
    void siparisAyrintisi()
    {
        PDFTOTEXT_GEREKIR();
        GecmisOrtami o;
        o.musteriGirer();
        // An order of two lines with a CRLF message; the message must reach the PDF split into its
        // two lines.
        const int idno = o.siparis({{QStringLiteral("A"), 2}, {QStringLiteral("B"), 3}},
                                   QStringLiteral("Öğleden önce\r\nlütfen"));
        const QString pdf = m_klasor.filePath(QStringLiteral("ayrinti.pdf"));
        // Queues the output file as the answer to the next print request; the request's outcome
        // and the PDF are checked afterwards.
        o.kayit.printAnswers << pdf;
        QStringList toplamlar;
        bool erisilebilir = false;
        // Handles the detail window when it opens. It reads the on-screen totals so the PDF can be
        // compared with them, then hides the OEMNO column and prints.
        o.kayit.onNextDialog([&](QDialog &d) {
            auto &a = static_cast<Tayrinti_siparis &>(d);
            const TToplamPaneli &t = *a.Panel1->toplam;
            toplamlar = {t.aratoplaml->text(), t.geneltoplaml->text()};
            erisilebilir = !a.ButtonYazdir->accessibleName().isEmpty() && a.ButtonYazdir->isVisibleTo(&a);
            // Hiding a column before printing must drop it from the PDF, which the absent OEMNo
            // caption checks below.
            a.cxGrid2->setColumnVisible(QStringLiteral("OEMNO"), false);
            a.show();
            resimKaydet(&a, QStringLiteral("yazdir-ayrinti-penceresi"));
            a.ButtonYazdir->click();
            return int(QDialog::Accepted);
        });
        // The dialog handler has run by the time this returns, so the captured totals and the
        // print request are ready for the checks.
        gecmis::SiparisAyrintisiGoster(o.baglam(), idno);
        QVERIFY(erisilebilir);
        QCOMPARE(o.kayit.printRequests().size(), 1);
        QCOMPARE(o.kayit.printRequests()[0].outcome, services::PrintOutcome::Printed);
        // Exactly one print, finished, in landscape.
        QCOMPARE(o.kayit.printRequests()[0].orientation, QPageLayout::Landscape);

        const QStringList sayfalar = pdfSayfalari(pdf);
        QCOMPARE(sayfalar.size(), 1);
        const QString &s = sayfalar[0];
        // The header, captions, both lines, the footer's labels and message, the on-screen totals
        // and the page number must all appear on the single page.
        for (const QString &beklenen :
             {kFirma, QStringLiteral("Sipariş Ayrıntısı"), o.sbilgi.CariAdi, QStringLiteral("Barkod"),
              QStringLiteral("Stok Açıklama"), QStringLiteral("Net Tutar"), QStringLiteral("A PARÇA"),
              QStringLiteral("B PARÇA"), QStringLiteral("Sipariş Durumu:"), QStringLiteral("Teslim Cinsi:"),
              QStringLiteral("Mesajınız:"), QStringLiteral("Öğleden önce"), QStringLiteral("lütfen"),
              QStringLiteral("Genel Toplam:"), toplamlar[0], toplamlar[1], QStringLiteral("Sayfa 1 / 1")})
            QVERIFY2(s.contains(beklenen), qPrintable(beklenen));
        // The customer code is checked only when the session has one.
        if (!o.sbilgi.carikod.isEmpty())
            QVERIFY(s.contains(o.sbilgi.carikod));
        QVERIFY(!s.contains(QStringLiteral("OEMNo")));
        // The customer's name is printed without a Cari Adı caption.
        QVERIFY(!s.contains(QStringLiteral("Cari Adı")));
        pdfResmiKaydet(pdf, QStringLiteral("yazdir-ayrinti"));
    }

    // A long statement runs over several pages; each has the header, the column captions and
    // its number; the totals and the balance close the last one. Reached by the popup item, by
    // Ctrl+P on the tab, by the item's accessibility action and by the button under the grid.
    void uzunEkstre_data()
    {
        QTest::addColumn<QString>("yol");
        QTest::newRow("popup item") << "menu";
        QTest::newRow("Ctrl+P") << "key";
        QTest::newRow("accessibility") << "access";
        QTest::newRow("button") << "button";
    }
    void uzunEkstre()
    {
        QFETCH(QString, yol);
        PDFTOTEXT_GEREKIR();
        GecmisOrtami o;
        o.musteriGirer();
        const QDate ilk(2026, 1, 5);
        // Seventy invoice movements on consecutive days, with debits 100 to 169, enough to
        // overflow one page: 70 × 100 + (0 + … + 69) = 7000 + 2415 = 9.415,00.
        for (int i = 0; i < 70; ++i)
            o.sunucu.veri().hareket(o.sbilgi.CARINO, ilk.addDays(i), QStringLiteral("Satış Faturası"), 100 + i, 0, 30);
        // Dated after every invoice, so the collection is the last movement: 2.000,00 credit
        // against 9.415,00 debit.
        o.sunucu.veri().hareket(o.sbilgi.CARINO, ilk.addDays(80), QStringLiteral("Tahsilat"), 0, 2000);
        Ekstre e(o);
        QVERIFY(e.goster());
        // Hidden before printing, so no page may carry the Evrak No caption.
        e.sayfa->cxGrid5->setColumnVisible(QStringLiteral("EVRAK"), false);

        const QString pdf = m_klasor.filePath(QStringLiteral("ekstre-%1.pdf").arg(yol));
        o.kayit.printAnswers << pdf;
        // Y1 must be the popup's own item, so the menu and accessibility paths reach the same
        // action.
        QCOMPARE(e.sayfa->popekstre->findChild<QAction *>(QStringLiteral("Y1")), e.sayfa->Y1);
        QCOMPARE(e.sayfa->Y1->text(), QStringLiteral("Yazdır"));
        if (yol == QLatin1String("menu")) {
            e.sayfa->Y1->trigger();
        } else if (yol == QLatin1String("button")) {
            QCOMPARE(e.sayfa->EkstreYazdirBtn->text(), QStringLiteral("Yazdır"));
            QTest::mouseClick(e.sayfa->EkstreYazdirBtn, Qt::LeftButton);
        } else if (yol == QLatin1String("key")) {
            // The Ctrl+P shortcut reaches the grid only once the window is active and the grid
            // view has focus.
            e.w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&e.w));
            e.sayfa->cxGrid5->view()->setFocus();
            QTest::keyClick(e.sayfa->cxGrid5->view(), Qt::Key_P, Qt::ControlModifier);
        } else {
            // Walks the popup's accessible children for the one named Yazdır and triggers its
            // press action.
            QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(e.sayfa->popekstre);
            QVERIFY(ai);
            QAccessibleInterface *oge = nullptr;
            for (int i = 0; i < ai->childCount(); ++i)
                if (ai->child(i)->text(QAccessible::Name) == QStringLiteral("Yazdır"))
                    oge = ai->child(i);
            QVERIFY(oge && oge->actionInterface());
            oge->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        // QTRY allows for a path that delivers the print after an event-loop turn. Exactly one
        // request is expected whichever way printing was reached.
        QTRY_COMPARE(o.kayit.printRequests().size(), 1);
        QCOMPARE(o.kayit.printRequests()[0].documentName, QStringLiteral("Cari Ekstre"));

        const QStringList sayfalar = pdfSayfalari(pdf);
        const int n = int(sayfalar.size());
        // The page count is printed on failure. At least two pages are needed for the per-page
        // checks to mean anything.
        QVERIFY2(n >= 2, qPrintable(QString::number(n)));
        for (int i = 0; i < n; ++i) {
            const QString &s = sayfalar[i];
            QVERIFY(s.contains(kFirma));
            QVERIFY(s.contains(QStringLiteral("Cari Ekstre")));
            QVERIFY(s.contains(o.sbilgi.CariAdi));
            QVERIFY(s.contains(QStringLiteral("Tür Adı")));
            QVERIFY(s.contains(QStringLiteral("Bakiye")));
            QVERIFY(!s.contains(QStringLiteral("Evrak No")));
            // Every page repeats the header and captions and numbers itself out of the total, e.g.
            // Sayfa 2 / 3.
            QVERIFY(s.contains(QStringLiteral("Sayfa %1 / %2").arg(i + 1).arg(n)));
            // The totals block appears on the last page and on no other.
            QCOMPARE(s.contains(QStringLiteral("Borç Toplam:")), i == n - 1);
        }
        const QString hepsi = sayfalar.join(QString());
        // Counting 70 over all pages shows that no row was lost or repeated at a page break.
        QCOMPARE(hepsi.count(QStringLiteral("Satış Faturası")), 70);
        QVERIFY(hepsi.contains(QStringLiteral("Tahsilat")));
        // Debits 100 … 169: 9.415,00; one collection of 2.000,00; 7.415,00 owed.
        QVERIFY(sayfalar.last().contains(QStringLiteral("9.415,00")));
        QVERIFY(sayfalar.last().contains(QStringLiteral("2.000,00")));
        // The balance 9.415,00 − 2.000,00 = 7.415,00 is owed, so it carries the B side letter.
        QVERIFY(sayfalar.last().contains(QStringLiteral("7.415,00 B")));
        // Only the menu run saves a page image.
        if (yol == QLatin1String("menu"))
            pdfResmiKaydet(pdf, QStringLiteral("yazdir-ekstre"));
    }

    // A print that cannot be written is reported through the error display, never as printed.
    void yazilamazsaHata()
    {
        GecmisOrtami o;
        o.musteriGirer();
        o.sunucu.veri().hareket(o.sbilgi.CARINO, QDate(2026, 1, 5), QStringLiteral("Satış Faturası"), 100, 0, 30);
        Ekstre e(o);
        QVERIFY(e.goster());
        // A path inside a folder that does not exist, so writing the PDF fails.
        o.kayit.printAnswers << m_klasor.filePath(QStringLiteral("yok/klasor/ekstre.pdf"));
        e.sayfa->Y1->trigger();
        QCOMPARE(o.kayit.printRequests().size(), 1);
        QCOMPARE(o.kayit.printRequests()[0].outcome, services::PrintOutcome::Failed);
        // One non-empty message is shown for the failed print, and the request is recorded as
        // Failed rather than Printed.
        QCOMPARE(o.kayit.messages().size(), 1);
        QVERIFY(!o.kayit.messages()[0].text.isEmpty());
    }

private:
    // Created with the test object; its validity is checked once in initTestCase.
    QTemporaryDir m_klasor;
};

QTEST_MAIN(TestGecmisYazdir)
#include "tst_gecmisyazdir.moc"
