// The fault table of the content, mail, payment and representative screens: announcements,
// the news line, the payment tab, the mail and request forms, the customer choice and the
// sales reports.

#include "arizatablosu.h"

#include "content/tacilisicerigi.h"
#include "content/tduyurularsayfasi.h"
#include "content/tformistekyeni.h"
#include "content/tkullanicikayit.h"
#include "content/tmailform.h"
#include "platform/widgets/marquee.h"
#include "sales/satis.h"
#include "sales/traporform.h"
#include "sales/tseccari.h"
#include "session/kurulum.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTableWidget>

using namespace arizatablosu;

namespace {

// The mail and payment screens show these texts of their own instead of the general connection
// message. The "\r\n" breaks are part of the expected text.
const QString kMailHatasi = QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !");
const QString kOdemeHatasi = QStringLiteral("Bağlantı Hatası \r\nLütfen Sonra Tekrar Deneyiniz !");

void mailGonder(Ortam &o)
{
    // The mail form is a dialog the screen opens, so it is filled and sent inside the pencere
    // callback that the recorder calls when the dialog appears.
    o.pencere = [](QDialog &d) {
        auto &m = dynamic_cast<Tmailform &>(d);
        m.baslik->setText(QStringLiteral("Fatura sorusu"));
        m.konu->setPlainText(QStringLiteral("Son faturamız\nhakkında"));
        m.Button2Click();
        // Sending runs in the background. Waiting until gonderiliyor turns false lets the result
        // message be recorded before the form closes. After 20 seconds only a warning is written
        // and the form is closed anyway.
        if (!QTest::qWaitFor([&] { return !m.gonderiliyor(); }, 20000))
            qWarning("the mail is still being sent");
        return int(QDialog::Rejected);
    };
    // The menu action opens the mail form, which the callback above then fills and sends.
    o.form->M1->trigger();
}

QList<Ekran> ekranListesi()
{
    QList<Ekran> l;
    {
        Ekran e;
        e.ad = QStringLiteral("announcements");
        e.yontem = QStringLiteral("AcilisEkranlarVer2");
        e.hazirla = [](Ortam &o) { o.sekmeyeGec(o.form->sTabSheetduyuru); };
        e.eylem = e.hazirla;
        e.baglantiYok = {kBaglanti};
        e.cagriHatasi = {kHataMetni};
        // Row count plus the grid's enabled state, so a failure that empties or disables the grid
        // counts as changed data.
        e.veri = [](Ortam &o) -> QString {
            return QString::number(o.form->duyurular->cxGridduyuru->rowCount())
                   + (o.form->duyurular->cxGridduyuru->isEnabled() ? QStringLiteral("|on") : QStringLiteral("|off"));
        };
        e.basarili = [](Ortam &o) { return o.form->duyurular->cxGridduyuru->rowCount() > 0; };
        l << e;
    }
    {
        Ekran e;
        e.ad = QStringLiteral("news line");
        e.yontem = QStringLiteral("KayanYaziGetir");
        e.eylem = [](Ortam &o) {
            // The loader gets its own clone of the connection and a shared pointer to the content
            // object. It runs as background work, which sakinles in calistir then waits for.
            std::shared_ptr<TSQLConnection> klon = o.form->bagc.Clone();
            std::shared_ptr<TAcilisIcerigi> icerik = o.form->icerik;
            Async([klon, icerik] { icerik->KayanYaziYukle(*klon); })->Await([] {});
        };
        // The same load prepares the row, so the text compared after the failure is the one loaded
        // while the server answered.
        e.hazirla = e.eylem;
        e.baglantiYok = {kBaglanti};
        e.cagriHatasi = {kHataMetni};
        // The news line must keep its text after a failed load.
        e.veri = [](Ortam &o) { return o.form->kayanyazi->text(); };
        l << e;
    }
    // The other start-up steps: a banner and the advertisement count are silent on an error of
    // the call; the tab counters show it.
    struct Adim {
        const char *ad;
        const char *yontem;
        // Pointer to the content step that takes a connection; it is called through ->* on the
        // shared content object.
        void (TAcilisIcerigi::*adim)(TSQLConnection &);
        // false: a failed call shows no message, so cagriHatasi stays empty for that row.
        bool hataGosterilir;
    };
    for (const Adim &a : {Adim{"main banner", "BannerResimVer", &TAcilisIcerigi::BannerREsimAl, false},
                          Adim{"advertisement count", "AcilisReklamAdet", &TAcilisIcerigi::AcilisReklamAdetAl, false},
                          Adim{"tab counters", "BalonGetir", &TAcilisIcerigi::BalonYaz, true}}) {
        Ekran e;
        e.ad = QString::fromLatin1(a.ad);
        e.yontem = QString::fromLatin1(a.yontem);
        // The step is captured by value, so each row's action keeps its own member pointer after
        // the loop ends.
        e.eylem = [adim = a.adim](Ortam &o) {
            std::shared_ptr<TSQLConnection> klon = o.form->bagc.Clone();
            std::shared_ptr<TAcilisIcerigi> icerik = o.form->icerik;
            Async([klon, icerik, adim] { ((*icerik).*adim)(*klon); })->Await([] {});
        };
        e.hazirla = e.eylem;
        e.baglantiYok = {kBaglanti};
        e.cagriHatasi = a.hataGosterilir ? QStringList{kHataMetni} : QStringList();
        // The tab captions joined with '|'. A failed step must leave every caption unchanged.
        e.veri = [](Ortam &o) -> QString {
            QStringList basliklar;
            for (int i = 0; i < o.form->sPageControl1->count(); ++i)
                basliklar << o.form->sPageControl1->tabText(i);
            return basliklar.join(QLatin1Char('|'));
        };
        // Only the advertisement count has an effect that can be checked once the server is back.
        if (e.yontem == QStringLiteral("AcilisReklamAdet"))
            e.basarili = [](Ortam &o) { return o.form->icerik->acilisAdet() > 0; };
        l << e;
    }
    {
        Ekran e;
        e.ad = QStringLiteral("payment tab");
        e.yontem = QStringLiteral("CariDurumVer");
        e.eylem = [](Ortam &o) { o.sekmeyeGec(o.form->ss); };
        // The payment tab shows its own text, both for a refused connection and for a failed call.
        e.baglantiYok = {kOdemeHatasi};
        e.cagriHatasi = {kOdemeHatasi};
        // Back on the stock list.
        e.veri = [](Ortam &o) { return o.form->sPageControl1->currentWidget()->objectName(); };
        e.basariMesajlari = std::nullopt; // the page, or a warning when no browser is found
        // Once the server answers, the payment tab stays the current page instead of going back to
        // the stock list.
        e.basarili = [](Ortam &o) { return o.form->sPageControl1->currentWidget() == o.form->ss; };
        l << e;
    }
    {
        Ekran e;
        e.ad = QStringLiteral("mail form");
        e.yontem = QStringLiteral("MailGonserCariNormal");
        e.eylem = mailGonder;
        // A refused connection gives the general connection message first and the mail form's own
        // message after it.
        e.baglantiYok = {kBaglanti, kMailHatasi};
        e.cagriHatasi = {kMailHatasi};
        e.basariMesajlari = QStringList{QStringLiteral("Mail Gönderildi !")};
        l << e;
    }
    {
        Ekran e;
        e.ad = QStringLiteral("password request form");
        e.yontem = QStringLiteral("MobilCariBilgisiGetir");
        e.eylem = [](Ortam &o) { o.form->N4->trigger(); };
        e.baglantiYok = {kBaglanti};
        e.cagriHatasi = {kHataMetni};
        l << e;
    }
    {
        Ekran e;
        e.ad = QStringLiteral("customer choice");
        e.yontem = QStringLiteral("CariAra");
        // The customer choice and sales reports rows log in with this computer id instead of
        // DEMO-MUSTERI.
        e.bilgisayarId = QStringLiteral("DEMO-TEMSILCI");
        e.eylem = [](Ortam &o) {
            o.pencere = [](QDialog &d) {
                auto &dlg = dynamic_cast<Tseccari &>(d);
                // sBitBtn2 runs the listing that calls CariAra; the dialog is then closed with
                // Rejected.
                dlg.sBitBtn2->click();
                return int(QDialog::Rejected);
            };
            satis::CariSecimiGoster(o.form.get(), o.form->bagc, o.form->sbilgi);
        };
        // The two counts on opening and the listing each try once.
        e.baglantiYok = {kBaglanti, kBaglanti, kBaglanti};
        e.cagriHatasi = {kHataMetni};
        l << e;
    }
    {
        Ekran e;
        e.ad = QStringLiteral("sales reports");
        e.yontem = QStringLiteral("RaporAlinanSiparisler");
        e.bilgisayarId = QStringLiteral("DEMO-TEMSILCI");
        e.eylem = [](Ortam &o) {
            o.pencere = [](QDialog &d) {
                // Button1 asks for the report, which is the call that RaporAlinanSiparisler
                // faults.
                dynamic_cast<Traporform &>(d).Button1->click();
                return int(QDialog::Rejected);
            };
            o.form->R1->trigger();
        };
        e.baglantiYok = {}; // nothing happens
        e.cagriHatasi = {kHataMetni};
        l << e;
    }
    return l;
}

} // namespace

class TestArizaTablosuIcerik : public QObject {
    Q_OBJECT
    ArizaTablosu m_tablo{ekranListesi()};

private Q_SLOTS:
    void initTestCase()
    {
        m_tablo.basla();
        // This setup holds for every row of this executable, and it is set after basla.
        Kurulum k;
        k.webAdresi = QStringLiteral("http://127.0.0.1:9/"); // the payment page: nobody answers
        setKurulum(k);
    }
    void cleanupTestCase() { m_tablo.bitir(); }

    void ekranlar_data() { m_tablo.satirlar(); }
    void ekranlar() { m_tablo.calistir(); }
};

int main(int argc, char **argv)
{
    // Uses its own main instead of QTEST_MAIN so that the browser engine is prepared before the
    // QApplication is created.
    WebMotoruHazirla(); // the payment tab embeds the browser
    QApplication app(argc, argv);
    TestArizaTablosuIcerik t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_arizatablosu_icerik.moc"
