/*
 * Builds the card-payment address for the session's account and opens it when the tab is shown.
 * ssShow first gets the balance text through CariDurumAl on a cloned connection. It then passes
 * that text, with the account number and name, to SanalPosAdresi. The address goes to the embedded
 * view when IEVersiyonVer and WebMotoruVar allow it, else to the program at ChromeYoluVer, else a
 * warning is shown. m_adres is set only when one of the first two ways is taken.
 */
#include "tsanalpossayfasi.h"

#include "tformistekyeni.h"

#include "platform/services/services.h"
#include "remote/uzakcagri.h"
#include "session/kimlik.h"
#include "session/kurulum.h"
#include "session/ortak.h"

#include <QLabel>
#include <QVBoxLayout>

#ifdef KOLVEX_WEBENGINE
#include <QWebEngineView>
#endif

QUrl SanalPosAdresi(const QString &webAdresi, int carino, const QString &cariAdi, const QString &bakiye)
{
    // Everything that could end or change a value is encoded; "1.500,00" stays as it is.
    const auto kodla = [](const QString &deger) {
        // toPercentEncoding keeps unreserved characters and the four in ",:@/" as they are and
        // writes every other character as UTF-8 percent escapes. A name with "&" or "=" therefore
        // cannot start a new query item; for example, "A&B" becomes "A%26B".
        return QString::fromLatin1(QUrl::toPercentEncoding(deger, QByteArrayLiteral(",:@/")));
    };
    const QString adres = webAdresi + QStringLiteral("tarvokart.html?carino=") + QString::number(carino)
                          + QStringLiteral("&sube=MERKEZ&firmasi=") + kodla(cariAdi) + QStringLiteral("&bakiye=")
                          + kodla(bakiye);
    // In StrictMode, a character not allowed in a URL makes the result invalid instead of being
    // corrected.
    return QUrl(adres, QUrl::StrictMode);
}

TSanalPosSayfasi::TSanalPosSayfasi(TSanalPosBaglam baglam, QWidget *parent) : QWidget(parent), b(std::move(baglam))
{
    setObjectName(QStringLiteral("TSanalPosSayfasi"));
#ifdef KOLVEX_WEBENGINE
    sitem = new QWebEngineView(this);
#else
    // Builds without the web engine put a word-wrapped label in the same slot, so sitem and the
    // layout are set either way.
    auto *yer = new QLabel(this);
    yer->setAlignment(Qt::AlignCenter);
    yer->setWordWrap(true);
    sitem = yer;
#endif
    sitem->setObjectName(QStringLiteral("sitem"));
    sitem->setAccessibleName(QStringLiteral("Sanal Pos Ödeme Sayfası"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(sitem);
}

QString TSanalPosSayfasi::CariDurumAl()
{
    QString durum;
    try {
        // The call runs on its own clone rather than on b.bagc. The unique_ptr frees the clone
        // when the block ends, on success or on exception.
        const std::unique_ptr<TSQLConnection> klon = b.bagc.Clone();
        UzakCagri(*klon, Acilis::Sessiz, [&](TServerMethods1Client &p) { durum = p.CariDurumVer(b.sbilgi.CARINO); });
    } catch (const std::exception &) {
        // Any exception gives an empty text, which ssShow treats as a connection failure.
        durum.clear();
    }
    return durum;
}

void TSanalPosSayfasi::ssShow()
{
    const QString bakiye = CariDurumAl();
    // An empty balance stops here: the error is shown and, when it is set, stokListesineDon
    // switches back to the stock list.
    if (bakiye.isEmpty()) {
        MesajGoster(QStringLiteral("Bağlantı Hatası \r\nLütfen Sonra Tekrar Deneyiniz !"), mtError, {mbOK}, mbOK);
        if (b.stokListesineDon)
            b.stokListesineDon();
        return;
    }
    const QUrl adres = SanalPosAdresi(kurulum().webAdresi, b.sbilgi.CARINO, b.sbilgi.CariAdi, bakiye);
    // Any engine the program embeds shows the page; without one, Chrome does.
    if (IEVersiyonVer() > 0 && WebMotoruVar()) {
        m_adres = adres;
#ifdef KOLVEX_WEBENGINE
        // The cast holds because this line is compiled only in builds where sitem is a
        // QWebEngineView.
        static_cast<QWebEngineView *>(sitem)->load(adres);
#endif
        return;
    }
    const QString chrome = ChromeYoluVer();
    if (!chrome.trimmed().isEmpty()) {
        m_adres = adres;
        // The address is already encoded; encoding it again would spoil the values.
        services::current().startProcess(chrome, {QStringLiteral("--start-maximized"),
                                                  QString::fromLatin1(adres.toEncoded())});
        return;
    }
    MesajGoster(QStringLiteral("Sisteminiz Güvenli Değil\r\nÖdeme Alamıyoruz !\r\nLütfen Windows'u güncelleyiniz"),
                mtWarning, {mbOK}, mbOK);
}
