/*
 * Downloads the new setup program, checks its signature when a key is configured, starts it and
 * ends the program. The dialog cannot be closed until the process has finished or failed. After
 * the first show, FormActivate prepares a temporary file. With a key it first fetches the
 * signature through imzaIste and imzaGeldi, then the setup through kurulumIste, whose headers,
 * chunks and end go to basliklarGeldi, veriGeldi and bitti. m_reply holds the one running request
 * and is cleared before any abort, so handlers arriving later find nothing to do. m_bitti marks
 * the end. NetHTTPClient1RequestError sets it on every failure and bitti sets it on success, and
 * both paths exit the process.
 */
#include "tdosyaindir.h"

#include "indirmeyaniti.h"

#include "platform/imza/imza.h"
#include "platform/services/mesaj.h"
#include "platform/services/services.h"
#include "platform/widgets/theme.h"
#include "session/kimlik.h"
#include "session/kurulum.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>


namespace {

// This is the transfer timeout, in milliseconds, for each request: 60 s without any data aborts
// it.
constexpr int kZamanAsimi = 60000;
// This number is shown after the version in the dialog's text.
constexpr int kSurum = 5;
// A signature is 64 bytes; a longer answer is not one.
constexpr qsizetype kEnBuyukImza = 4096;

} // namespace

Tdosyaindir::Tdosyaindir(QWidget *owner, int _y)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("dosyaindir"));
    setWindowTitle(QStringLiteral("Dosya İndir"));
    setFixedSize(543, 309);

    sLabel1 = new QLabel(this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sLabel1->setAlignment(Qt::AlignCenter);
    sLabel1->setWordWrap(true);
    sLabel1->setFont(widgets::programFontPx(27));
    sLabel1->setStyleSheet(QStringLiteral("color: #434C58;"));
    sLabel1->setText(QStringLiteral("Kolvex Otomotiv B2B Programının\nYeni versiyonu indirilecektir\n"
                                    "Lütfen Bekleyiniz...!\nVersion: ")
                     + QString::number(_y) + QLatin1Char('-') + QString::number(kSurum));

    bilgi = new QLabel(this);
    bilgi->setObjectName(QStringLiteral("bilgi"));
    bilgi->setFont(widgets::programFontPx(13, true));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(QStringLiteral("İndirme"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 16);
    layout->addWidget(sLabel1, 1);
    layout->addWidget(bilgi);
    layout->addWidget(ProgressBar1);

    m_adres = indirmeAdresi();
    // The limit is kept per dialog, and every size check below compares against it.
    enBuyukBoyut = kEnBuyukKurulum;
    NetHTTPClient1 = new QNetworkAccessManager(this);
}

Tdosyaindir::~Tdosyaindir()
{
    // The reply is disconnected before the abort, so the finished signal the abort raises never
    // reaches this dialog's slots during destruction.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QUrl Tdosyaindir::indirmeAdresi()
{
    QString sunucu = kurulum().indirmeSunucusu;
    // Trailing slashes are removed so the path does not get a double slash: a server ending in "/"
    // yields ".../exe/KolvexSetup.exe".
    while (sunucu.endsWith(QLatin1Char('/')))
        sunucu.chop(1);
    return QUrl(sunucu + QStringLiteral("/exe/KolvexSetup.exe"));
}

QUrl Tdosyaindir::imzaAdresi()
{
    QUrl adres = indirmeAdresi();
    // The signature's address is the setup's address with ".sig" added to its path only, so any
    // query part stays where it was.
    adres.setPath(adres.path() + QStringLiteral(".sig"));
    return adres;
}

QString Tdosyaindir::yerelDosya() { return YerelVeriKlasoru() + QStringLiteral("/KolvexSetup.exe"); }

QString Tdosyaindir::ilerlemeMetni(qint64 okunan, qint64 toplam) { return IlerlemeMetni(okunan, toplam); }

void Tdosyaindir::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Starts once the window has been painted.
    QTimer::singleShot(0, this, &Tdosyaindir::FormActivate);
}

// The update cannot be skipped: closing the window does nothing until the program ends.
void Tdosyaindir::closeEvent(QCloseEvent *event)
{
    // While the download runs, the close button is ignored.
    if (m_bitti)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void Tdosyaindir::reject()
{
    // QDialog maps Escape to reject(), so blocking it here keeps Escape from ending the download.
    if (m_bitti)
        QDialog::reject();
}

void Tdosyaindir::FormActivate()
{
    // This guard stops a repeated show from starting a second download.
    if (basladi)
        return;
    basladi = true;

    const QString yol = yerelDosya();
    QDir().mkpath(QFileInfo(yol).absolutePath());
    // A setup file left by an earlier run is removed before anything is fetched.
    if (QFile::exists(yol))
        QFile::remove(yol);

    // A key that does not decode stops the update: it must never run unchecked by mistake.
    const QString anahtar = kurulum().imzaAnahtari;
    if (!anahtar.isEmpty()) {
        m_anahtar = imza::acikAnahtarCoz(anahtar.toUtf8());
        // An empty result from the decoder means the configured key could not be read.
        if (m_anahtar.isEmpty()) {
            NetHTTPClient1RequestError(QStringLiteral("Kurulum ayarlarındaki imza anahtarı (imzaanahtari) okunamadı"));
            return;
        }
    }

    // The download goes to a temporary name; only a checked file gets the setup's name.
    m_dosya = std::make_unique<QTemporaryFile>(yol + QStringLiteral(".XXXXXX"));
    // The name template's XXXXXX becomes a unique suffix. The file is removed automatically when
    // m_dosya is reset, unless auto-removal has been switched off.
    if (!m_dosya->open()) {
        NetHTTPClient1RequestError(QStringLiteral("Dosya yazılamıyor: ") + m_dosya->errorString());
        return;
    }
    // Without a key the setup is fetched directly. With a key the signature must arrive first.
    if (m_anahtar.isEmpty())
        kurulumIste();
    else
        imzaIste();
}

QNetworkReply *Tdosyaindir::iste(const QUrl &adres)
{
    QNetworkRequest istek(adres);
    istek.setRawHeader("Accept",
                       "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;q=0.8");
    istek.setRawHeader("Accept-Language", "en-US,tr-TR;q=0.8,tr;q=0.6,en;q=0.4");
    // Accept-Encoding is left to the network layer, which offers gzip and deflate (and decodes them).
    istek.setHeader(QNetworkRequest::UserAgentHeader,
                    QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                                      "Gecko) Chrome/60.0.3112.32 Safari/537.36"));
    // Cookies are neither sent nor stored for these requests.
    istek.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    istek.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Redirects are followed, except those that go from HTTPS to HTTP.
    istek.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    istek.setTransferTimeout(kZamanAsimi);
    return NetHTTPClient1->get(istek);
}

void Tdosyaindir::imzaIste()
{
    m_reply = iste(imzaAdresi());
    // The signature is read as it arrives, so an over-long answer is cut off early instead of
    // being buffered whole.
    connect(m_reply, &QNetworkReply::readyRead, this, [this] { imzaTutuyor(); });
    connect(m_reply, &QNetworkReply::finished, this, &Tdosyaindir::imzaGeldi);
}

bool Tdosyaindir::imzaTutuyor()
{
    if (!m_reply)
        return false;
    m_imza += m_reply->readAll();
    // A 64-byte signature passes here. At 4097 bytes the request is aborted and the error is
    // shown.
    if (m_imza.size() <= kEnBuyukImza)
        return true;
    kes(QStringLiteral("Kurulum dosyasının imzası alınamadı: imza dosyası geçersiz"));
    return false;
}

void Tdosyaindir::imzaGeldi()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // deleteLater is called first, so the reply is freed on every path below.
    reply->deleteLater();
    // This last read picks up bytes that came with finished. If it aborted the request, kes has
    // already shown the error.
    if (!imzaTutuyor() || m_bitti)
        return;
    m_reply = nullptr;
    const int durum = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString neden;
    // Only a 200 status is accepted for the signature. A status of 0 falls through to the
    // network-error check.
    if (durum != 0 && durum != 200)
        neden = QStringLiteral("Sunucu yanıtı: %1 %2")
                    .arg(durum)
                    .arg(QString::fromLatin1(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()));
    else if (reply->error() != QNetworkReply::NoError)
        neden = reply->errorString();
    else if (m_imza.size() != imza::kImzaBoyu)
        neden = QStringLiteral("imza dosyası geçersiz");
    if (!neden.isEmpty()) {
        NetHTTPClient1RequestError(QStringLiteral("Kurulum dosyasının imzası alınamadı: ") + neden);
        return;
    }
    // m_imza is kept, so that bitti can check the setup against it.
    kurulumIste();
}

void Tdosyaindir::kurulumIste()
{
    m_reply = iste(m_adres);
    // metaDataChanged fires when the headers arrive, before any body bytes come.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Tdosyaindir::basliklarGeldi);
    connect(m_reply, &QNetworkReply::readyRead, this, &Tdosyaindir::veriGeldi);
    connect(m_reply, &QNetworkReply::finished, this, &Tdosyaindir::bitti);
}

// An announced length above the limit is refused before the body comes.
void Tdosyaindir::basliklarGeldi()
{
    if (!m_reply || m_bitti)
        return;
    const QByteArray kodlama = m_reply->rawHeader("Content-Encoding").trimmed();
    const bool sikistirilmis = !kodlama.isEmpty() && kodlama.compare("identity", Qt::CaseInsensitive) != 0;
    // The received count is 0 here because no body has been read yet. A missing or invalid length
    // gives -1 and passes.
    if (!sikistirilmis && BoyutAsildi(IcerikUzunlugu(m_reply->rawHeader("Content-Length")), 0, enBuyukBoyut))
        kes(QStringLiteral("Kurulum dosyası çok büyük (en çok %1 MB)").arg(enBuyukBoyut / 1048576));
}

void Tdosyaindir::kes(const QString &hata)
{
    if (QNetworkReply *reply = m_reply) {
        // m_reply is cleared before the abort, so any handler already queued returns early. The
        // disconnect stops the finished signal that the abort raises.
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    NetHTTPClient1RequestError(hata);
}

void Tdosyaindir::NetHTTPClient1ReceiveData(qint64 toplam, qint64 okunan)
{
    // A missing length (-1) leaves the progress display as it was.
    if (toplam <= 0)
        return;
    bilgi->setText(ilerlemeMetni(okunan, toplam));
    const IlerlemeCubugu c = IlerlemeHesapla(okunan, toplam);
    ProgressBar1->setMaximum(c.enCok);
    ProgressBar1->setValue(c.deger);
}

void Tdosyaindir::veriGeldi()
{
    if (!m_reply || !m_dosya || m_bitti)
        return;
    const QByteArray parca = m_reply->readAll();
    if (parca.isEmpty())
        return;
    // The limit is checked before writing, so the file never holds more than the limit. With the
    // limit 10 bytes away, a 20-byte chunk aborts the download.
    if (BoyutAsildi(-1, m_okunan + parca.size(), enBuyukBoyut)) {
        kes(QStringLiteral("Kurulum dosyası çok büyük (en çok %1 MB)").arg(enBuyukBoyut / 1048576));
        return;
    }
    if (m_dosya->write(parca) != parca.size()) {
        kes(QStringLiteral("Dosya yazılamıyor: ") + m_dosya->errorString());
        return;
    }
    m_okunan += parca.size();
    // The announced length is read again for each chunk and used as the progress total.
    NetHTTPClient1ReceiveData(IcerikUzunlugu(m_reply->rawHeader("Content-Length")), m_okunan);
}

void Tdosyaindir::bitti()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    reply->deleteLater();
    // This drains the bytes that came with finished. A size or write failure there sets m_bitti
    // through kes.
    veriGeldi();
    if (m_bitti)
        return;
    // m_reply is cleared only after veriGeldi, which needs it.
    m_reply = nullptr;

    IndirmeYaniti y;
    y.durum = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    y.durumMetni = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    if (reply->error() != QNetworkReply::NoError)
        y.agHatasi = reply->errorString();
    y.uzunluk = reply->rawHeader("Content-Length");
    y.kodlama = reply->rawHeader("Content-Encoding");
    y.alinan = m_okunan;
    y.imzaIsteniyor = !m_anahtar.isEmpty();
    if (const QString hata = IndirmeHatasi(y, enBuyukBoyut); !hata.isEmpty()) {
        NetHTTPClient1RequestError(hata);
        return;
    }
    // The file is flushed so that the mapping and the rename see every written byte.
    if (!m_dosya->flush()) {
        NetHTTPClient1RequestError(QStringLiteral("Dosya yazılamıyor: ") + m_dosya->errorString());
        return;
    }
    if (!m_anahtar.isEmpty()) {
        // Checked over the bytes on disk, which are the ones that will run.
        uchar *bellek = m_dosya->map(0, m_dosya->size());
        // A failed mapping leaves bellek null, which counts as an invalid signature.
        const bool gecerli = bellek && imza::dogrula(m_anahtar, bellek, std::size_t(m_dosya->size()), m_imza);
        if (bellek)
            m_dosya->unmap(bellek);
        if (!gecerli) {
            NetHTTPClient1RequestError(QStringLiteral("Kurulum dosyasının imzası doğrulanamadı"));
            return;
        }
    }

    const QString yol = yerelDosya();
    // Owner read/write/execute, group and others read/execute.
    m_dosya->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                            | QFileDevice::ExeOther);
    if (QFile::exists(yol))
        QFile::remove(yol);
    // The file's name changes from the temporary one to the setup's path. Auto-removal is switched
    // off afterwards, so the reset keeps the renamed file.
    if (!m_dosya->rename(yol)) {
        NetHTTPClient1RequestError(QStringLiteral("Dosya yazılamıyor: ") + m_dosya->errorString());
        return;
    }
    m_dosya->setAutoRemove(false);
    m_dosya.reset();
    // m_bitti is set before accept(), so the overridden close and reject no longer block.
    m_bitti = true;
    services::current().startProcess(yol, {QStringLiteral("/silent")});
    services::current().exitProcess(0);
    accept();
}

void Tdosyaindir::NetHTTPClient1RequestError(const QString &hata)
{
    // m_bitti is set first, so handlers arriving later return early and the dialog may close.
    m_bitti = true;
    m_dosya.reset(); // the temporary file goes with it
    services::MesajGoster(QStringLiteral("Hata Oluştu !\r\nHata: ") + hata, services::mtError, {services::mbOK},
                          services::mbOK);
    // After the message the program exits, and QDialog::reject is called directly, bypassing the
    // override.
    services::current().exitProcess(0);
    QDialog::reject();
}
