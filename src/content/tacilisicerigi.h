#pragma once
// The distributor's content that the start-up work fetches once per run, after login: the news
// line, the three banners, the number of opening advertisements and the tab counters.

#include "remote/baglanti.h"
#include "remote/records/baglantiu.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QWidget;

namespace widgets {
class AnimatedPicture;
class Marquee;
} // namespace widgets

// The tabs whose captions carry a counter.
enum class IcerikSekmesi { Sepet, Yeniler, Kampanyali, Duyurular, Bakiyeler };

struct TAcilisIcerigiBaglam {
    TAcilisIcerigiBaglam(TSQLConnection &c, TSonucBilgisi &s) : bagc(c), sbilgi(s) {}
    TSQLConnection &bagc;
    TSonucBilgisi &sbilgi;
    // The window of the controls below: once it is gone, nothing is written.
    QPointer<QObject> sahip;
    widgets::Marquee *kayanyazi = nullptr;             // the news line
    widgets::AnimatedPicture *RxGIFAnimator1 = nullptr; // main banner
    widgets::AnimatedPicture *RxGIFAnimator2 = nullptr; // upper strip
    QWidget *Panel5 = nullptr;                          // bottom panel: lower banner over the news line
    widgets::Marquee *RealTimeMarquee1 = nullptr;       // lower banner
    // Writes a whole caption ("3=Duyurular") on a tab.
    std::function<void(IcerikSekmesi, const QString &)> sekmeBasligi;
};

// Shared, so that start-up steps still running when the window closes keep it alive.
class TAcilisIcerigi : public std::enable_shared_from_this<TAcilisIcerigi> {
public:
    explicit TAcilisIcerigi(TAcilisIcerigiBaglam baglam);

    // The start-up steps in their order, each on a clone of the main connection made now, so
    // call this on the main thread. The steps run on a worker and touch controls only through
    // Synchronize.
    QList<std::function<void()>> Adimlar();

    void KayanYaziYukle(TSQLConnection &klon);
    void BannerREsimAl(TSQLConnection &klon);
    void BannerREsimAlUst(TSQLConnection &klon);
    void BannerREsimAlAlt(TSQLConnection &klon);
    void AcilisReklamAdetAl(TSQLConnection &klon);
    void BalonYaz(TSQLConnection &klon);

    // The number of opening advertisements the server reported (0 after any failure).
    int acilisAdet() const { return _acilisadet.load(); }
    // The lower banner's bitmap, which the lower marquee draws.
    QPixmap Image3;

private:
    // The three banner pictures: 1 main, 2 upper, 3 lower.
    enum class Banner { Ana = 1, Ust = 2, Alt = 3 };
    void bannerAl(TSQLConnection &klon, Banner banner);
    void bannerGoster(Banner banner, qint64 size, const QByteArray &resim);

    TAcilisIcerigiBaglam b;
    std::atomic<int> _acilisadet{0};
};

// A balance in the shortest general form of the user's locale (15 significant digits), without
// digit grouping.
QString KisaSayi(double deger);
