/*
 * Drives the Tgirisform login dialog against a test server and the scripted outside-address
 * responder, while a Recorder captures message boxes, beeps and exit codes. init() gives each test
 * a fresh server, responder, recorder and connection. kullaniciEkle() seeds the server with the
 * DEMO user, and dialog() wires the connection, the result record and the KayitliAdimlar helper
 * into a shown, active dialog. girisYap() types, clicks and waits for the attempt to settle; each
 * test then checks messages, acceptance, the helper's recorded calls, the settings file and the
 * dialog's state.
 */
#include "httpyanitlayici.h"
#include "session/girisyardimcisi.h"
#include "session/kurulum.h"
#include "session/ortak.h"
#include "session/tgirisform.h"
#include "session/tinidosyasi.h"

#include "core/yonetim.h"
#include "platform/services/recorder.h"
#include "platform/widgets/busyindicator.h"
#include "remote/baglanti.h"
#include "support/testsunucusu.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Text the rejected-login rows expect from the recorder, shown as a warning.
const QString kHatali = QStringLiteral("Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !");
// Last message of every connection-failure path, shown as critical.
const QString kKurulamadi = QStringLiteral("Bağlantı Kurulamadı !");

// Records the steps of the higher layers; the customer selection answers as told (nothing: no
// choice).
struct KayitliAdimlar : TGirisYardimcisi {
    // Versions passed to GuncellemeIndir, in call order; empty means no update was started.
    QList<int> surumler;
    // Ids passed to IstekFormuAc; the rows expect the computer id "ABC".
    QStringList istekler;
    // Number of times the customer selection was shown.
    int cariSecimi = 0;
    // Unset answers as false, the same as an explicit cancel.
    std::optional<bool> cariCevap;

    // Counts the call and returns the scripted answer without showing anything.
    bool CariSecimiGoster(QWidget *, TSQLConnection &, TSonucBilgisi &) override
    {
        ++cariSecimi;
        return cariCevap.value_or(false);
    }
    void GuncellemeIndir(QWidget *, TSQLConnection &, int surum) override { surumler << surum; }
    void IstekFormuAc(QWidget *, const QString &id) override { istekler << id; }
};

// The defaults describe an accepted login: registered computer, type 3, active, and server version
// "5". Rows that set version 4 or 6 expect GuncellemeIndir with that number, while "5" expects
// none.
struct Kullanici {
    bool kayitli = true;
    int tip = 3;
    bool aktif = true;
    QString surum = QStringLiteral("5");
};

} // namespace

class TestGirisForm : public QObject {
    Q_OBJECT
    QTemporaryDir m_ayar;
    std::unique_ptr<testsupport::TestSunucusu> m_sunucu;
    std::unique_ptr<HttpYanitlayici> m_ip;
    std::unique_ptr<services::Recorder> m_rec;
    std::unique_ptr<TSQLConnection> m_bag;
    TSonucBilgisi m_bilgi;
    KayitliAdimlar m_adimlar;

    // Seeds the test server with user DEMO / AB12 of the given type and activity. Types 1 and 2
    // are tied to a seller; any other type is tied to customer C001. The computer is registered
    // only for kayitli, and the version setting is stored every time.
    void kullaniciEkle(const Kullanici &k)
    {
        auto &veri = m_sunucu->veri();
        server::YeniKullanici y;
        y.adi = QStringLiteral("DEMO");
        y.sifre = QStringLiteral("AB12");
        y.musteriTipi = k.tip;
        y.aktif = k.aktif;
        if (k.tip == 1 || k.tip == 2)
            y.saticino = veri.satici(QStringLiteral("SATICI"));
        else
            y.carino = veri.cari(QStringLiteral("C001"), QStringLiteral("DEMO OTOMOTIV"));
        server::kullaniciEkle(m_sunucu->store(), y);
        // "ABC" matches the disk serial that init() gives the recorder, so this registration is
        // for the dialog's own computer.
        if (k.kayitli)
            server::bilgisayarKaydet(m_sunucu->store(), QStringLiteral("ABC"), y.adi);
        m_sunucu->store().setSetting(QStringLiteral("surum"), k.surum);
    }

    // Wires the connection, result record and helper before showing the dialog, then waits until
    // it is active so simulated keys and clicks reach it.
    std::unique_ptr<Tgirisform> dialog()
    {
        auto d = std::make_unique<Tgirisform>();
        d->bagim = m_bag.get();
        d->Bilgim = &m_bilgi;
        d->yardimci = &m_adimlar;
        d->show();
        d->activateWindow();
        // Wrapped in a lambda because QVERIFY returns on failure, and a bare return is not allowed
        // in a function that returns a value; a failure still fails the test.
        [&] { QVERIFY(QTest::qWaitForWindowActive(d.get())); }();
        return d;
    }

    // Types the name and password, presses "Giriş" and waits for the decision.
    void girisYap(Tgirisform &d, const QString &ad, const QString &sifre)
    {
        // Cleared first because remembered settings may have filled the boxes, and keyClicks
        // appends to the existing text.
        d.adi->clear();
        d.sifre->clear();
        QTest::keyClicks(d.adi, ad);
        QTest::keyClicks(d.sifre, sifre);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        // An attempt is settled when the button is enabled again (back to idle), the dialog is
        // accepted, or an exit code has been recorded; the wait is bounded at 20000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(d.Button1->isEnabled() || d.result() == QDialog::Accepted
                                     || !m_rec->exitCodes().isEmpty(),
                                 20000);
    }

    // Permission bits of the settings file, or -1 when it does not exist. The 0777 mask drops the
    // file-type bits, so an owner-only file gives 0600.
    int dosyaKipi() const
    {
        struct stat st {};
        return ::stat(QFile::encodeName(Tgirisform::AyarDosyasi()).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Points the XDG configuration home at the temporary directory before any dialog is made,
        // for the whole run.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_ayar.path()));
        // The connection attempts need no real waits here.
        BaglantiBeklemesiAyarla([](std::chrono::milliseconds) {});
        UzakBildirimleriniKur();
    }

    void init()
    {
        // Every test starts with no settings file, which is the "missing" case rememberedSettings
        // relies on.
        QFile::remove(Tgirisform::AyarDosyasi());
        m_sunucu = std::make_unique<testsupport::TestSunucusu>();
        m_ip = std::make_unique<HttpYanitlayici>();
        m_ip->adimlar = {HttpYanitlayici::yanit("85.105.1.2\r\n")};
        Kurulum k;
        k.sunucuHost = m_sunucu->host();
        k.disIpAdresi = m_ip->adres(QStringLiteral("/ip.php")).toString();
        setKurulum(k);
        m_rec = std::make_unique<services::Recorder>();
        m_rec->facts.diskSerial = QStringLiteral("ABC");
        m_bag = std::make_unique<TSQLConnection>();
        // A dummy host name that loginPaths expects the dialog to replace with the host from
        // Kurulum; the port already points at the test server.
        m_bag->SetParam(QStringLiteral("HostName"), QStringLiteral("elsewhere.invalid"));
        m_bag->SetParam(QStringLiteral("Port"), QString::number(m_sunucu->port()));
        // Results and recorded helper calls are reset, so counts never carry over from an earlier
        // test.
        m_bilgi = TSonucBilgisi();
        m_adimlar = KayitliAdimlar();
    }

    // Everything is rebuilt in init(), so each test sees a new server, responder, recorder and
    // connection.
    void cleanup()
    {
        m_rec.reset();
        m_bag.reset();
        m_ip.reset();
        m_sunucu.reset();
    }

    void loginPaths_data()
    {
        QTest::addColumn<Kullanici>("kullanici");
        QTest::addColumn<QString>("ad");
        QTest::addColumn<QString>("sifre");
        QTest::addColumn<int>("cari"); // customer selection: -1 default step, 0 cancelled, 1 chosen
        QTest::addColumn<bool>("kabul");
        QTest::addColumn<QStringList>("mesajlar");
        // Versions expected in GuncellemeIndir calls.
        QTest::addColumn<QList<int>>("guncelleme");
        // Ids expected in IstekFormuAc calls.
        QTest::addColumn<QStringList>("istek");
        // Whether the settings file exists after the attempt.
        QTest::addColumn<bool>("ayar");

        const QStringList yok;
        const QList<int> hic;
        const QList<int> cikis{0};
        Kullanici musteri;
        // Typed in lower case and still accepted against DEMO / AB12, with the settings file
        // written.
        QTest::newRow("customer, typed in lower case") << musteri << "demo" << "ab12" << -1 << true << yok << hic << yok << true;
        QTest::newRow("wrong password") << musteri << "demo" << "ab13" << -1 << false << QStringList{kHatali} << hic << yok << false;
        QTest::newRow("wrong name") << musteri << "demo2" << "ab12" << -1 << false << QStringList{kHatali} << hic << yok << false;
        Kullanici pasif;
        pasif.aktif = false;
        // An inactive user gets the same message as a wrong password, yet the settings file is
        // still written.
        QTest::newRow("inactive: settings written first") << pasif << "demo" << "ab12" << -1 << false << QStringList{kHatali}
                                                          << hic << yok << true;
        // Both an older and a newer server version let the login through and start an update with
        // that version.
        for (int v : {4, 6}) {
            Kullanici k;
            k.surum = QString::number(v);
            QTest::addRow("server expects version %d", v) << k << "demo" << "ab12" << -1 << true << yok << QList<int>{v}
                                                           << yok << true;
        }
        Kullanici kayitsiz;
        kayitsiz.kayitli = false;
        // An unregistered computer opens the request form with its id and ends the program; no
        // message and no settings file.
        QTest::newRow("unregistered computer") << kayitsiz << "demo" << "ab12" << -1 << false << yok << hic
                                               << QStringList{"ABC"} << false;
        kayitsiz.surum = QStringLiteral("6");
        // Even with empty boxes, a version-6 server on an unregistered computer gets the update
        // first and then the request form.
        QTest::newRow("update first, then request form") << kayitsiz << "" << "" << -1 << false << yok << QList<int>{6}
                                                         << QStringList{"ABC"} << false;
        Kullanici temsilci;
        temsilci.tip = 1;
        // A representative (type 1) who picks a customer is accepted after the selection is shown
        // once.
        QTest::newRow("representative chooses") << temsilci << "demo" << "ab12" << 1 << true << yok << hic << yok << true;
        temsilci.tip = 2;
        // A type-2 representative who cancels the selection is not accepted, the program ends with
        // 0, and the settings file exists.
        QTest::newRow("representative cancels") << temsilci << "demo" << "ab12" << 0 << false << yok << hic << yok << true;
        Kullanici tip4;
        tip4.tip = 4;
        // Type 4 is accepted without any customer selection.
        QTest::newRow("type 4") << tip4 << "demo" << "ab12" << -1 << true << yok << hic << yok << true;
    }
    void loginPaths()
    {
        QFETCH(Kullanici, kullanici);
        QFETCH(QString, ad);
        QFETCH(QString, sifre);
        QFETCH(int, cari);
        QFETCH(bool, kabul);
        QFETCH(QStringList, mesajlar);
        QFETCH(QList<int>, guncelleme);
        QFETCH(QStringList, istek);
        QFETCH(bool, ayar);
        kullaniciEkle(kullanici);
        // Rows with -1 leave the answer unset, which the helper treats as a cancel.
        if (cari >= 0)
            m_adimlar.cariCevap = cari == 1;

        auto d = dialog();
        girisYap(*d, ad, sifre);

        QCOMPARE(m_rec->messageTexts(), mesajlar);
        QCOMPARE(d->result() == QDialog::Accepted, kabul);
        QCOMPARE(m_adimlar.surumler, guncelleme);
        QCOMPARE(m_adimlar.istekler, istek);
        // The selection is shown exactly once when the type is 1 or 2 and the computer is
        // registered, and never otherwise.
        QCOMPARE(m_adimlar.cariSecimi, (kullanici.tip == 1 || kullanici.tip == 2) && kullanici.kayitli ? 1 : 0);
        QCOMPARE(QFile::exists(Tgirisform::AyarDosyasi()), ayar);
        // Every path, accepted or not, points the shared connection at the server from Kurulum.
        QCOMPARE(m_bag->Param(QStringLiteral("HostName")), m_sunucu->host());
        // The program has ended when the login was not accepted and either a selection or the
        // request form came up. For example, the "representative cancels" row has cariSecimi 1 and
        // kabul false, so it expects exit code {0}.
        const bool cikti = !kabul && (m_adimlar.cariSecimi > 0 || !istek.isEmpty());
        QCOMPARE(m_rec->exitCodes(), cikti ? QList<int>{0} : QList<int>{});
        if (kabul) {
            QCOMPARE(m_bilgi.ADI, QStringLiteral("DEMO"));
            QCOMPARE(m_bilgi.MusteriTipi, kullanici.tip);
            QCOMPARE(m_bilgi.BILGISAYARID, QStringLiteral("ABC"));
            QCOMPARE(m_bilgi.Disip, QStringLiteral("85.105.1.2"));
            QCOMPARE(m_bilgi.BilgiSayarAdi, QStringLiteral("TESTPC"));
            QCOMPARE(m_ip->baglantiSayisi(), 2); // looked up again after the login call
        } else if (cikti) {
            // An ended program leaves the dialog hidden.
            QVERIFY(!d->isVisible());
        } else {
            // Back to idle for another try.
            QCOMPARE(d->Button1->text(), QStringLiteral("Giriş!"));
            QVERIFY(!d->RxGIFAnimator1->isVisible());
            // Focus goes back to the name box with all its text selected, ready to be retyped.
            QTRY_COMPARE(QApplication::focusWidget(), d->adi);
            QCOMPARE(d->adi->selectedText(), d->adi->text());
            QCOMPARE(m_rec->messages().first().icon, int(QMessageBox::Warning));
        }
    }

    // The server cannot be reached or its call fails: the error first, then the connection message.
    void connectionFailures_data()
    {
        QTest::addColumn<bool>("kapali");
        QTest::addColumn<QString>("hata");
        QTest::newRow("server down") << true << QString();
        QTest::newRow("login call raises") << false << QStringLiteral("Veritabanı kilitli");
    }
    void connectionFailures()
    {
        QFETCH(bool, kapali);
        QFETCH(QString, hata);
        // Default user: registered, type 3, active, version "5".
        kullaniciEkle({});
        if (kapali)
            m_sunucu->baglantilariReddet(true);
        else
            m_sunucu->hataVer(QStringLiteral("BuyukGetir"), hata);
        auto d = dialog();
        girisYap(*d, QStringLiteral("demo"), QStringLiteral("ab12"));

        const auto mesajlar = m_rec->messages();
        // One message for the refused server, two when the call raised.
        QCOMPARE(mesajlar.size(), hata.isEmpty() ? 1 : 2);
        if (!hata.isEmpty()) {
            QVERIFY2(mesajlar.first().text.contains(hata), qPrintable(mesajlar.first().text));
            QCOMPARE(mesajlar.first().icon, int(QMessageBox::NoIcon));
        }
        QCOMPARE(mesajlar.last().text, kKurulamadi);
        QCOMPARE(mesajlar.last().icon, int(QMessageBox::Critical));
        QVERIFY(d->result() != QDialog::Accepted);
        QVERIFY(m_rec->exitCodes().isEmpty());
        // The attempt never reached a decision, so no settings were written.
        QVERIFY(!QFile::exists(Tgirisform::AyarDosyasi()));
        QTRY_COMPARE(QApplication::focusWidget(), d->adi);

        // Each attempt looks the address up and calls the server again.
        m_sunucu->baglantilariReddet(false);
        m_sunucu->hatalariTemizle();
        m_rec->clear();
        girisYap(*d, QStringLiteral("demo"), QStringLiteral("ab12"));
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }

    // The outside-address service answers with empty text: the login stops before the server.
    void emptyOutsideAddress()
    {
        kullaniciEkle({});
        // A whitespace-only body trims to empty text, which stops the login before any server
        // call.
        m_ip->adimlar = {HttpYanitlayici::yanit(" \r\n")};
        auto d = dialog();
        girisYap(*d, QStringLiteral("demo"), QStringLiteral("ab12"));
        QCOMPARE(m_rec->messageTexts(), QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyiniz !")});
        QCOMPARE(m_rec->messages().first().icon, int(QMessageBox::Critical));
        QCOMPARE(m_sunucu->cagriSayisi(QStringLiteral("BuyukGetir")), 0);
        // The dialog is back to idle and ready for another try.
        QCOMPARE(d->Button1->text(), QStringLiteral("Giriş!"));
        QVERIFY(d->result() != QDialog::Accepted);
    }

    // While the outside address cannot be had the dialog keeps trying and shows it is busy;
    // "Vazgeç" ends the program.
    void outsideAddressRetriesUntilCancel()
    {
        kullaniciEkle({});
        // A single 503 step repeats, so every look-up of the outside address fails and keeps being
        // retried.
        m_ip->adimlar = {HttpYanitlayici::yanit("yok", 503)};
        auto d = dialog();
        QTest::keyClicks(d->adi, QStringLiteral("demo"));
        QTest::keyClicks(d->sifre, QStringLiteral("ab12"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        // Straight after the click, the dialog shows its busy state: new text, a disabled button
        // and a spinning animator.
        QCOMPARE(d->Button1->text(), QStringLiteral("Bağlanıyor..."));
        QVERIFY(!d->Button1->isEnabled());
        QVERIFY(d->RxGIFAnimator1->isVisible() && d->RxGIFAnimator1->isSpinning());
        // At least three look-ups happen without a message, so the failures are retried silently
        // rather than reported.
        QTRY_VERIFY_WITH_TIMEOUT(m_ip->baglantiSayisi() >= 3, 10000);
        QVERIFY(m_rec->messages().isEmpty());
        QCOMPARE(d->Button1->text(), QStringLiteral("Bağlanıyor..."));

        // "Vazgeç" ends the program with exit code 0 while the look-up is still being retried.
        QTest::mouseClick(d->Button2, Qt::LeftButton);
        QCOMPARE(m_rec->exitCodes(), QList<int>{0});
        QVERIFY(!d->isVisible());
        const int sayi = m_ip->baglantiSayisi();
        // 1500 ms is longer than the one-second retry wait, so no new connection means the retries
        // stopped with the dialog.
        QTest::qWait(1500);
        QCOMPARE(m_ip->baglantiSayisi(), sayi);
        // The server was never called, since no outside address was ever obtained.
        QCOMPARE(m_sunucu->cagriSayisi(QStringLiteral("BuyukGetir")), 0);
    }

    void enterKeys_data()
    {
        QTest::addColumn<QString>("kutu");
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QString>("uyari");
        QTest::addColumn<QString>("odak");
        // A name of only spaces counts as empty: a warning, and focus stays on the name box.
        QTest::newRow("empty name") << "adi" << "  " << "Lütfen kullanıcı adını giriniz !" << "adi";
        // A filled name moves focus to the password box without any message.
        QTest::newRow("name given") << "adi" << "demo" << "" << "sifre";
        QTest::newRow("empty password") << "sifre" << "" << "Lütfen kullanıcı şifresini giriniz !" << "sifre";
    }
    void enterKeys()
    {
        QFETCH(QString, kutu);
        QFETCH(QString, metin);
        QFETCH(QString, uyari);
        QFETCH(QString, odak);
        auto d = dialog();
        // The box is found by its object name, which is given in the kutu column.
        auto *edit = d->findChild<QLineEdit *>(kutu);
        edit->setFocus();
        QTest::keyClicks(edit, metin);
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), odak);
        QCOMPARE(d->result(), int(QDialog::Rejected));
        // The initial "Giriş" text, as opposed to "Giriş!", shows no login attempt took place.
        QCOMPARE(d->Button1->text(), QStringLiteral("Giriş")); // the login did not start
        if (uyari.isEmpty()) {
            // A valid entry shows nothing at all, neither a message nor a beep.
            QVERIFY(m_rec->shown().isEmpty());
            return;
        }
        QCOMPARE(m_rec->messageTexts(), QStringList{uyari});
        QCOMPARE(m_rec->messages().first().icon, int(QMessageBox::Warning));
        // The warning offers a single "Tamam" button and comes with exactly one beep.
        QCOMPARE(m_rec->messages().first().buttons, QStringList{QStringLiteral("Tamam")});
        QCOMPARE(m_rec->beeps().size(), 1);
    }

    void enterLogsIn_data()
    {
        QTest::addColumn<QString>("odak");
        QTest::addColumn<bool>("giris");
        QTest::newRow("password box") << "sifre" << true;
        QTest::newRow("Giriş focused") << "Button1" << true;
        QTest::newRow("Vazgeç focused") << "Button2" << false;
    }
    // Enter in a filled password box or on a focused "Giriş" logs in; on "Vazgeç" it cancels.
    void enterLogsIn()
    {
        QFETCH(QString, odak);
        QFETCH(bool, giris);
        kullaniciEkle({});
        auto d = dialog();
        QTest::keyClicks(d->adi, QStringLiteral("demo"));
        QTest::keyClicks(d->sifre, QStringLiteral("ab12"));
        // The widget is found by the object name given in the odak column.
        auto *w = d->findChild<QWidget *>(odak);
        w->setFocus();
        // Uses the keypad Enter key here, where enterKeys uses Return.
        QTest::keyClick(w, Qt::Key_Enter);
        if (giris) {
            QTRY_COMPARE_WITH_TIMEOUT(d->result(), int(QDialog::Accepted), 10000);
        } else {
            // Enter on "Vazgeç" ends the program with 0 without starting the login.
            QCOMPARE(m_rec->exitCodes(), QList<int>{0});
            QCOMPARE(d->Button1->text(), QStringLiteral("Giriş"));
        }
    }

    // "ayar.ini": missing → box checked and boxes empty; the name and password are always stored
    // after a matching login, only put back while the box is checked; the file is the owner's.
    void rememberedSettings_data()
    {
        QTest::addColumn<bool>("hatirla");
        QTest::newRow("remember") << true;
        QTest::newRow("do not remember") << false;
    }
    void rememberedSettings()
    {
        QFETCH(bool, hatirla);
        kullaniciEkle({});
        {
            auto d = dialog();
            // With no settings file, the box starts checked, both boxes are empty and focus is on
            // the name.
            QVERIFY(d->benihatirla->isChecked());
            QVERIFY(d->adi->text().isEmpty() && d->sifre->text().isEmpty());
            QCOMPARE(QApplication::focusWidget(), d->adi);
            d->benihatirla->setChecked(hatirla);
            girisYap(*d, QStringLiteral("demo"), QStringLiteral("ab12"));
            // The block destroys the first dialog before the file is read and a second dialog
            // opens.
            QCOMPARE(d->result(), int(QDialog::Accepted));
        }
        // The settings file is readable and writable by its owner only.
        QCOMPARE(dosyaKipi(), 0600);
        const TIniDosyasi ini(Tgirisform::AyarDosyasi());
        // The name and password are stored in upper case even though they were typed in lower
        // case, and they are stored whether or not the box was checked.
        QCOMPARE(ini.ReadString(QStringLiteral("kullanici"), QStringLiteral("isim")), QStringLiteral("DEMO"));
        QCOMPARE(ini.ReadString(QStringLiteral("kullanici"), QStringLiteral("sifre")), QStringLiteral("AB12"));
        // The checkbox state is stored as "1" or "0" under the key "hatırla".
        QCOMPARE(ini.ReadString(QStringLiteral("kullanici"), QStringLiteral("hatırla")), hatirla ? "1" : "0");

        // A second dialog reads the file back; it fills the boxes only when the stored flag is
        // "1".
        auto d = dialog();
        QCOMPARE(d->benihatirla->isChecked(), hatirla);
        QCOMPARE(d->adi->text(), hatirla ? QStringLiteral("DEMO") : QString());
        QCOMPARE(d->sifre->text(), hatirla ? QStringLiteral("AB12") : QString());
    }

    void layout()
    {
        auto d = dialog();
        // Fixed dialog size of 368 by 550.
        QCOMPARE(d->size(), QSize(368, 550));
        QCOMPARE(d->Label1->text(), QStringLiteral(" Kullanıcı Adı:"));
        QCOMPARE(d->Label2->text(), QStringLiteral(" Şifre:"));
        QCOMPARE(d->benihatirla->text(), QStringLiteral("Beni hatırla"));
        QCOMPARE(d->Button2->text(), QStringLiteral("Vazgeç"));
        QTest::keyClicks(d->sifre, QStringLiteral("ab"));
        // The password box upper-cases the typed text and shows one "*" per character.
        QCOMPARE(d->sifre->text(), QStringLiteral("AB"));
        QCOMPARE(d->sifre->displayText(), QStringLiteral("**"));
        // The label is the name box's buddy, so its shortcut moves focus to that box.
        QCOMPARE(d->Label1->buddy(), d->adi);
        QCOMPARE(d->adi->accessibleName(), QStringLiteral("Kullanıcı Adı"));
        QVERIFY(!d->RxGIFAnimator1->isVisible());
        // Tab order: Giriş, Vazgeç, Beni hatırla, name, password.
        d->Button1->setFocus();
        // Starts at "Giriş" and records the focused widget after each of four Tab presses.
        QStringList sira{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            sira << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(sira, (QStringList{"Button1", "Button2", "benihatirla", "adi", "sifre"}));
    }
};

QTEST_MAIN(TestGirisForm)
#include "tst_girisform.moc"
