/*
 * Fetches the start-up content on worker threads and writes it into the window's controls. Adimlar
 * wraps six loader methods as closures. Each closure holds the object through shared_from_this and
 * its own clone of the connection. Each loader makes its remote call through UzakCagri on that
 * clone, then passes the result to Synchronize. The write happens there only while b.sahip still
 * exists. Banner bytes are checked for completeness and readability before they replace the shown
 * picture, and the advertisement count is kept in an atomic so that acilisAdet can read it from
 * another thread.
 */
#include "tacilisicerigi.h"

#include "platform/widgets/animatedpicture.h"
#include "platform/widgets/marquee.h"
#include "remote/sonuclar.h"
#include "remote/uzakcagri.h"
#include "session/async.h"

#include <QBuffer>
#include <QImageReader>
#include <QLocale>
#include <QLoggingCategory>
#include <QPainter>
#include <QWidget>

namespace {

Q_LOGGING_CATEGORY(lcIcerik, "kolvex.icerik")

constexpr int kHaberSatiri = 40;   // height of the news line
constexpr int kEnKucukAltBanner = 11; // fewer bytes are no lower banner

// Whether the bytes are a picture Qt can read; the format is taken from the content.
bool okunurResim(const QByteArray &bytes)
{
    // QImageReader reads from a device, so the bytes are wrapped in a read-only buffer. No format
    // is given, so it is detected from the content, and read() decodes the whole picture rather
    // than only its header.
    QBuffer tampon;
    tampon.setData(bytes);
    tampon.open(QIODevice::ReadOnly);
    QImageReader okuyucu(&tampon);
    return !okuyucu.read().isNull();
}

} // namespace

QString KisaSayi(double deger)
{
    QLocale yerel;
    // The omit flag is added to the locale's existing options. In a Turkish locale, 1234567.5
    // becomes "1234567,5", not "1.234.567,5".
    yerel.setNumberOptions(yerel.numberOptions() | QLocale::OmitGroupSeparator);
    // For example, 0.1 + 0.2 prints as "0,3" rather than showing the trailing digits of the binary
    // sum.
    return yerel.toString(deger, 'g', 15); // 15 significant digits hide binary noise
}

TAcilisIcerigi::TAcilisIcerigi(TAcilisIcerigiBaglam baglam) : b(std::move(baglam)) {}

QList<std::function<void()>> TAcilisIcerigi::Adimlar()
{
    using Yukleyici = void (TAcilisIcerigi::*)(TSQLConnection &);
    // The steps are returned in this array's order.
    const Yukleyici sira[] = {&TAcilisIcerigi::KayanYaziYukle,     &TAcilisIcerigi::BannerREsimAl,
                              &TAcilisIcerigi::BannerREsimAlUst,   &TAcilisIcerigi::BannerREsimAlAlt,
                              &TAcilisIcerigi::AcilisReklamAdetAl, &TAcilisIcerigi::BalonYaz};
    QList<std::function<void()>> adimlar;
    for (Yukleyici y : sira) {
        // The clone is made here, on the calling thread, once per step, so no two steps share a
        // connection.
        std::shared_ptr<TSQLConnection> klon = b.bagc.Clone();
        // The shared_ptr captures keep both the object and the clone alive for as long as the
        // closure exists, even after the window is gone.
        adimlar << [self = shared_from_this(), y, klon] { ((*self).*y)(*klon); };
    }
    return adimlar;
}

void TAcilisIcerigi::KayanYaziYukle(TSQLConnection &klon)
{
    QString metin;
    // When UzakCagri reports failure, the news line keeps its current text.
    if (!UzakCagri(klon, Acilis::Bildir, [&](TServerMethods1Client &p) { metin = p.KayanYaziGetir(); }))
        return;
    Synchronize([&] {
        // Runs also without an item, so that a later text scrolls in at once.
        if (b.sahip)
            b.kayanyazi->setText(metin, widgets::Marquee::TextStyle::Html);
    });
}

void TAcilisIcerigi::BannerREsimAl(TSQLConnection &klon) { bannerAl(klon, Banner::Ana); }
void TAcilisIcerigi::BannerREsimAlUst(TSQLConnection &klon) { bannerAl(klon, Banner::Ust); }
void TAcilisIcerigi::BannerREsimAlAlt(TSQLConnection &klon) { bannerAl(klon, Banner::Alt); }

void TAcilisIcerigi::bannerAl(TSQLConnection &klon, Banner banner)
{
    qint64 size = 0;
    QByteArray resim;
    try {
        if (!UzakCagri(klon, Acilis::Bildir, [&](TServerMethods1Client &p) {
                // The call fills size with the server's byte count, and AkisiKopyala receives that
                // count together with the stream.
                TStream *akis = banner == Banner::Ana  ? p.BannerResimVer(size)
                                : banner == Banner::Ust ? p.BannerResimVer2(size)
                                                        : p.BannerResimVer3(size);
                resim = AkisiKopyala(akis, size);
            }))
            return;
    } catch (const std::exception &e) {
        // A banner is decoration: its failure never interrupts the start-up.
        qCWarning(lcIcerik) << "banner" << int(banner) << "not fetched:" << e.what();
        return;
    }
    Synchronize([&] {
        if (b.sahip)
            bannerGoster(banner, size, resim);
    });
}

void TAcilisIcerigi::bannerGoster(Banner banner, qint64 size, const QByteArray &resim)
{
    // A size of 0 means the server has no picture. The upper strip is emptied, the bottom panel
    // shrinks to the 40 px news line, and the main banner keeps what it shows.
    if (size == 0) {
        if (banner == Banner::Ust)
            b.RxGIFAnimator2->clear(); // the strip takes no room
        else if (banner == Banner::Alt)
            b.Panel5->setFixedHeight(kHaberSatiri);
        return;
    }
    // For example, with size 5000 and only 3000 bytes copied, the mismatch is logged and the
    // previous picture stays.
    if (resim.size() != size) {
        qCWarning(lcIcerik) << "banner" << int(banner) << "incomplete:" << resim.size() << "of" << size << "bytes";
        return;
    }
    if (banner == Banner::Alt && resim.size() < kEnKucukAltBanner)
        return;
    if (!okunurResim(resim)) {
        qCWarning(lcIcerik) << "banner" << int(banner) << "is no readable picture; the previous one stays";
        return;
    }
    switch (banner) {
    case Banner::Ana:
        b.RxGIFAnimator1->load(resim);
        break;
    case Banner::Ust:
        b.RxGIFAnimator2->load(resim);
        break;
    case Banner::Alt: {
        QPixmap bitmap;
        bitmap.loadFromData(resim);
        // Image3 keeps the latest lower banner. The drawn item captures its own copy, so it never
        // depends on the member.
        Image3 = bitmap;
        // The marquee is cleared first, so only the newest banner scrolls.
        b.RealTimeMarquee1->clear();
        b.RealTimeMarquee1->addDrawnItem(Image3.width(), [kopya = Image3](QPainter &ressam, const QRect &alan) {
            ressam.drawPixmap(alan.topLeft(), kopya);
        });
        b.RealTimeMarquee1->setFixedHeight(Image3.height());
        b.RealTimeMarquee1->setVisible(true);
        b.RealTimeMarquee1->restart();
        b.RealTimeMarquee1->start();
        // A 60 px picture gives a 100 px panel: the picture plus the news line under it.
        b.Panel5->setFixedHeight(Image3.height() + kHaberSatiri);
        break;
    }
    }
}

void TAcilisIcerigi::AcilisReklamAdetAl(TSQLConnection &klon)
{
    // The count is reset before the call, so every failed path leaves acilisAdet at 0.
    _acilisadet = 0;
    try {
        int adet = 0;
        if (!UzakCagri(klon, Acilis::Bildir, [&](TServerMethods1Client &p) { adet = p.AcilisReklamAdet(); }))
            return;
        // This is an atomic store from the worker, which acilisAdet may read on another thread.
        _acilisadet = adet;
        Synchronize([&] {
            if (b.sahip)
                b.sekmeBasligi(IcerikSekmesi::Duyurular, QString::number(adet) + QStringLiteral("=Duyurular"));
        });
    } catch (const std::exception &e) {
        _acilisadet = 0;
        qCWarning(lcIcerik) << "advertisement count not fetched:" << e.what();
    }
}

void TAcilisIcerigi::BalonYaz(TSQLConnection &klon)
{
    // The remote call gets its own copy of the shared result info, not b.sbilgi itself.
    TSonucBilgisi kopya;
    kopya.Kopyala(b.sbilgi);
    UzakCagri(klon, Acilis::Bildir, [&](TServerMethods1Client &p) {
        TDBXReader *satirlar = p.BalonGetir(kopya);
        // A null reader skips the loop and the captions stay unchanged. With several rows, each
        // row rewrites all five captions, so the last row's values are the ones shown.
        while (satirlar && satirlar->Next()) {
            const int sepet = satirlar->Value(0).AsInt32();
            const int yeni = satirlar->Value(1).AsInt32();
            const int kampanya = satirlar->Value(2).AsInt32();
            const int duyuru = satirlar->Value(3).AsInt32();
            const double bakiye = satirlar->Value(4).AsDouble();
            Synchronize([&] {
                if (!b.sahip)
                    return;
                b.sekmeBasligi(IcerikSekmesi::Sepet, QString::number(sepet) + QStringLiteral("=Sepet"));
                b.sekmeBasligi(IcerikSekmesi::Yeniler, QString::number(yeni) + QStringLiteral("=Yeni Stoklar"));
                b.sekmeBasligi(IcerikSekmesi::Kampanyali, QString::number(kampanya) + QStringLiteral("=Kampanyalı"));
                b.sekmeBasligi(IcerikSekmesi::Duyurular, QString::number(duyuru) + QStringLiteral("=Duyurular"));
                // KisaSayi prints a balance such as 1250.5 as "1250,5", giving "1250,5=Bakiyeler".
                b.sekmeBasligi(IcerikSekmesi::Bakiyeler, KisaSayi(bakiye) + QStringLiteral("=Bakiyeler"));
            });
        }
    });
}
