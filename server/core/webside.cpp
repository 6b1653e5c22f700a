/*
 * Runs the web side on libmicrohttpd: requests come in through the library's callbacks, each body
 * is gathered in its own IstekDurumu, and a finished request is routed by path to the new-user
 * request form, the card payment page, the metrics page, the setup download or a few fixed pages.
 * WebSitesi::Ic holds what the callbacks share: a table of connections that a watcher thread cuts
 * when a request does not arrive within istekSuresiMs, a per-address count of form posts, and a
 * rate limit on repeated log lines. dinle starts the daemon and the watcher; durdur stops the
 * watcher, then the daemon, then closes the duplicated descriptors left over.
 */
#include "webside.h"

#include "olcum.h"
#include "sanalpos.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <microhttpd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

namespace {

using web::alan;
using web::Durum;
using web::html;
using web::kacis;
using web::sayfa;
using Saat = std::chrono::steady_clock;

// Name and label of each request form field, in display order; which ones are required is decided
// by a separate list in istekFormu.
const char *const kIstekAlanlari[][2] = {
    {"firmaadi", "Firma Adı"}, {"adres1", "Adres"},          {"adres2", "Adres2"},   {"ilce", "İlçe"},
    {"sehir", "Şehir"},        {"telefon", "Telefon"},       {"fax", "Fax"},         {"vd", "Vergi Dairesi"},
    {"vn", "Vergi No"},        {"yetkili", "Yetkili"},       {"kullaniciadi", "Kullanıcı Adı"},
    {"mail", "Mail"},          {"kargoambar", "Kargo Ambar"},
};

// The two paths whose posts count against the per-address limit in basla.
const QString kIstekYolu = QStringLiteral("/formmailgonder.aspx");
const QString kOdemeYolu = QStringLiteral("/tarvokart.html");

// One request while it arrives.
struct IstekDurumu {
    QByteArray uri; // path and query as sent, still encoded
    QByteArray govde;
    bool basladi = false;
    bool buyuk = false;  // the body went over the limit: the rest is read and dropped
    bool fazla = false;  // a post over the address's limit: its body is read and dropped
};

// A connection, watched while a request arrives on it.
struct Izleme {
    int fd = -1; // a duplicate of its socket, so the watch can cut it without racing its close
    Saat::time_point bas;
    // True while a request is arriving; only then may the watcher cut the connection.
    bool aliniyor = true;
    // Set once the connection has been shut down, so later passes neither cut it again nor count
    // it again.
    bool kesildi = false;
};

// Times of one address's accepted posts within the last minute, oldest first; bildirildi keeps a
// refused address to one log line until it gets a post through again.
struct PostKaydi {
    std::deque<Saat::time_point> anlar;
    bool bildirildi = false;
};

QString yolu(const QByteArray &uri)
{
    // The query is cut off before decoding, so an encoded %3F stays part of the path.
    const qsizetype soru = uri.indexOf('?');
    return QUrl::fromPercentEncoding(soru < 0 ? uri : uri.left(soru));
}

QHostAddress adresi(const sockaddr *sa)
{
    if (!sa)
        return {};
    // An IPv4 client on a dual-stack socket arrives as an IPv4-mapped IPv6 address; toIPv4Address
    // unwraps it so the client is shown and counted as plain IPv4.
    const QHostAddress a(sa);
    bool v4 = false;
    const quint32 ip4 = a.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4) : a;
}

QHostAddress arayan(MHD_Connection *c)
{
    const MHD_ConnectionInfo *i = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    return adresi(i ? i->client_addr : nullptr);
}

// Posts are counted per address; an IPv6 client per /64, which one host usually has whole.
std::string adresAnahtari(const QHostAddress &a)
{
    // The leading 4 or 6 keeps the two families apart; an IPv4 key holds the four address bytes,
    // an IPv6 key only the first 8 bytes, so every address of one /64 shares one count.
    if (a.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 ip = a.toIPv4Address();
        return std::string("4") + std::string(reinterpret_cast<const char *>(&ip), sizeof ip);
    }
    const Q_IPV6ADDR ip = a.toIPv6Address();
    return std::string("6") + std::string(reinterpret_cast<const char *>(ip.c), 8);
}

MHD_Result baslikTopla(void *cls, MHD_ValueKind, const char *ad, const char *deger)
{
    // Called by the library once per header; a header without a value is kept with an empty one.
    static_cast<web::Basliklar *>(cls)->append({QByteArray(ad), QByteArray(deger ? deger : "")});
    return MHD_YES;
}

MHD_Result gonder(MHD_Connection *c, const web::Cevap &cv)
{
    // MUST_COPY has the library keep its own copy of the body, so the Cevap may go away once this
    // returns.
    MHD_Response *r = MHD_create_response_from_buffer(size_t(cv.govde.size()), const_cast<char *>(cv.govde.constData()),
                                                      MHD_RESPMEM_MUST_COPY);
    if (!r)
        return MHD_NO;
    if (!cv.tur.isEmpty())
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, cv.tur.constData());
    for (const auto &b : cv.basliklar)
        MHD_add_response_header(r, b.first.constData(), b.second.constData());
    const MHD_Result sonuc = MHD_queue_response(c, unsigned(cv.durum), r);
    // This only drops this function's reference; the queued response stays until the library has
    // sent it.
    MHD_destroy_response(r);
    return sonuc;
}

web::Cevap bulunamadi()
{
    return html(sayfa(QStringLiteral("Sayfa Bulunamadı"), QStringLiteral("<p>İstenen sayfa bulunamadı.</p>")),
                Durum::NotFound);
}

web::Cevap cokBuyuk()
{
    return html(sayfa(QStringLiteral("İstek Çok Büyük"),
                      QStringLiteral("<p class=\"hata\">Gönderilen bilgiler çok büyük; işlem yapılmadı.</p>")),
                Durum::PayloadTooLarge);
}

web::Cevap cokFazla()
{
    web::Cevap c = html(sayfa(QStringLiteral("Çok Fazla İstek"),
                              QStringLiteral("<p class=\"hata\">Bu adresten kısa sürede çok sayıda form gönderildi; "
                                             "işlem yapılmadı. Lütfen bir dakika sonra yeniden deneyiniz.</p>")),
                        Durum::TooManyRequests);
    // Sixty seconds matches the one-minute window that postaIzin counts posts in.
    c.baslikKoy(QByteArrayLiteral("Retry-After"), QByteArrayLiteral("60"));
    return c;
}

} // namespace

// Everything the library callbacks reach through their cls pointer; it must outlive the daemon,
// which the destructor ensures by calling durdur first.
struct WebSitesi::Ic {
    Ic(Store &st, QString klasor, web::Gunluk g, WebSecenekleri sec)
        : store(st), kurulum(std::move(klasor)), gunluk(std::move(g)), s(sec), odeme(st, gunluk)
    {
    }

    Store &store;
    QString kurulum;
    web::Gunluk gunluk;
    WebSecenekleri s;
    sanalpos::OdemeSayfasi odeme;
    MHD_Daemon *daemon = nullptr;

    std::mutex izlemeKilidi;
    // Keyed by the library's connection pointer: baglantiBildirimi adds and removes entries,
    // alindi updates them and the watcher scans them, each only under izlemeKilidi.
    std::unordered_map<MHD_Connection *, Izleme> izlenen;
    std::condition_variable uyandir;
    bool bitti = false;
    std::thread bekci;

    std::mutex postKilidi;
    std::unordered_map<std::string, PostKaydi> postlar;
    // Time of the last sweep of postlar, so the table is swept at most once a second.
    Saat::time_point sonSupurme;

    void yaz(const QString &t)
    {
        if (gunluk)
            gunluk(t);
    }

    // Lines that a flood of bad clients could repeat without end: at most 30 a minute, the rest
    // counted and reported with the next one let through.
    std::mutex gurultuKilidi;
    Saat::time_point gurultuPenceresi;
    int gurultuSayisi = 0;
    int bastirilan = 0;
    // The window restarts once a minute has passed since it began; within it the 31st and later
    // lines only raise bastirilan, and the next line let through is preceded by their count. E.g.
    // 40 lines in one minute: 30 are written and the first line of the next minute comes after "10
    // similar line(s) left out". The log is written outside the lock.
    void gurultu(const QString &t)
    {
        int onceki = 0;
        {
            const std::lock_guard<std::mutex> kilit(gurultuKilidi);
            const Saat::time_point simdi = Saat::now();
            if (simdi - gurultuPenceresi > std::chrono::minutes(1)) {
                gurultuPenceresi = simdi;
                gurultuSayisi = 0;
            }
            if (++gurultuSayisi > 30) {
                ++bastirilan;
                return;
            }
            onceki = std::exchange(bastirilan, 0);
        }
        if (onceki > 0)
            yaz(QStringLiteral("web side: %1 similar line(s) left out").arg(onceki));
        yaz(t);
    }

    // Restarts the connection's clock and sets whether the watcher times it: false once the
    // request is complete, true when the next request may begin.
    void alindi(MHD_Connection *c, bool aliniyor)
    {
        const std::lock_guard<std::mutex> kilit(izlemeKilidi);
        auto it = izlenen.find(c);
        if (it == izlenen.end())
            return;
        it->second.aliniyor = aliniyor;
        it->second.bas = Saat::now();
    }

    bool postaIzin(const QHostAddress &a);
    MHD_Result basla(MHD_Connection *c, const char *yontem, IstekDurumu &st);
    MHD_Result bitir(MHD_Connection *c, const char *yontem, IstekDurumu &st);
    web::Cevap sayfasi(const web::Istek &req);
    web::Cevap istekFormu(const web::Istek &req);
    web::Cevap metrikSayfasi(const web::Istek &req);
    MHD_Response *dosya(const QString &ad) const;
    void bekciDongusu();
};

namespace {

// Called by the library first for each request, with the URI still encoded; the state returned
// here becomes *baglam in erisim and tamamlandi.
void *uriGeldi(void *, const char *uri, MHD_Connection *)
{
    auto *st = new IstekDurumu;
    st->uri = QByteArray(uri ? uri : "");
    return st;
}

void tamamlandi(void *cls, MHD_Connection *c, void **baglam, MHD_RequestTerminationCode)
{
    delete static_cast<IstekDurumu *>(*baglam);
    *baglam = nullptr;
    // The next request of a kept-alive connection has its own deadline.
    static_cast<WebSitesi::Ic *>(cls)->alindi(c, true);
}

void baglantiBildirimi(void *cls, MHD_Connection *c, void **, MHD_ConnectionNotificationCode kod)
{
    auto *ic = static_cast<WebSitesi::Ic *>(cls);
    // At start the socket is duplicated so the watcher can shut it down through its own
    // descriptor. At close the entry is removed and its duplicate closed under the lock, so the
    // watcher never uses a closed descriptor.
    if (kod == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo *i = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
        Izleme iz;
        iz.fd = i ? ::fcntl(i->connect_fd, F_DUPFD_CLOEXEC, 0) : -1;
        iz.bas = Saat::now();
        const std::lock_guard<std::mutex> kilit(ic->izlemeKilidi);
        ic->izlenen[c] = iz;
        return;
    }
    const std::lock_guard<std::mutex> kilit(ic->izlemeKilidi);
    auto it = ic->izlenen.find(c);
    if (it == ic->izlenen.end())
        return;
    if (it->second.fd >= 0)
        ::close(it->second.fd);
    ic->izlenen.erase(it);
}

__attribute__((format(printf, 2, 0))) void kutuphaneGunlugu(void *cls, const char *bicim, va_list ap)
{
    char satir[512];
    // A message longer than 511 bytes is cut by vsnprintf; library messages go through the repeat
    // limit because bad clients can trigger them over and over.
    std::vsnprintf(satir, sizeof satir, bicim, ap);
    static_cast<WebSitesi::Ic *>(cls)->gurultu(QStringLiteral("web side: ") + QString::fromLocal8Bit(satir).trimmed());
}

MHD_Result erisim(void *cls, MHD_Connection *c, const char *url, const char *yontem, const char *,
                  const char *veri, size_t *boyut, void **baglam)
{
    // The library calls this first with no body, then once for each body chunk, then with *boyut
    // zero when the body has ended: the first call runs basla, the chunks are gathered, and the
    // last call runs bitir.
    auto *ic = static_cast<WebSitesi::Ic *>(cls);
    auto *st = static_cast<IstekDurumu *>(*baglam);
    try {
        // The state is created here when uriGeldi gave none, so the code below can rely on it.
        if (!st) {
            st = new IstekDurumu;
            st->uri = QByteArray(url);
            *baglam = st;
        }
        if (!st->basladi) {
            st->basladi = true;
            return ic->basla(c, yontem, *st);
        }
        if (*boyut > 0) {
            // A refused post's body is taken and dropped, so that the client reads the answer.
            const bool tutulur = !st->fazla && !st->buyuk;
            // E.g. with a limit of 4096 and chunks of 3000 and 2000: the first is kept, the second
            // would make 5000, so the request is marked too large and what was kept is freed;
            // later chunks are only consumed.
            if (tutulur && size_t(st->govde.size()) + *boyut <= ic->s.govdeSiniri) {
                st->govde.append(veri, qsizetype(*boyut));
            } else if (tutulur) {
                st->buyuk = true;
                st->govde = QByteArray();
            }
            *boyut = 0;
            return MHD_YES;
        }
        return ic->bitir(c, yontem, *st);
    } catch (...) {
        // Nothing may leave through the library's C frames: the connection is dropped instead.
        return MHD_NO;
    }
}

} // namespace

bool WebSitesi::Ic::postaIzin(const QHostAddress &a)
{
    // A limit of zero or below turns the check off. Otherwise an address gets dakikadaPost posts
    // in any sliding minute: with a limit of 5 and posts at 0, 10, 20, 30 and 40 s, a sixth at 50
    // s is refused, and one at 61 s is allowed because the post at 0 s has left the window.
    if (s.dakikadaPost <= 0)
        return true;
    const std::string anahtar = adresAnahtari(a);
    const Saat::time_point simdi = Saat::now();
    const Saat::time_point eski = simdi - std::chrono::minutes(1);
    bool bildir = false;
    {
        const std::lock_guard<std::mutex> kilit(postKilidi);
        // Above 4096 addresses, at most once a second, addresses with no post within the last
        // minute are dropped.
        if (postlar.size() > 4096 && simdi - sonSupurme > std::chrono::seconds(1)) {
            sonSupurme = simdi;
            std::erase_if(postlar, [&](const auto &p) { return p.second.anlar.empty() || p.second.anlar.back() <= eski; });
        }
        // Under a flood from very many addresses, the table does not grow without end.
        if (postlar.size() >= 65536 && !postlar.contains(anahtar))
            return false;
        // Creates an empty record for an address not seen yet.
        PostKaydi &k = postlar[anahtar];
        while (!k.anlar.empty() && k.anlar.front() <= eski)
            k.anlar.pop_front();
        if (int(k.anlar.size()) < s.dakikadaPost) {
            k.anlar.push_back(simdi);
            k.bildirildi = false;
            return true;
        }
        // Only the first refusal after an allowed post is logged for an address.
        bildir = !k.bildirildi;
        k.bildirildi = true;
    }
    if (bildir)
        gurultu(QStringLiteral("web side: more than %1 posts a minute from %2, refused").arg(s.dakikadaPost).arg(a.toString()));
    return false;
}

MHD_Result WebSitesi::Ic::basla(MHD_Connection *c, const char *yontem, IstekDurumu &st)
{
    if (std::strcmp(yontem, MHD_HTTP_METHOD_POST) == 0) {
        const QString yol = yolu(st.uri);
        // Only posts to the two form paths are counted; the refusal is kept in st.fazla and
        // answered in bitir once the body has been drained.
        if ((yol == kIstekYolu || yol == kOdemeYolu) && !postaIzin(arayan(c)))
            st.fazla = true;
    }
    // A body far above the limit is refused at once; one a little above it is read and dropped,
    // so that the client reads the answer instead of a reset.
    if (const char *boy = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
        errno = 0;
        char *son = nullptr;
        const unsigned long long n = std::strtoull(boy, &son, 10);
        // Only a readable Content-Length above 16 times the body limit is refused here, e.g. above
        // 64 KiB for a 4 KiB limit; a missing or unreadable header goes on and the limit in erisim
        // still applies. alindi stops the watcher timing the connection while the answer goes out.
        if (errno == 0 && son != boy && n > s.govdeSiniri * 16) {
            alindi(c, false);
            return gonder(c, cokBuyuk());
        }
    }
    return MHD_YES;
}

MHD_Result WebSitesi::Ic::bitir(MHD_Connection *c, const char *yontem, IstekDurumu &st)
{
    // The whole request is in: from here the answer may take its time.
    alindi(c, false);
    // A refused post is answered before a body that is too large.
    if (st.fazla)
        return gonder(c, cokFazla());
    if (st.buyuk)
        return gonder(c, cokBuyuk());

    web::Istek req;
    req.yontem = QByteArray(yontem);
    const qsizetype soru = st.uri.indexOf('?');
    req.yol = yolu(st.uri);
    if (soru >= 0)
        req.sorgu = QUrlQuery(QString::fromUtf8(st.uri.mid(soru + 1)));
    MHD_get_connection_values(c, MHD_HEADER_KIND, &baslikTopla, &req.basliklar);
    req.govde = std::move(st.govde);
    req.adres = arayan(c);

    // The setup file and its signature are served from the install folder under their names
    // without the /exe/ prefix; any other path goes through sayfasi.
    if (req.yol == QLatin1String("/exe/KolvexSetup.exe") || req.yol == QLatin1String("/exe/KolvexSetup.exe.sig")) {
        MHD_Response *r = dosya(req.yol.mid(5));
        if (!r)
            return gonder(c, bulunamadi());
        const MHD_Result sonuc = MHD_queue_response(c, MHD_HTTP_OK, r);
        MHD_destroy_response(r);
        return sonuc;
    }
    web::Cevap cv;
    // Any page's std::exception ends in the short 500 page here; istekFormu is already wrapped by
    // korumali.
    try {
        cv = sayfasi(req);
    } catch (const std::exception &e) {
        yaz(QStringLiteral("web side: ") + QString::fromUtf8(e.what()));
        cv = web::hataCevabi();
    }
    return gonder(c, cv);
}

// The setup or its signature from its file, sent from the descriptor as it goes out.
MHD_Response *WebSitesi::Ic::dosya(const QString &ad) const
{
    // With no install folder set there is nothing to download.
    if (kurulum.isEmpty())
        return nullptr;
    const QByteArray yol = QFile::encodeName(QDir(kurulum).filePath(ad));
    // Non-blocking, so that a FIFO put in its place cannot hold the thread.
    const int fd = ::open(yol.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat bilgi {};
    // Only a regular file is sent; the non-blocking flag is cleared once that is known so the
    // library reads it normally. On success the descriptor passes to the response, which closes
    // it.
    if (::fstat(fd, &bilgi) != 0 || !S_ISREG(bilgi.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    MHD_Response *r = MHD_create_response_from_fd64(uint64_t(bilgi.st_size), fd);
    if (!r) {
        ::close(fd);
        return nullptr;
    }
    MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, "application/octet-stream");
    return r;
}

web::Cevap WebSitesi::Ic::sayfasi(const web::Istek &req)
{
    // The caller's address as plain text.
    if (req.yol == QLatin1String("/ip.php"))
        return web::Cevap{Durum::Ok, QByteArrayLiteral("text/plain; charset=utf-8"), req.adres.toString().toUtf8(), {}};
    if (req.yol == kIstekYolu)
        return web::korumali(gunluk, [&]() { return istekFormu(req); });
    // The card payment page (test mode).
    if (req.yol == kOdemeYolu)
        return odeme.cevap(req);
    if (req.yol == QLatin1String("/metrics") && s.metrikler)
        return metrikSayfasi(req);
    if (req.yol == QLatin1String("/"))
        return html(sayfa(QStringLiteral("Kolvex Otomotiv B2B"),
                          QStringLiteral("<p>Bayi sipariş sistemi sunucusu çalışıyor.</p>")));
    return bulunamadi();
}

web::Cevap WebSitesi::Ic::istekFormu(const web::Istek &req)
{
    // Fields come from the body on a post and from the query string otherwise, so a link can fill
    // in the id and the user name.
    const QUrlQuery q = web::formAlanlari(req);
    const QString id = alan(q, "id").trimmed();
    if (req.post()) {
        QStringList eksik;
        // Required fields are checked after trimming; the names of missing ones are listed back
        // with a 400 and nothing is stored.
        for (const char *zorunlu : {"firmaadi", "adres1", "ilce", "sehir", "telefon", "yetkili", "kullaniciadi", "mail"})
            if (alan(q, zorunlu).trimmed().isEmpty())
                eksik << QString::fromLatin1(zorunlu);
        if (!eksik.isEmpty())
            return html(sayfa(QStringLiteral("B2B Yeni Kullanıcı İstek"),
                              QStringLiteral("<p>Lütfen zorunlu alanları doldurunuz: %1</p><p><a href=\"javascript:history.back()\">Geri</a></p>")
                                  .arg(kacis(eksik.join(QStringLiteral(", "))))),
                        Durum::BadRequest);
        // The request is stored as an 'istek' row of giden_kutusu with source 'web', its values
        // bound as parameters; the confirmation page follows only once the transaction returns,
        // and an exception from it reaches korumali.
        store.transaction([&](QSqlDatabase &d) {
            run(d,
                QStringLiteral("INSERT INTO giden_kutusu (tarih, tur, idsi, baslik, firmaadi, adres1, adres2, ilce,"
                               " sehir, telefon, fax, vd, vn, yetkili, kullaniciadi, mail, kargoambar, konu, kaynak)"
                               " VALUES (?, 'istek', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'web')"),
                {QDateTime::currentDateTime().toString(Qt::ISODate), id, QStringLiteral("B2B Yeni Kullanıcı İstek"),
                 alan(q, "firmaadi"), alan(q, "adres1"), alan(q, "adres2"), alan(q, "ilce"), alan(q, "sehir"),
                 alan(q, "telefon"), alan(q, "fax"), alan(q, "vd"), alan(q, "vn"), alan(q, "yetkili"),
                 alan(q, "kullaniciadi"), alan(q, "mail"), alan(q, "kargoambar"), alan(q, "mesaj")});
        });
        return html(sayfa(QStringLiteral("B2B Yeni Kullanıcı İstek"),
                          QStringLiteral("<p>İsteğiniz alınmıştır. Bilgisayar ID: <b>%1</b></p>"
                                         "<p>Hesabınız açıldığında size haber verilecektir.</p>")
                              .arg(kacis(id))));
    }
    QString form = QStringLiteral("<p>Bilgisayar ID: <b>%1</b></p><form method=\"post\" action=\"formmailgonder.aspx\">"
                                  "<input type=\"hidden\" name=\"id\" value=\"%1\">")
                       .arg(kacis(id));
    // Only the user name input is filled in, from the query field kullanici; every other input
    // starts empty.
    for (const auto &f : kIstekAlanlari)
        form += QStringLiteral("<label for=\"%1\">%2</label><input id=\"%1\" name=\"%1\" value=\"%3\">")
                    .arg(QString::fromLatin1(f[0]), QString::fromUtf8(f[1]),
                         kacis(QString::fromLatin1(f[0]) == QLatin1String("kullaniciadi") ? alan(q, "kullanici").trimmed()
                                                                                         : QString()));
    form += QStringLiteral("<label for=\"mesaj\">Mesaj</label><textarea id=\"mesaj\" name=\"mesaj\" rows=\"4\"></textarea>"
                           "<button type=\"submit\">Gönder</button></form>");
    return html(sayfa(QStringLiteral("B2B Yeni Kullanıcı İstek"), form));
}

// The metrics for the addresses let in; a refused caller learns that the page exists, which
// says nothing secret and tells an operator what to widen.
web::Cevap WebSitesi::Ic::metrikSayfasi(const web::Istek &req)
{
    // A missing permission function refuses just as one that says no does; each refusal is logged
    // through the repeat limit.
    if (!s.metrikIzni || !s.metrikIzni(req.adres)) {
        gurultu(QStringLiteral("web side: metrics refused to %1 (see --metrics-from)").arg(req.adres.toString()));
        return web::Cevap{Durum::Forbidden, QByteArrayLiteral("text/plain; charset=utf-8"),
                          QByteArrayLiteral("metrics are not open to this address\n"), {}};
    }
    // HEAD is let through along with GET.
    if (req.yontem != "GET" && req.yontem != "HEAD")
        return web::Cevap{Durum::BadRequest, QByteArrayLiteral("text/plain; charset=utf-8"),
                          QByteArrayLiteral("GET only\n"), {}};
    return web::Cevap{Durum::Ok, QByteArray(olcum::kIcerikTuru), s.metrikler(), {}};
}

// Cuts a connection whose request has not arrived whole within its deadline: the library's
// own timeout counts only silence, so a client that drips a byte now and then would stay.
void WebSitesi::Ic::bekciDongusu()
{
    const auto sure = std::chrono::milliseconds(s.istekSuresiMs);
    // The watcher wakes every tenth of the deadline, kept between 10 and 250 ms, so a connection
    // is cut at most one step late: a 5000 ms deadline gives 250 ms steps, a 50 ms deadline 10 ms
    // steps.
    const auto adim = std::chrono::milliseconds(std::clamp(s.istekSuresiMs / 10, 10, 250));
    std::unique_lock<std::mutex> kilit(izlemeKilidi);
    while (!bitti) {
        uyandir.wait_for(kilit, adim);
        const Saat::time_point simdi = Saat::now();
        int kesilen = 0;
        for (auto &[c, iz] : izlenen) {
            if (iz.aliniyor && !iz.kesildi && iz.fd >= 0 && simdi - iz.bas > sure) {
                ::shutdown(iz.fd, SHUT_RDWR);
                iz.kesildi = true;
                ++kesilen;
            }
        }
        if (kesilen > 0) {
            // The lock is released while logging so the callbacks are not held up by a slow log.
            kilit.unlock();
            gurultu(QStringLiteral("web side: %1 connection(s) cut, request not complete within %2 ms")
                    .arg(kesilen)
                    .arg(s.istekSuresiMs));
            kilit.lock();
        }
    }
}

WebSitesi::WebSitesi(Store &store, QString kurulumKlasoru, web::Gunluk gunluk, WebSecenekleri secenekler)
{
    // The pages log from several threads: one line at a time.
    if (gunluk) {
        // The wrapper owns the callback and a shared mutex, so every copy of the wrapped function
        // locks the same mutex.
        gunluk = [g = std::move(gunluk), kilit = std::make_shared<std::mutex>()](const QString &satir) {
            const std::lock_guard<std::mutex> l(*kilit);
            g(satir);
        };
    }
    d = std::make_unique<Ic>(store, std::move(kurulumKlasoru), std::move(gunluk), secenekler);
}

WebSitesi::~WebSitesi() { durdur(); }

quint16 WebSitesi::dinle(const QHostAddress &adres, quint16 port)
{
    // A second call while the daemon runs does nothing and returns 0.
    if (d->daemon)
        return 0;
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const sockaddr *sa = nullptr;
    unsigned bayraklar = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO | MHD_USE_ERROR_LOG;
    if (adres.protocol() == QAbstractSocket::IPv4Protocol) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        v4.sin_addr.s_addr = htonl(adres.toIPv4Address());
        sa = reinterpret_cast<const sockaddr *>(&v4);
    } else if (adres.protocol() == QAbstractSocket::IPv6Protocol || adres == QHostAddress::Any) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        const Q_IPV6ADDR ip = adres.toIPv6Address();
        std::memcpy(&v6.sin6_addr, ip.c, sizeof ip.c);
        sa = reinterpret_cast<const sockaddr *>(&v6);
        // Any address takes IPv4 clients too, as a Qt server does.
        const bool herhangi = adres == QHostAddress::Any || adres == QHostAddress::AnyIPv6;
        // The any address listens on both families; a specific IPv6 address only on IPv6.
        bayraklar |= herhangi ? MHD_USE_DUAL_STACK : MHD_USE_IPv6;
    } else {
        // An address of any other kind, such as a null one, is not listened on.
        return 0;
    }
    const WebSecenekleri &s = d->s;
    // At least one worker thread, a connection limit never below the thread count, at least 4096
    // bytes of memory per connection and an idle timeout of at least one second.
    const unsigned isler = std::max(1U, s.isParcacigi);
    d->daemon = MHD_start_daemon(
        // The logger first, so that no line goes to the library's own.
        bayraklar, port, nullptr, nullptr, &erisim, d.get(), MHD_OPTION_EXTERNAL_LOGGER, &kutuphaneGunlugu, d.get(),
        MHD_OPTION_SOCK_ADDR, sa, MHD_OPTION_THREAD_POOL_SIZE, isler,
        MHD_OPTION_CONNECTION_LIMIT, std::max(isler, s.baglantiSiniri), MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        s.adresBasinaBaglanti, MHD_OPTION_CONNECTION_MEMORY_LIMIT, std::max<std::size_t>(s.baglantiBellegi, 4096),
        MHD_OPTION_CONNECTION_TIMEOUT, std::max(1U, s.bosSureSn), MHD_OPTION_URI_LOG_CALLBACK, &uriGeldi, d.get(),
        MHD_OPTION_NOTIFY_COMPLETED, &tamamlandi, d.get(), MHD_OPTION_NOTIFY_CONNECTION, &baglantiBildirimi, d.get(),
        MHD_OPTION_END);
    if (!d->daemon)
        return 0;
    const MHD_DaemonInfo *i = MHD_get_daemon_info(d->daemon, MHD_DAEMON_INFO_BIND_PORT);
    // Port 0 lets the system choose a free port; the bound port is read back and returned, and
    // when it cannot be read the daemon is stopped again and 0 returned.
    if (!i || i->port == 0) {
        durdur();
        return 0;
    }
    {
        const std::lock_guard<std::mutex> kilit(d->izlemeKilidi);
        // Cleared again here so that a restart after durdur lets the watcher run.
        d->bitti = false;
    }
    // The watcher runs only when a request deadline is set.
    if (s.istekSuresiMs > 0) {
        Ic *ic = d.get();
        d->bekci = std::thread([ic]() { ic->bekciDongusu(); });
    }
    return i->port;
}

void WebSitesi::durdur()
{
    {
        // The watcher is stopped and joined before the daemon is stopped; the duplicates left in
        // the table are closed last. A second call finds neither thread nor daemon and only clears
        // an empty table.
        const std::lock_guard<std::mutex> kilit(d->izlemeKilidi);
        d->bitti = true;
    }
    d->uyandir.notify_all();
    if (d->bekci.joinable())
        d->bekci.join();
    if (d->daemon) {
        MHD_stop_daemon(d->daemon);
        d->daemon = nullptr;
    }
    const std::lock_guard<std::mutex> kilit(d->izlemeKilidi);
    for (auto &[c, iz] : d->izlenen)
        if (iz.fd >= 0)
            ::close(iz.fd);
    d->izlenen.clear();
}

} // namespace server
