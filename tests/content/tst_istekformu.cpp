/*
 * Tests the request-form address and the login step that opens that form. The address is built
 * from the web address stored by setKurulum and from the computer ID. The second test serves one
 * page from an in-process HTTP responder and intercepts the dialog through the Recorder. It then
 * closes the dialog with Button1 and checks the recorded title, class name, address and request
 * line.
 */
#include "content/girisadimlari.h"
#include "content/tformistekyeni.h"
#include "platform/services/recorder.h"
#include "session/httpyanitlayici.h"
#include "session/kurulum.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

class TestIstekFormu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void address()
    {
        Kurulum k;
        k.webAdresi = QStringLiteral("http://127.0.0.1:9080/");
        // setKurulum stores the web address that IstekFormuAdresi later reads. With a trailing
        // slash, the page name follows it directly, and the user field is a single blank.
        setKurulum(k);
        QCOMPARE(IstekFormuAdresi(QStringLiteral("ABC")),
                 QStringLiteral("http://127.0.0.1:9080/formmailgonder.aspx?carino=0&kullanici= &id=ABC"));
    }

    // The login's request-form step shows the window modally with its caption; the page of the
    // web site is asked for this computer's ID, and "Kapat" closes the window.
    void shownAndLoaded()
    {
        HttpYanitlayici web;
        web.adimlar = {HttpYanitlayici::yanit("<html><body>istek formu</body></html>")};
        Kurulum k;
        // kok() has no trailing slash, so one is added here. The expected address checked further
        // down is therefore kok() followed by the page path.
        k.webAdresi = web.kok() + QLatin1Char('/');
        setKurulum(k);

        services::Recorder rec;
        QUrl adres;
        bool kapandi = false;
        bool yuklendi = false;
        // The callback runs in place of the dialog's own modal loop, and its return value is what
        // IstekFormuAc receives as the dialog result.
        rec.onNextDialog([&](QDialog &d) -> int {
            auto &form = dynamic_cast<Tformistekyeni &>(d);
            adres = form.adres();
            d.show();
            // Waits up to 30 s for a connection to the responder. Without a web engine no page is
            // fetched, so the page counts as loaded.
            yuklendi = !WebMotoruVar() || QTest::qWaitFor([&] { return web.baglantiSayisi() > 0; }, 30000);
            form.Button1->click();
            kapandi = d.result() == QDialog::Accepted && !d.isVisible();
            return d.result();
        });
        // CariSecimiGoster is the only override and returns false; IstekFormuAc is the base
        // class's step under test.
        struct : TIcerikGirisAdimlari {
            bool CariSecimiGoster(QWidget *, TSQLConnection &, TSonucBilgisi &) override { return false; }
        } adimlar;
        adimlar.IstekFormuAc(nullptr, QStringLiteral("ABC"));

        QCOMPARE(rec.shown().size(), 1);
        QCOMPARE(rec.shown().first().title, QStringLiteral("Kolvex Otomotiv B2B İstek Formu"));
        QCOMPARE(rec.shown().first().className, QStringLiteral("Tformistekyeni"));
        QCOMPARE(adres, QUrl(web.kok() + QStringLiteral("/formmailgonder.aspx?carino=0&kullanici= &id=ABC")));
        QVERIFY(kapandi);
        QVERIFY(yuklendi);
        // Only with a web engine is a request made. The request line shows the blank sent as %20,
        // and the request text is printed on failure.
        if (WebMotoruVar())
            QVERIFY2(web.istekler.first().startsWith("GET /formmailgonder.aspx?carino=0&kullanici=%20&id=ABC HTTP/1.1"),
                     web.istekler.first().constData());
    }
};

int main(int argc, char **argv)
{
    // This runs before the QApplication is constructed; keep that order.
    WebMotoruHazirla();
    QApplication app(argc, argv);
    TestIstekFormu t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_istekformu.moc"
