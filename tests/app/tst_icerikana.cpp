// The distributor's content in the main window, against the in-process server with demo data:
// the start-up content, the opening advertisements and the announcements' commands.

#include "app/tform1.h"

#include "catalogue/tstoklistesisayfasi.h"
#include "content/tacilisreklam.h"
#include "content/tduyurularsayfasi.h"
#include "core/demodata.h"
#include "platform/services/recorder.h"
#include "platform/widgets/animatedpicture.h"
#include "platform/widgets/marquee.h"
#include "platform/widgets/theme.h"
#include "remote/baglanti.h"
#include "session/async.h"
#include "session/kurulum.h"
#include "support/resimkaydet.h"
#include "support/testsunucusu.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// One temporary configuration home for the object. Each test starts its own server and Kurulum.
class TestIcerikAna : public QObject {
    Q_OBJECT
    QTemporaryDir m_ayar;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_ayar.path()));
        BaglantiBeklemesiAyarla([](std::chrono::milliseconds) {});
        widgets::applyTheme(*qApp);
    }

    void acilisVeDuyurular()
    {
        testsupport::TestSunucusu sunucu;
        server::DemoSecenekleri secenek;
        // Demo data with 400 parts.
        secenek.parcaSayisi = 400;
        server::demoVerisiYukle(sunucu.store(), secenek);
        Kurulum k;
        k.sunucuHost = sunucu.host();
        k.sunucuPort = sunucu.port();
        setKurulum(k);

        services::Recorder rec;
        QString reklamBasligi;
        QString reklamSayaci;
        // Answers the opening advertisement. Inside exec it waits up to 20 s for the counter "1 /
        // 3" with loading finished, records the title and counter, saves a picture and clicks the
        // image. A 30 s timer rejects the dialog if nothing closes it.
        rec.onNextDialog([&](QDialog &dialog) {
            auto &d = dynamic_cast<Tacilisreklam &>(dialog);
            QTimer::singleShot(0, &d, [&] {
                // qWaitFor keeps events flowing while it waits. When it times out, the reject ends
                // exec.
                if (!QTest::qWaitFor([&] { return d.Label2->text() == QStringLiteral("1 / 3") && !d.yukleniyor(); }, 20000))
                    return d.reject();
                reklamBasligi = d.Label1->text();
                reklamSayaci = d.Label2->text();
                resimKaydet(&d, QStringLiteral("acilis_reklami"));
                d.cxImage1->click(); // the first advertisement leads to the campaign stock
            });
            QTimer::singleShot(30000, &d, &QDialog::reject);
            return d.exec();
        });

        TForm1 form;
        // Skips the login dialog and takes the session the server gives for DEMO-MUSTERI. Disip is
        // set to a non-blank address; a blank one ends the process, as loginEndsTheProcess shows.
        form.girisDialogu = [&](TForm1 &f) {
            f.sbilgi = sunucu.girisYap(QStringLiteral("DEMO-MUSTERI"));
            f.sbilgi.Disip = QStringLiteral("85.105.1.2");
            return true;
        };
        form.resize(1350, 900);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.FormCreate());

        // Clicking the first advertisement leaves the campaign tab current. The content loads in
        // the background, so this waits up to 30 s.
        QTRY_VERIFY_WITH_TIMEOUT(form.sPageControl1->currentWidget() == form.skampanyali, 30000);
        QCOMPARE(reklamSayaci, QStringLiteral("1 / 3"));
        QCOMPARE(reklamBasligi, QStringLiteral("Bahar kampanyası başladı"));
        QVERIFY(form.kayanyazi->text().startsWith(QStringLiteral("Kolvex Otomotiv B2B sistemine hoş geldiniz.")));
        QVERIFY(form.RxGIFAnimator1->isAnimated());
        QCOMPARE(form.RxGIFAnimator2->height(), 48);
        QVERIFY(form.RealTimeMarquee1->isVisible());
        QCOMPARE(form.Panel5->height(), 60 + 40);
        // Gives the caption of the tab that holds the given page.
        const auto baslik = [&](QWidget *sayfa) { return form.sPageControl1->tabText(form.sPageControl1->indexOf(sayfa)); };
        // Four announcements give "4=Duyurular".
        QCOMPARE(baslik(form.sTabSheetduyuru), QStringLiteral("4=Duyurular"));
        QVERIFY(baslik(form.ssepet).endsWith(QStringLiteral("=Sepet")));
        QVERIFY(baslik(form.sTabbakiyeler).endsWith(QStringLiteral("=Bakiyeler")));
        QVERIFY(rec.messageTexts().isEmpty());

        // The announcements: loaded when shown, each command carried out in the main window.
        form.sPageControl1->setCurrentWidget(form.sTabSheetduyuru);
        QTableWidget *g = form.duyurular->cxGridduyuru;
        QTRY_COMPARE(g->rowCount(), 4);
        // The grid is waited for until enabled before a row is chosen, so the double click is not
        // made while it is disabled.
        QTRY_VERIFY(g->isEnabled());
        resimKaydet(&form, QStringLiteral("duyurular_sekmesi"));
        // The second announcement's command opens the new-stock tab.
        g->setCurrentCell(1, 0);
        form.duyurular->cxGridduyuruBandedDuyuruDblClick();
        QCOMPARE(form.sPageControl1->currentWidget(), form.syeniler);

        form.sPageControl1->setCurrentWidget(form.sTabSheetduyuru);
        QTRY_VERIFY(g->isEnabled());
        // The third announcement carries text in its Arama column. Its double click puts that text
        // in the search box and runs the search.
        const QString parca = g->item(2, TDuyurularSayfasi::Arama)->text();
        // The spy is made before the double click so the signal cannot be missed.
        QSignalSpy arandi(form.stokListesi, &TStokListesiSayfasi::aramaBitti);
        g->setCurrentCell(2, 0);
        form.duyurular->cxGridduyuruBandedDuyuruDblClick();
        QCOMPARE(form.araedit->text(), parca);
        QVERIFY(arandi.wait(20000));
        QCOMPARE(form.sPageControl1->currentWidget(), form.sstoklistesi);
        QVERIFY(form.stokListesi->stok().RecordCount() >= 1);

        // The last announcement has no command.
        form.sPageControl1->setCurrentWidget(form.sTabSheetduyuru);
        QTRY_VERIFY(g->isEnabled());
        // The fourth row has no command, so the tab stays where it is.
        g->setCurrentCell(3, 0);
        form.duyurular->cxGridduyuruBandedDuyuruDblClick();
        QCOMPARE(form.sPageControl1->currentWidget(), form.sTabSheetduyuru);

        form.sPageControl1->setCurrentWidget(form.sstoklistesi);
        resimKaydet(&form, QStringLiteral("ana_pencere_icerik"));
        QTRY_VERIFY_WITH_TIMEOUT(waitForBackgroundWork(0), 10000); // steps still running need this thread
    }

    // The window closes while the start-up content still waits for the server: the late answers
    // write nowhere.
    void pencereErkenKapanir()
    {
        testsupport::TestSunucusu sunucu;
        const auto m = sunucu.veri().musteri(QStringLiteral("YILDIZ OTO"));
        sunucu.store().setSetting(QStringLiteral("kayanyazi"), QStringLiteral("geç gelen haber"));
        // KayanYaziGetir is held by the server, so the start-up content is still waiting when the
        // form goes away.
        sunucu.beklet(QStringLiteral("KayanYaziGetir"));
        Kurulum k;
        k.sunucuHost = sunucu.host();
        k.sunucuPort = sunucu.port();
        setKurulum(k);
        services::Recorder rec;
        {
            TForm1 form;
            // Limits the held call to 1000 ms.
            form.bagc.SetParam(QStringLiteral("CommunicationTimeout"), QStringLiteral("1000"));
            form.girisDialogu = [&](TForm1 &f) {
                f.sbilgi = m.oturum;
                f.sbilgi.Disip = QStringLiteral("85.105.1.2");
                return true;
            };
            QVERIFY(form.FormCreate());
        }
        // The background work is waited for until it finishes after the form is gone, up to 15 s.
        QTRY_VERIFY_WITH_TIMEOUT(waitForBackgroundWork(0), 15000);
    }
};

QTEST_MAIN(TestIcerikAna)
#include "tst_icerikana.moc"
