// The opening advertisements against the in-process server: the first picture with its position,
// paging by buttons and arrow keys up to both ends, the ways the dialog closes and the command
// they give, no dialog without advertisements, a picture that does not decode, an unreachable
// server, and a load that stalls (navigation blocked, the dialog closed under it).

#include "content/tacilisreklam.h"

#include "core/resimler.h"
#include "platform/services/recorder.h"
#include "platform/widgets/busyindicator.h"
#include "remote/baglanti.h"
#include "session/async.h"
#include "session/ortak.h"
#include "support/resimkaydet.h"
#include "support/testsunucusu.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <functional>

namespace {

// One advertisement as the test stores it: its title and its search command, which the dialog
// returns when the picture is chosen.
struct Reklam {
    QString baslik;
    QString arama;
};

// Demo-like advertisements; the fifth carries only blanks as its command.
const QList<Reklam> kBesReklam = {
    {QStringLiteral("Bahar kampanyası başladı"), QStringLiteral("#KAMPANYA#")},
    {QStringLiteral("Bayram tatili sevkiyat programı"), QString()},
    {QStringLiteral("Fren balatalarında özel fiyat: BALATA-100"), QStringLiteral("BALATA-100")},
    {QStringLiteral("Yeni ürünler stoklarımızda"), QStringLiteral("#YENİ#")},
    {QStringLiteral("Kolvex Otomotiv"), QStringLiteral("   ")},
};

} // namespace

// Same setup as IcerikOrtami but with no customer logged in, so bilgi stays default-built. It also
// owns the Recorder that intercepts the dialog, and it keeps each stored picture in resimler in
// insertion order.
class ReklamOrtami {
public:
    ReklamOrtami()
    {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        bagc.SetParam(QStringLiteral("HostName"), sunucu.host());
        bagc.SetParam(QStringLiteral("Port"), QString::number(sunucu.port()));
        bagc.SetParam(QStringLiteral("ConnectTimeout"), QStringLiteral("2000"));
        m_bekleme = BaglantiBeklemesiAyarla([](std::chrono::milliseconds) {});
        UzakBildirimleriniKur();
    }
    ~ReklamOrtami()
    {
        // Gives background loads up to about ten seconds (1000 × 10 ms) to finish before the
        // waiting function is restored.
        for (int i = 0; i < 1000 && !waitForBackgroundWork(0); ++i)
            QTest::qWait(10);
        BaglantiBeklemesiAyarla(m_bekleme);
    }
    ReklamOrtami(const ReklamOrtami &) = delete;
    ReklamOrtami &operator=(const ReklamOrtami &) = delete;

    // An advertisement with a demo picture (JPEG); `resim` instead when given.
    void reklam(const Reklam &r, const QByteArray &resim = {})
    {
        // Positions count from 1 in the order of the calls: the third call stores sira 3, and its
        // bytes land at resimler[2].
        const int sira = int(resimler.size()) + 1;
        // The default banner shows the title, and its second colour is darkened more at each
        // position (factor 115 for the first, 175 for the fifth), so the stored pictures differ
        // from one another.
        const QByteArray bayt = !resim.isEmpty()
            ? resim
            : server::jpegYaz(server::afis(600, 400, r.baslik, QStringLiteral("Detaylar için tıklayınız"),
                                           QColor(0xB8, 0x3B, 0x2E), QColor(0xE0, 0x8A, 0x1E).darker(100 + 15 * sira)),
                              80);
        sunucu.veri().sql(QStringLiteral("INSERT INTO reklamlar (sira, baslik, arama, resim) VALUES (?, ?, ?, ?)"),
                          {sira, r.baslik, r.arama.isNull() ? QStringLiteral("") : r.arama, bayt});
        resimler.append(bayt);
    }
    void besReklam()
    {
        for (const Reklam &r : kBesReklam)
            reklam(r);
    }
    // The picture as the dialog decodes it.
    QImage resim(int sira) const { return QImage::fromData(resimler.at(sira - 1), "JPG"); }

    // Shows the advertisements (the count the main window read: all of them unless given) and runs
    // `adimlar` on the dialog once its first load has completed; what the call returned.
    QString goster(const std::function<void(Tacilisreklam &)> &adimlar, int adet = -1)
    {
        // The Recorder hands the next dialog to this callback, whose return value stands as the
        // dialog's result. The callback shows the dialog, runs adimlar only if the first load ends
        // within 15 s, and notes whether the dialog was closed.
        kayit.onNextDialog([&](QDialog &d) {
            auto &r = dynamic_cast<Tacilisreklam &>(d);
            d.show();
            if (yuklendi(r))
                adimlar(r);
            kapandi = !d.isVisible();
            return d.result();
        });
        // A negative adet means the number of stored advertisements, which is 5 after besReklam.
        return AcilisReklamlariniGoster(nullptr, bagc, bilgi, adet < 0 ? int(resimler.size()) : adet);
    }

    static bool yuklendi(Tacilisreklam &r)
    {
        // Processes events between checks until yukleniyor turns false or 15000 ms pass, and
        // returns false on time-out.
        return QTest::qWaitFor([&] { return !r.yukleniyor(); }, 15000);
    }
    // A key as the user presses it: to the control that has the focus.
    static void tus(Tacilisreklam &r, Qt::Key k)
    {
        // Falls back to the dialog itself when no child has the focus.
        QTest::keyClick(r.focusWidget() ? r.focusWidget() : &r, k);
    }

    services::Recorder kayit;
    testsupport::TestSunucusu sunucu;
    TSQLConnection bagc;
    TSonucBilgisi bilgi;
    QList<QByteArray> resimler;
    bool kapandi = false;

private:
    BaglantiBeklemesi m_bekleme;
};

class TestAcilisReklam : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ilkReklam()
    {
        ReklamOrtami o;
        o.besReklam();
        QString etiket, baslik, resimAdi, arama;
        QImage resim;
        // bekliyor starts true, so the check shows that the busy indicator gifstokara is hidden
        // after the first load.
        bool tuslarAcik = false, bekliyor = true;
        const QString komut = o.goster([&](Tacilisreklam &r) {
            // Label2 shows position / count, and Label1 shows the title.
            etiket = r.Label2->text();
            baslik = r.Label1->text();
            resim = r.cxImage1->resim();
            // The picture's accessible name is expected to be the advertisement's title.
            resimAdi = QAccessible::queryAccessibleInterface(r.cxImage1)->text(QAccessible::Name);
            arama = r.arama;
            tuslarAcik = r.Button1->isEnabled() && r.Button2->isEnabled();
            bekliyor = r.gifstokara->isVisible();
            QCOMPARE(r.size(), QSize(606, 480));
            QCOMPARE(r.cxImage1->size(), QSize(600, 400));
            QCOMPARE(r.cxImage1->cursor().shape(), Qt::PointingHandCursor);
            resimKaydet(&r, QStringLiteral("acilisreklam"));
            // Setting the zoom slider to 200 gives the second screenshot.
            r.cxImage1->yakinlik->setValue(200);
            resimKaydet(&r, QStringLiteral("acilisreklam-yakin"));
            // Kapat closes with no command, so goster returns an empty string.
            r.Button1xxx->click();
        });
        QCOMPARE(komut, QString());
        QVERIFY(o.kapandi);
        QCOMPARE(etiket, QStringLiteral("1 / 5"));
        QCOMPARE(baslik, kBesReklam[0].baslik);
        QCOMPARE(resimAdi, kBesReklam[0].baslik);
        QCOMPARE(arama, QStringLiteral("#KAMPANYA#"));
        QVERIFY(!resim.isNull());
        QCOMPARE(resim, o.resim(1));
        QVERIFY(tuslarAcik);
        QVERIFY(!bekliyor);
        // Exactly one dialog was recorded, of class Tacilisreklam with an empty title, and no
        // message box.
        QCOMPARE(o.kayit.shown().size(), 1);
        QCOMPARE(o.kayit.shown().first().className, QStringLiteral("Tacilisreklam"));
        QCOMPARE(o.kayit.shown().first().title, QString());
        QVERIFY(o.kayit.messages().isEmpty());
    }

    // Steps: '<' and '>' arrow keys, 'o' and 's' the previous and next buttons; each step waits
    // for its load.
    void sayfalama_data()
    {
        QTest::addColumn<QString>("adimlar");
        QTest::addColumn<int>("sira");
        QTest::newRow("previous button at the first") << "o" << 1;
        QTest::newRow("left arrow at the first") << "<" << 1;
        QTest::newRow("next button") << "s" << 2;
        QTest::newRow("right arrow") << ">" << 2;
        // > goes to 2, s goes to 3, and < goes back to 2.
        QTest::newRow("back again") << ">s<" << 2;
        // Four steps reach 5, and a further next neither wraps nor moves past the end.
        QTest::newRow("next button at the last") << ">>>>s" << 5;
        QTest::newRow("right arrow at the last") << "ssss>" << 5;
    }
    void sayfalama()
    {
        QFETCH(QString, adimlar);
        QFETCH(int, sira);
        ReklamOrtami o;
        o.besReklam();
        QString etiket, baslik, arama;
        QImage resim;
        o.goster([&](Tacilisreklam &r) {
            for (QChar c : adimlar) {
                if (c == u'<')
                    ReklamOrtami::tus(r, Qt::Key_Left);
                else if (c == u'>')
                    ReklamOrtami::tus(r, Qt::Key_Right);
                else
                    (c == u'o' ? r.Button1 : r.Button2)->click();
                // Each step waits for its load, since keys and buttons are ignored while a load
                // runs (see yuklemeSurerken).
                QVERIFY(ReklamOrtami::yuklendi(r));
            }
            QCOMPARE(r.sirasi, sira);
            etiket = r.Label2->text();
            baslik = r.Label1->text();
            arama = r.arama;
            resim = r.cxImage1->resim();
            QVERIFY(r.isVisible());
            // reject closes the dialog so that goster can return.
            r.reject();
        });
        QCOMPARE(etiket, QStringLiteral("%1 / 5").arg(sira));
        QCOMPARE(baslik, kBesReklam[sira - 1].baslik);
        QCOMPARE(arama, kBesReklam[sira - 1].arama);
        // The shown picture is compared with the decoded bytes stored at the same position.
        QCOMPARE(resim, o.resim(sira));
    }

    // How the dialog is left at a position, and the command the call returns.
    void kapanis_data()
    {
        QTest::addColumn<int>("sira");
        QTest::addColumn<QString>("nasil");
        QTest::addColumn<QString>("komut");
        // Any other key also closes the dialog, without a command.
        QTest::newRow("another key") << 1 << "A" << "";
        QTest::newRow("Escape") << 1 << "Escape" << "";
        QTest::newRow("Kapat") << 1 << "Kapat" << "";
        // Return goes to the Kapat button, which holds the focus when the dialog opens, as
        // tabIleResmeUlasilir checks.
        QTest::newRow("Enter lands on Kapat") << 1 << "Enter" << "";
        QTest::newRow("picture with the campaign") << 1 << "click" << "#KAMPANYA#";
        QTest::newRow("picture without a command") << 2 << "click" << "";
        QTest::newRow("picture with a part number") << 3 << "click" << "BALATA-100";
        // A command of blanks only counts as no command.
        QTest::newRow("picture with blanks only") << 5 << "click" << "";
        QTest::newRow("picture by Enter") << 4 << "Enter on picture" << "#YENİ#";
        QTest::newRow("picture by accessibility press") << 3 << "press" << "BALATA-100";
    }
    void kapanis()
    {
        QFETCH(int, sira);
        QFETCH(QString, nasil);
        QFETCH(QString, komut);
        ReklamOrtami o;
        o.besReklam();
        const QString gelen = o.goster([&](Tacilisreklam &r) {
            // Steps forward with the next button until the wanted position, waiting for each load
            // because clicks during a load are ignored.
            while (r.sirasi < sira) {
                r.Button2->click();
                QVERIFY(ReklamOrtami::yuklendi(r));
            }
            if (nasil == u"A")
                ReklamOrtami::tus(r, Qt::Key_A);
            else if (nasil == u"Escape")
                ReklamOrtami::tus(r, Qt::Key_Escape);
            else if (nasil == u"Kapat")
                r.Button1xxx->click();
            else if (nasil == u"Enter")
                ReklamOrtami::tus(r, Qt::Key_Return);
            else if (nasil == u"click")
                QTest::mouseClick(r.cxImage1, Qt::LeftButton);
            else if (nasil == u"Enter on picture") {
                // Puts the focus on the picture so that Return chooses it instead of pressing
                // Kapat.
                r.cxImage1->setFocus();
                QVERIFY(r.isVisible());
                ReklamOrtami::tus(r, Qt::Key_Return);
            } else {
                QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(r.cxImage1);
                QVERIFY(ai && ai->actionInterface());
                ai->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                // The accessibility press is given time to close the dialog.
                QTRY_VERIFY(!r.isVisible());
            }
        });
        // Every way of leaving has to close the dialog.
        QVERIFY(o.kapandi);
        QCOMPARE(gelen, komut);
    }

    void tabIleResmeUlasilir()
    {
        ReklamOrtami o;
        o.besReklam();
        o.goster([&](Tacilisreklam &r) {
            // Makes the dialog the active window so that key focus follows Tab; Kapat is expected
            // to hold the focus at first.
            QApplication::setActiveWindow(&r);
            QTRY_VERIFY(r.Button1xxx->hasFocus());
            QList<QWidget *> sira;
            // Four Tab presses must reach the picture and both paging buttons, in any order.
            for (int i = 0; i < 4; ++i) {
                ReklamOrtami::tus(r, Qt::Key_Tab);
                sira.append(QApplication::focusWidget());
            }
            QVERIFY(r.isVisible());
            QVERIFY(sira.contains(r.cxImage1));
            QVERIFY(sira.contains(r.Button1));
            QVERIFY(sira.contains(r.Button2));
            r.reject();
        });
        QVERIFY(o.kapandi);
    }

    void reklamYok()
    {
        ReklamOrtami o;
        o.besReklam();
        // With a count of 0 no dialog opens, even though five advertisements are stored. The call
        // returns an empty command, and the server is never asked for AcilisREklamVer.
        QCOMPARE(o.goster([](Tacilisreklam &) { QFAIL("no dialog without advertisements"); }, 0), QString());
        QVERIFY(o.kayit.shown().isEmpty());
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("AcilisREklamVer")), 0);
    }

    // The second picture is no JPEG: its title, position and command are shown, the first
    // picture stays.
    void cozulemeyenResim()
    {
        ReklamOrtami o;
        o.reklam(kBesReklam[0]);
        // The bytes of this second advertisement are text, not a picture.
        o.reklam({QStringLiteral("Bozuk resim"), QStringLiteral("BOZUK-1")}, QByteArray("no picture here"));
        QImage ilk, sonra;
        QString baslik, etiket;
        const QString komut = o.goster([&](Tacilisreklam &r) {
            ilk = r.cxImage1->resim();
            r.Button2->click();
            QVERIFY(ReklamOrtami::yuklendi(r));
            sonra = r.cxImage1->resim();
            baslik = r.Label1->text();
            etiket = r.Label2->text();
            // Clicking the picture still returns the broken advertisement's command, BOZUK-1.
            QTest::mouseClick(r.cxImage1, Qt::LeftButton);
        });
        QCOMPARE(ilk, o.resim(1));
        QCOMPARE(sonra, ilk);
        QCOMPARE(baslik, QStringLiteral("Bozuk resim"));
        QCOMPARE(etiket, QStringLiteral("2 / 2"));
        QCOMPARE(komut, QStringLiteral("BOZUK-1"));
        // A picture that does not decode raises no message box.
        QVERIFY(o.kayit.messages().isEmpty());
    }

    // The connection message once (error, OK), nothing shown, the buttons usable again; the
    // server's count is unknown, so "next" does not move.
    void sunucuYok()
    {
        ReklamOrtami o;
        o.besReklam();
        // All connections are refused, so even the first load fails.
        o.sunucu.baglantilariReddet(true);
        QString baslik = QStringLiteral("?"), etiket = QStringLiteral("?");
        bool bos = false, tuslarAcik = false, bekliyor = true;
        int sira = 0;
        o.goster(
            [&](Tacilisreklam &r) {
                baslik = r.Label1->text();
                etiket = r.Label2->text();
                // bos holds only if both the picture and the command are empty.
                bos = r.cxImage1->resim().isNull() && r.arama.isEmpty();
                tuslarAcik = r.Button1->isEnabled() && r.Button2->isEnabled();
                bekliyor = r.gifstokara->isVisible();
                ReklamOrtami::tus(r, Qt::Key_Right);
                QVERIFY(ReklamOrtami::yuklendi(r));
                sira = r.sirasi;
                r.reject();
            },
            5);
        // Exactly one message: the connection text, with a critical icon and a single Tamam
        // button.
        QCOMPARE(o.kayit.messageTexts(), QStringList{BaglantiKurulamiyorMetni()});
        QCOMPARE(o.kayit.messages().first().icon, int(QMessageBox::Critical));
        QCOMPARE(o.kayit.messages().first().buttons, QStringList{QStringLiteral("Tamam")});
        // Both labels stay empty instead of showing a position.
        QCOMPARE(baslik, QString());
        QCOMPARE(etiket, QString());
        QVERIFY(bos);
        QVERIFY(tuslarAcik);
        QVERIFY(!bekliyor);
        QCOMPARE(sira, 1);
    }

    // While a picture loads the buttons and arrow keys do nothing; a fetch that fails (here: no
    // answer within the time-out) is silent and leaves the shown advertisement; then paging works
    // again. Closing while a load runs frees the dialog under the load.
    void yuklemeSurerken()
    {
        ReklamOrtami o;
        o.besReklam();
        // A stalled call then fails after 1000 ms without an answer, which ends its load.
        o.bagc.SetParam(QStringLiteral("CommunicationTimeout"), QStringLiteral("1000"));
        QString sonrakiBaslik, kapanmadanEtiket;
        const QString komut = o.goster([&](Tacilisreklam &r) {
            // From here AcilisREklamVer gets no answer in time, so the next load stalls.
            o.sunucu.beklet(QStringLiteral("AcilisREklamVer"));
            ReklamOrtami::tus(r, Qt::Key_Right);
            QVERIFY(r.yukleniyor());
            // The position label moves to 2 / 5 at once, before the picture arrives.
            QCOMPARE(r.Label2->text(), QStringLiteral("2 / 5"));
            QVERIFY(!r.Button1->isEnabled() && !r.Button2->isEnabled());
            QVERIFY(r.gifstokara->isVisible());
            resimKaydet(&r, QStringLiteral("acilisreklam-yukleniyor"));
            // The arrow keys and the direct calls to Button2Click and Button1Click are all ignored
            // while loading, so the position stays 2.
            ReklamOrtami::tus(r, Qt::Key_Right);
            ReklamOrtami::tus(r, Qt::Key_Left);
            r.Button2Click();
            r.Button1Click();
            QCOMPARE(r.sirasi, 2);
            // After the time-out, the first advertisement's title, picture and command remain,
            // while the label keeps 2 / 5.
            QVERIFY(ReklamOrtami::yuklendi(r));
            QCOMPARE(r.Label1->text(), kBesReklam[0].baslik);
            QCOMPARE(r.cxImage1->resim(), o.resim(1));
            QCOMPARE(r.arama, QStringLiteral("#KAMPANYA#"));
            QCOMPARE(r.Label2->text(), QStringLiteral("2 / 5"));
            QVERIFY(r.Button1->isEnabled() && r.Button2->isEnabled());
            QVERIFY(!r.gifstokara->isVisible());

            // With the server answering again, Right goes from position 2 to 3 and loads the third
            // advertisement, kBesReklam[2].
            o.sunucu.hatalariTemizle();
            ReklamOrtami::tus(r, Qt::Key_Right);
            QVERIFY(ReklamOrtami::yuklendi(r));
            sonrakiBaslik = r.Label1->text();

            // Stalls another load from position 3 to 4 and closes with Escape while it runs; by
            // then the label already reads 4 / 5.
            o.sunucu.beklet(QStringLiteral("AcilisREklamVer"));
            ReklamOrtami::tus(r, Qt::Key_Right);
            kapanmadanEtiket = r.Label2->text();
            ReklamOrtami::tus(r, Qt::Key_Escape);
        });
        QVERIFY(o.kapandi);
        QCOMPARE(komut, QString());
        QCOMPARE(sonrakiBaslik, kBesReklam[2].baslik);
        QCOMPARE(kapanmadanEtiket, QStringLiteral("4 / 5"));
        // Waits for the stalled load to end after the dialog is gone; processEvents then runs any
        // events it posted, and no message box may appear.
        QVERIFY(waitForBackgroundWork(15000));
        QCoreApplication::processEvents();
        QVERIFY(o.kayit.messages().isEmpty());
    }
};

QTEST_MAIN(TestAcilisReklam)
#include "tst_acilisreklam.moc"
