// The program's start against the in-process server: the login dialog, then the main window.

#include "app/tform1.h"

#include "catalogue/tstokayarinti.h"
#include "catalogue/tstoklistesisayfasi.h"
#include "history/ttumsiparisler.h"
#include "platform/grid/datagrid.h"
#include "sales/tseccari.h"
#include "ordering/tsepetsayfasi.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/datagrid.h"

#include "platform/services/recorder.h"
#include "platform/widgets/theme.h"
#include "remote/baglanti.h"
#include "session/async.h"
#include "session/kurulum.h"
#include "session/tgirisform.h"
#include "session/httpyanitlayici.h"
#include "support/testsunucusu.h"
#include "support/resimkaydet.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Each test builds its own in-process server, data and Kurulum. m_ayar is a temporary directory
// that lives as long as the test object and serves as the configuration home for every test.
class TestGirisAna : public QObject {
    Q_OBJECT

    QTemporaryDir m_ayar;

    // Answers the login dialog by typing like a person and waits for it to close.
    static services::Recorder::Handler girisYapan(const QString &ad, const QString &sifre)
    {
        // The dialog is cast without checking, so this handler must only answer the login dialog.
        return [ad, sifre](QDialog &dialog) {
            auto &d = static_cast<Tgirisform &>(dialog);
            // The typing is queued with a zero timer so it runs inside exec()'s event loop, once
            // the dialog is running.
            QTimer::singleShot(0, &dialog, [&d, ad, sifre] {
                d.adi->clear(); // a remembered name from an earlier login
                d.sifre->clear();
                QTest::keyClicks(d.adi, ad);
                QTest::keyClicks(d.sifre, sifre);
                QTest::keyClick(d.sifre, Qt::Key_Return);
            });
            // If the login never closes the dialog, it is rejected after 30 s so the test does not
            // hang.
            QTimer::singleShot(30000, &dialog, &QDialog::reject);
            return dialog.exec();
        };
    }

private Q_SLOTS:
    void initTestCase()
    {
        // On Linux, QSettings reads XDG_CONFIG_HOME. Pointing it at the temporary directory keeps
        // the user's own settings out and remembered logins inside.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_ayar.path()));
        // Installs a function that ignores the duration it is given, so whatever is passed here
        // costs no time in the tests.
        BaglantiBeklemesiAyarla([](std::chrono::milliseconds) {});
        widgets::applyTheme(*qApp);
    }

    void customerLogsIn()
    {
        testsupport::TestSunucusu sunucu;
        const int satici = sunucu.veri().satici(QStringLiteral("Mehmet Kaya"), QStringLiteral("0532 111 22 33"),
                                                 QStringLiteral("mehmet@kolvex.example"));
        const int cari = sunucu.veri().cari(QStringLiteral("120.01.005"), QStringLiteral("Yıldız Oto Yedek Parça"), satici);
        // The user is stored upper-cased, while the handler types "ahmet"/"parola1" and the
        // recorder reports disk "wd-123". The checks below expect the login to succeed and
        // BILGISAYARID to read "WD-123", so case does not matter here.
        sunucu.veri().kullanici(QStringLiteral("AHMET"), 0, cari, satici, QStringLiteral("WD-123"), QStringLiteral("PAROLA1"));
        for (int i = 1; i <= 3; ++i)
            sunucu.veri().stok(testsupport::StokTanimi(QStringLiteral("FRN-%1").arg(i), QStringLiteral("FREN BALATASI ÖN %1").arg(i),
                                                       QStringLiteral("KOLTEK"), 100.0 * i));
        sunucu.veri().sepet(cari, sunucu.veri().stok(testsupport::StokTanimi(QStringLiteral("YAG-1"), QStringLiteral("YAĞ FİLTRESİ"))), 2);
        // Serves one answer at /ip.php. The newline is not in the Disip checked below.
        HttpYanitlayici ip;
        ip.adimlar = {HttpYanitlayici::yanit("85.105.1.2\n")};
        Kurulum k;
        k.sunucuHost = sunucu.host();
        k.sunucuPort = sunucu.port();
        k.disIpAdresi = ip.adres(QStringLiteral("/ip.php")).toString();
        // Must be set before FormCreate, which connects during login.
        setKurulum(k);

        services::Recorder rec;
        rec.facts.diskSerial = QStringLiteral("wd-123");
        // Queued before FormCreate, because the login dialog opens inside it.
        rec.onNextDialog(girisYapan(QStringLiteral("ahmet"), QStringLiteral("parola1")));
        TForm1 form;
        const bool created = form.FormCreate();
        // On failure, the recorded message texts are printed.
        QVERIFY2(created, qPrintable(rec.messageTexts().join(QStringLiteral(" | "))));
        QVERIFY(rec.exitCodes().isEmpty());
        QCOMPARE(form.sbilgi.Disip, QStringLiteral("85.105.1.2"));
        QCOMPARE(form.sbilgi.CARINO, cari);
        QCOMPARE(form.sbilgi.BILGISAYARID, QStringLiteral("WD-123"));
        // A type-0 user does not get musteritus, as in roleTable.
        QVERIFY(!form.musteritus->isVisibleTo(&form));

        form.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // QTRY because the labels are filled after the window is shown.
        QTRY_COMPARE(form.cariadilbl->text(), QStringLiteral("Yıldız Oto Yedek Parça"));
        QCOMPARE(form.kullanicilbl->text(), QStringLiteral("AHMET"));
        QCOMPARE(form.saticilbl->text(),
                 QStringLiteral("Mehmet Kaya Telefonu: 0532 111 22 33 email: mehmet@kolvex.example"));
        QCOMPARE(QApplication::focusWidget(), form.araedit);

        // A search fills the stock list; the cart tab loads its line when shown.
        QSignalSpy searched(form.stokListesi, &TStokListesiSayfasi::aramaBitti);
        QTest::keyClicks(form.araedit, QStringLiteral("fren"));
        QTest::keyClick(form.araedit, Qt::Key_Return);
        QVERIFY(searched.wait(20000));
        // The first argument of the search's aramaBitti signal is expected to be false.
        QCOMPARE(searched.first().first().toBool(), false);
        QCOMPARE(form.stokListesi->stok().RecordCount(), 3);
        // Three hits put their count before the caption: "3=Stok Listesi".
        QCOMPARE(form.sPageControl1->tabText(0), QStringLiteral("3=Stok Listesi"));
        form.sPageControl1->setCurrentWidget(form.ssepet);
        // The one server-side cart line appears once the tab has loaded: "1=Sepet".
        QTRY_COMPARE(form.sPageControl1->tabText(1), QStringLiteral("1=Sepet"));
        form.sPageControl1->setCurrentWidget(form.sstoklistesi);

        // "Sepete Ekle" on the second part: the dialog takes 3 pieces, the cart reloads.
        QVERIFY(form.stokListesi->cxGrid1->setFocusedRow(1));
        // Answers the add dialog: 3 pieces if the spin box named adet exists, then "Sipariş ekle".
        // The result is returned without running exec.
        rec.onNextDialog([](QDialog &d) {
            auto *adet = d.findChild<QSpinBox *>(QStringLiteral("adet"));
            if (adet)
                adet->setValue(3);
            static_cast<Tstokayarinti &>(d).ParcaliTus1->click(); // "Sipariş ekle"
            return d.result();
        });
        form.stokListesi->cxGrid1DBTableView1DblClick();
        // The cart reloads to two lines: the earlier line plus the new one.
        QTRY_COMPARE(form.sPageControl1->tabText(1), QStringLiteral("2=Sepet"));
        data::ClientDataSet &sepet = form.sepetSayfasi->sepetVerisi();
        // The new line is the one whose MIKTAR is 3.
        QVERIFY(sepet.Locate(QStringLiteral("MIKTAR"), 3));

        // "Siparişleri Göster": the order lines of the focused part.
        int stokno = -1;
        QString pencere;
        // Records the title and stock number of the order-history dialog and accepts it without
        // showing it.
        rec.onNextDialog([&](QDialog &d) {
            pencere = d.windowTitle();
            stokno = static_cast<Ttumsiparisler &>(d).stokno;
            return int(QDialog::Accepted);
        });
        form.stokListesi->S3->trigger();
        QCOMPARE(pencere, QStringLiteral("Sipariş Hareketleri"));
        // The dialog is opened for the stock number of the grid's focused row.
        QCOMPARE(stokno, form.stokListesi->cxGrid1->focusedValue(QStringLiteral("STOK_STOKNO")).toInt());
        resimKaydet(&form, QStringLiteral("tform1-maximised"));
        form.showNormal();
        form.resize(1350, 652);
        // Gives the resize a moment to settle before the second picture.
        QTest::qWait(50);
        resimKaydet(&form, QStringLiteral("tform1-1350"));
        QTRY_VERIFY_WITH_TIMEOUT(waitForBackgroundWork(0), 10000); // steps still running need this thread
    }

    // A representative chooses a customer at login; the main window works for it, and "Başka
    // Cari Seç" switches to another one. Cancelling the choice ends the program.
    void representativeChoosesCustomer_data()
    {
        QTest::addColumn<bool>("vazgec");
        QTest::newRow("chooses") << false;
        QTest::newRow("cancels") << true;
    }
    // Here the user is of type 1 with customer 0, so the customer comes from the selection dialog.
    // YILDIZ OTO has one cart line and KARA OTO has two.
    void representativeChoosesCustomer()
    {
        QFETCH(bool, vazgec);
        testsupport::TestSunucusu sunucu;
        auto &v = sunucu.veri();
        const int satici = v.satici(QStringLiteral("Mehmet Kaya"));
        const int yildiz = v.cari(QStringLiteral("120.01.005"), QStringLiteral("YILDIZ OTO"), satici);
        const int kara = v.cari(QStringLiteral("120.01.006"), QStringLiteral("KARA OTO"), satici);
        v.kullanici(QStringLiteral("TEMSILCI"), 1, 0, satici, QStringLiteral("WD-123"), QStringLiteral("1234"));
        v.sepet(yildiz, v.stok(testsupport::StokTanimi(QStringLiteral("YAG-1"), QStringLiteral("YAĞ FİLTRESİ"))), 2);
        v.sepet(kara, v.stok(testsupport::StokTanimi(QStringLiteral("FRN-1"), QStringLiteral("FREN BALATASI"))), 1);
        v.sepet(kara, v.stok(testsupport::StokTanimi(QStringLiteral("FRN-2"), QStringLiteral("FREN DİSKİ"))), 1);
        HttpYanitlayici ip;
        ip.adimlar = {HttpYanitlayici::yanit("85.105.1.2\n")};
        Kurulum k;
        k.sunucuHost = sunucu.host();
        k.sunucuPort = sunucu.port();
        k.disIpAdresi = ip.adres(QStringLiteral("/ip.php")).toString();
        setKurulum(k);

        services::Recorder rec;
        rec.facts.diskSerial = QStringLiteral("wd-123");
        rec.onNextDialog(girisYapan(QStringLiteral("TEMSILCI"), QStringLiteral("1234")));
        // The customer selection: every customer, then the one named.
        const auto secen = [&rec](const QString &cari, bool iptal) {
            rec.onNextDialog([cari, iptal](QDialog &dialog) {
                auto *secim = qobject_cast<Tseccari *>(&dialog);
                if (!secim)
                    return int(QDialog::Rejected);
                Tseccari &d = *secim;
                if (iptal) {
                    d.Button2->click();
                    return int(QDialog::Rejected);
                }
                d.sBitBtn2->click();
                // The dataset's current record number chooses the grid row.
                if (d.CARILER.Locate(QStringLiteral("CARIADI"), cari) && d.cxGrid1->setFocusedRow(d.CARILER.RecNo()))
                    d.Button1->click();
                return d.result();
            });
        };
        secen(QStringLiteral("YILDIZ OTO"), vazgec);
        TForm1 form;
        const bool created = form.FormCreate();
        // Cancelling the choice makes FormCreate fail.
        if (vazgec) {
            QVERIFY(!created);
            QCOMPARE(rec.exitCodes().value(0), 0);
            return;
        }
        QVERIFY2(created, qPrintable(rec.messageTexts().join(QStringLiteral(" | "))));
        QCOMPARE(form.sbilgi.CARINO, yildiz);
        QCOMPARE(form.sbilgi.ADI, QStringLiteral("TEMSILCI"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(form.cariadilbl->text(), QStringLiteral("YILDIZ OTO"));
        // A representative gets the customer-switch control and R1.
        QVERIFY(form.musteritus->isVisibleTo(&form));
        QVERIFY(form.R1->isVisible() && form.R1->isEnabled());
        form.sPageControl1->setCurrentWidget(form.ssepet);
        QTRY_COMPARE(form.sPageControl1->tabText(1), QStringLiteral("1=Sepet"));

        // "Başka Cari Seç": KARA OTO's cart, an empty stock list.
        secen(QStringLiteral("KARA OTO"), false);
        QTest::mouseClick(form.musteritus, Qt::LeftButton);
        QCOMPARE(form.sbilgi.CARINO, kara);
        QCOMPARE(form.cariadilbl->text(), QStringLiteral("KARA OTO"));
        // KARA OTO's two lines, the stock list cleared to 0 with its tab shown, and the focus back
        // in the search box.
        QCOMPARE(form.sPageControl1->tabText(1), QStringLiteral("2=Sepet"));
        QCOMPARE(form.sPageControl1->currentWidget(), form.sstoklistesi);
        QCOMPARE(form.sPageControl1->tabText(0), QStringLiteral("0=Stok Listesi"));
        QCOMPARE(QApplication::focusWidget(), form.araedit);
        // The cart's warning thread hands its answer to this thread: keep the events flowing.
        QTRY_VERIFY_WITH_TIMEOUT(waitForBackgroundWork(0), 10000);
    }
};

QTEST_MAIN(TestGirisAna)
#include "tst_girisana.moc"
