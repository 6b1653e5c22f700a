// Printing the cart and the order confirmation against the in-process server: the printed PDF
// read back for its header, the grid's visible columns and rows, the totals and page numbers.

#include "sepetortami.h"

#include "ordering/tonaysip.h"
#include "ordering/tradiogrubu.h"
#include "support/pdfmetni.h"
#include "support/resimkaydet.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Set as the application name in initTestCase; the printed headers of both the cart and the
// confirmation are expected to carry it.
const QString kFirma = QStringLiteral("Kolvex Otomotiv B2B");

// The cart's STOKADI texts, in dataset order.
QStringList stokAdlari(TSepetSayfasi &s)
{
    QStringList adlar;
    // The column is looked up by name, and displayText gives each row's text as the grid shows it,
    // which is the form expected in the PDF.
    const int f = s.sepet.FieldIndex(QStringLiteral("STOKADI"));
    for (int r = 0; r < s.sepet.RecordCount(); ++r)
        adlar << s.sepet.displayText(r, f);
    return adlar;
}

} // namespace

class TestSepetYazdir : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The name must be set before anything prints, since every header check compares against it.
    void initTestCase()
    {
        QApplication::setApplicationName(kFirma);
        // Every PDF below is written into this temporary folder, so it must exist before any test
        // runs.
        QVERIFY(m_klasor.isValid());
    }

    // "Yazdır" under "Excel Kaydet" — by mouse, by Ctrl+P on the tab, by the accessibility
    // action — prints the cart as shown with the totals of the marked lines.
    void sepet_data()
    {
        QTest::addColumn<QString>("yol");
        QTest::newRow("button") << "mouse";
        QTest::newRow("Ctrl+P") << "key";
        QTest::newRow("accessibility") << "access";
    }
    void sepet()
    {
        QFETCH(QString, yol);
        PDFTOTEXT_GEREKIR();
        SepetOrtami o;
        o.oturumAc({{"A1", 2}, {"B2", 3}, {"C3", 1}});
        // The third of three lines is unmarked: it still prints as a cart row but not as a tick,
        // and it is left out of the totals.
        o.sql(QStringLiteral("UPDATE sepet SET sec = 0 WHERE sirano = ?"), {o.siranolar[2]});
        TSepetSayfasi &s = o.sayfaKur();
        s.show();
        s.ssepetShow();
        QCOMPARE(s.sepet.RecordCount(), 3);
        // With FINISHKOD hidden, its header must not reach the print either; this is checked after
        // the PDF is read.
        s.cxGrid2->setColumnVisible(QStringLiteral("FINISHKOD"), false);
        QPushButton *yazdir = s.Panel4->ButtonYazdir;
        QCOMPARE(yazdir->objectName(), QStringLiteral("ButtonYazdir"));
        QCOMPARE(yazdir->text(), QStringLiteral("Yazdır"));
        // The accessibility path finds the button through its accessible interface, so it must
        // carry a name.
        QVERIFY(!yazdir->accessibleName().isEmpty());

        const QString pdf = m_klasor.filePath(QStringLiteral("sepet-%1.pdf").arg(yol));
        // One queued answer per expected print tells the print dialog where to write the PDF.
        o.kayit.printAnswers << pdf;
        if (yol == QLatin1String("mouse")) {
            QTest::mouseClick(yazdir, Qt::LeftButton);
        } else if (yol == QLatin1String("key")) {
            // Ctrl+P only reaches the grid if the window is active and the grid view holds focus,
            // which shows the shortcut works from inside the grid.
            s.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&s));
            s.cxGrid2->view()->setFocus();
            QTest::keyClick(s.cxGrid2->view(), Qt::Key_P, Qt::ControlModifier);
        } else {
            QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(yazdir);
            QVERIFY(ai && ai->actionInterface());
            ai->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        // Polls until exactly one request is recorded, whatever path set it off, so a second print
        // would also fail here.
        QTRY_COMPARE(o.kayit.printRequests().size(), 1);
        QCOMPARE(o.kayit.printRequests()[0].outcome, services::PrintOutcome::Printed);
        QCOMPARE(o.kayit.printRequests()[0].documentName, QStringLiteral("Sepet"));
        QCOMPARE(o.kayit.printRequests()[0].orientation, QPageLayout::Landscape);

        // Three lines must fit on a single page, which "Sayfa 1 / 1" confirms too.
        const QStringList sayfalar = pdfSayfalari(pdf);
        QCOMPARE(sayfalar.size(), 1);
        const QString &metin = sayfalar[0];
        QStringList beklenenler{kFirma,
                                QStringLiteral("Sepet"),
                                QStringLiteral("Cari: ") + o.sbilgi.carikod + QStringLiteral(" - ") + o.sbilgi.CariAdi,
                                QStringLiteral("Barkod"),
                                QStringLiteral("Stok Açıklama"),
                                QStringLiteral("Net Tutar"),
                                QStringLiteral("Veren"),
                                QStringLiteral("Toplam:"),
                                QStringLiteral("Vergi:"),
                                QStringLiteral("Genel Toplam:"),
                                QStringLiteral("Sayfa 1 / 1")};
        // The names of all three lines, the unmarked one included, must appear, along with every
        // totals text from the session.
        beklenenler << stokAdlari(s) << o.toplamlar();
        for (const QString &b : beklenenler)
            QVERIFY2(metin.contains(b), qPrintable(b));
        // Two of the three lines are marked.
        QCOMPARE(metin.count(QStringLiteral("\u2713")), 2);
        QVERIFY(!metin.contains(QStringLiteral("FinishKod")));
        QVERIFY(!metin.contains(QStringLiteral("Sipariş No")));
        // The images are saved for one path only, since all three give the same print.
        if (yol == QLatin1String("mouse")) {
            pdfResmiKaydet(pdf, QStringLiteral("yazdir-sepet"));
            resimKaydet(&s, QStringLiteral("yazdir-sepet-sekmesi"));
        }
    }

    // The confirmation's Ctrl+P prints the summary it shows and the marked lines (not the cart
    // tab behind it, whose "Yazdır" has the same key), and leaves the question open: "Hayır"
    // afterwards sends nothing.
    void onay()
    {
        PDFTOTEXT_GEREKIR();
        SepetOrtami o;
        o.oturumAc({{"A1", 2}, {"B2", 3}, {"C3", 1}});
        o.sql(QStringLiteral("UPDATE sepet SET sec = 0 WHERE sirano = ?"), {o.siranolar[2]});
        // The overdue debt fills lbluyarbakiye, whose text the test waits for and then expects in
        // the confirmation's PDF.
        o.vadesiGecmisBorc();
        o.teslimTurleri({QStringLiteral("Gel Al"), QStringLiteral("Kargo ile Gönderim")});
        o.kargoTuru(QStringLiteral("Anlaşmalı Kargo"), {{QStringLiteral("Yurtiçi Hızlı Kargo"), QString()}});
        TSepetSayfasi &s = o.sayfaKur();
        s.show();
        s.ssepetShow();
        QTRY_VERIFY(!s.lbluyarbakiye->text().isEmpty());
        // Choosing the only cargo type, which has one firm, lets the checks pass so that Button1
        // opens the confirmation.
        s.Panel4->boxkargo->Dugme(0)->click();
        s.Panel4->aciklamagir->setPlainText(QStringLiteral("Öğleden önce\nlütfen"));
        const QStringList adlar = stokAdlari(s);

        const QString pdf = m_klasor.filePath(QStringLiteral("onay.pdf"));
        o.kayit.printAnswers << pdf;
        // Set inside the dialog handler and read once the click has returned.
        bool acikKaldi = false;
        o.kayit.onNextDialog([&](QDialog &d) {
            auto &dlg = dynamic_cast<TONAYSIP &>(d);
            dlg.show();
            dlg.activateWindow();
            // If the dialog cannot be made active, it is rejected with acikKaldi still false, and
            // the check after the click fails.
            if (!QTest::qWaitForWindowActive(&dlg))
                return int(QDialog::Rejected);
            QTest::keyClick(&dlg, Qt::Key_P, Qt::ControlModifier);
            // A result of 0 means the dialog is still open after Ctrl+P, and a single request
            // means the cart tab behind it did not print as well.
            acikKaldi = dlg.result() == 0 && o.kayit.printRequests().size() == 1;
            resimKaydet(&dlg, QStringLiteral("yazdir-onay-penceresi"));
            // Button2 answers "Hayır", so the order must not be saved.
            dlg.Button2->click();
            return d.result();
        });
        QTest::mouseClick(s.Panel4->Button1, Qt::LeftButton);
        QVERIFY(acikKaldi);
        QCOMPARE(o.kayit.printRequests().size(), 1);
        QCOMPARE(o.kayit.printRequests()[0].documentName, QStringLiteral("Sipariş Onay"));
        // No order exists after the print and the "Hayır" answer.
        QCOMPARE(o.sql(QStringLiteral("SELECT count(*) FROM siparisler")).toInt(), 0);

        // The pages are joined and the text simplified, so line breaks and runs of spaces in the
        // PDF do not keep a phrase from matching.
        const QString metin = pdfSayfalari(pdf).join(QString());
        for (const QString &b :
             {kFirma, QStringLiteral("Sipariş Onay"), o.sbilgi.CariAdi, QStringLiteral("Kullanıcı:"), o.sbilgi.ADI,
              QStringLiteral("Kargo ile Gönderim"), QStringLiteral("Anlaşmalı Kargo"),
              QStringLiteral("Yurtiçi Hızlı Kargo"), QStringLiteral("Öğleden önce"), QStringLiteral("lütfen"),
              s.lbluyarbakiye->text().simplified(), adlar[0], adlar[1], QStringLiteral("Genel Toplam:"),
              o.toplamlar().last(), QStringLiteral("Sayfa 1 / 1")})
            QVERIFY2(metin.simplified().contains(b), qPrintable(b));
        // The unmarked third line must not be in the confirmation's print.
        QVERIFY(!metin.contains(adlar[2]));
        pdfResmiKaydet(pdf, QStringLiteral("yazdir-onay"));
    }

    // A cancelled dialog prints nothing and says nothing.
    void iptal()
    {
        SepetOrtami o;
        o.oturumAc({{"A1", 2}});
        TSepetSayfasi &s = o.sayfaKur();
        s.ssepetShow();
        // No print answer is queued here, and the request is expected to be recorded as Cancelled
        // with no message shown.
        s.Panel4->ButtonYazdir->click();
        QCOMPARE(o.kayit.printRequests().size(), 1);
        QCOMPARE(o.kayit.printRequests()[0].outcome, services::PrintOutcome::Cancelled);
        QVERIFY(o.kayit.messages().isEmpty());
    }

private:
    QTemporaryDir m_klasor;
};

QTEST_MAIN(TestSepetYazdir)
#include "tst_sepetyazdir.moc"
