#include "tdosyaindir.h"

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
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

constexpr int kZamanAsimi = 60000;
constexpr int kSurum = 5;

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
    NetHTTPClient1 = new QNetworkAccessManager(this);
}

Tdosyaindir::~Tdosyaindir()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QUrl Tdosyaindir::indirmeAdresi()
{
    QString sunucu = kurulum().indirmeSunucusu;
    while (sunucu.endsWith(QLatin1Char('/')))
        sunucu.chop(1);
    return QUrl(sunucu + QStringLiteral("/exe/KolvexSetup.exe"));
}

QString Tdosyaindir::yerelDosya() { return YerelVeriKlasoru() + QStringLiteral("/KolvexSetup.exe"); }

QString Tdosyaindir::ilerlemeMetni(qint64 okunan, qint64 toplam)
{
    QLocale yerel;
    yerel.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto f = [&](double v) { return yerel.toString(v, 'f', 2); };
    const double mb = 1048576.0;
    return QStringLiteral("Bilgi: %") + f(double(okunan) / double(toplam) * 100.0) + QStringLiteral("  İndirilen: ")
        + f(double(okunan) / mb) + QLatin1Char('/') + f(double(toplam) / mb) + QStringLiteral(" Mb");
}

void Tdosyaindir::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Starts once the window has been painted.
    QTimer::singleShot(0, this, &Tdosyaindir::FormActivate);
}

// The update cannot be skipped: closing the window does nothing until the program ends.
void Tdosyaindir::closeEvent(QCloseEvent *event)
{
    if (m_bitti)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void Tdosyaindir::reject()
{
    if (m_bitti)
        QDialog::reject();
}

void Tdosyaindir::FormActivate()
{
    if (basladi)
        return;
    basladi = true;

    const QString yol = yerelDosya();
    QDir().mkpath(QFileInfo(yol).absolutePath());
    if (QFile::exists(yol))
        QFile::remove(yol);
    m_dosya = std::make_unique<QSaveFile>(yol);
    if (!m_dosya->open(QIODevice::WriteOnly)) {
        NetHTTPClient1RequestError(QStringLiteral("Dosya yazılamıyor: ") + m_dosya->errorString());
        return;
    }

    QNetworkRequest istek(m_adres);
    istek.setRawHeader("Accept",
                       "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;q=0.8");
    istek.setRawHeader("Accept-Language", "en-US,tr-TR;q=0.8,tr;q=0.6,en;q=0.4");
    // Accept-Encoding is left to the network layer, which offers gzip and deflate (and decodes them).
    istek.setHeader(QNetworkRequest::UserAgentHeader,
                    QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                                      "Gecko) Chrome/60.0.3112.32 Safari/537.36"));
    istek.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    istek.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    istek.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    istek.setTransferTimeout(kZamanAsimi);

    m_reply = NetHTTPClient1->get(istek);
    connect(m_reply, &QNetworkReply::readyRead, this, &Tdosyaindir::veriGeldi);
    connect(m_reply, &QNetworkReply::finished, this, &Tdosyaindir::bitti);
}

void Tdosyaindir::NetHTTPClient1ReceiveData(qint64 toplam, qint64 okunan)
{
    if (toplam <= 0)
        return;
    bilgi->setText(ilerlemeMetni(okunan, toplam));
    // The bar counts in KiB for files too large for its int range.
    const qint64 olcek = toplam > INT_MAX ? 1024 : 1;
    ProgressBar1->setMaximum(int(toplam / olcek));
    ProgressBar1->setValue(int(std::min(okunan, toplam) / olcek));
}

void Tdosyaindir::veriGeldi()
{
    if (!m_reply || !m_dosya)
        return;
    const QByteArray parca = m_reply->readAll();
    if (parca.isEmpty())
        return;
    if (m_dosya->write(parca) != parca.size()) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        NetHTTPClient1RequestError(QStringLiteral("Dosya yazılamıyor: ") + m_dosya->errorString());
        return;
    }
    m_okunan += parca.size();
    NetHTTPClient1ReceiveData(m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), m_okunan);
}

void Tdosyaindir::bitti()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    reply->deleteLater();
    veriGeldi();
    if (m_bitti)
        return;

    const int durum = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant uzunluk = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool sikistirilmis = !reply->rawHeader("Content-Encoding").isEmpty()
        && reply->rawHeader("Content-Encoding").compare("identity", Qt::CaseInsensitive) != 0;
    QString hata;
    if (durum != 0 && (durum < 200 || durum > 299))
        hata = QStringLiteral("Sunucu yanıtı: %1 %2")
                   .arg(durum)
                   .arg(QString::fromLatin1(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()));
    else if (reply->error() != QNetworkReply::NoError)
        hata = reply->errorString();
    else if (uzunluk.isValid() && !sikistirilmis && m_dosya->size() != uzunluk.toLongLong())
        hata = QStringLiteral("Dosya eksik indirildi (%1 / %2 bayt)").arg(m_dosya->size()).arg(uzunluk.toLongLong());
    else if (m_dosya->size() == 0)
        hata = QStringLiteral("Sunucudan boş dosya geldi");
    if (!hata.isEmpty()) {
        NetHTTPClient1RequestError(hata);
        return;
    }

    m_dosya->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                            | QFileDevice::ExeOther);
    if (!m_dosya->commit()) {
        NetHTTPClient1RequestError(QStringLiteral("Dosya yazılamıyor: ") + m_dosya->errorString());
        return;
    }
    m_dosya.reset();
    m_bitti = true;
    services::current().startProcess(yerelDosya(), {QStringLiteral("/silent")});
    services::current().exitProcess(0);
    accept();
}

void Tdosyaindir::NetHTTPClient1RequestError(const QString &hata)
{
    m_bitti = true;
    if (m_dosya)
        m_dosya->cancelWriting();
    m_dosya.reset();
    services::MesajGoster(QStringLiteral("Hata Oluştu !\r\nHata: ") + hata, services::mtError, {services::mbOK},
                          services::mbOK);
    services::current().exitProcess(0);
    QDialog::reject();
}
