/*
 * Counts remote method calls, their errors and durations per method, and renders them, together
 * with registered gauge callbacks, as Prometheus text exposition. Calls record through
 * YontemSayaci::ekle on atomics without any lock, while Olcumler::yontem creates a counter per
 * name under m_kilit. metin copies everything under that lock and formats outside it, so slow
 * gauges do not hold up callers. Izin parses the allow list for the metrics endpoint: loopback is
 * always allowed unless the list is "none".
 */
#include "olcum.h"

#include "store.h"

#include <QDateTime>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <exception>

namespace server::olcum {

namespace {

// NaN and infinities are spelled the way the exposition format expects; other values use to_chars'
// shortest round-trip form, e.g. 0.25 becomes "0.25".
std::string sayi(double v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "+Inf" : "-Inf";
    char b[64];
    const auto r = std::to_chars(b, b + sizeof b, v);
    return std::string(b, r.ptr);
}

std::string sayi(std::uint64_t v) { return std::to_string(v); }

// HELP text escapes only backslash and newline, which is all the format asks of it; quotes stay as
// they are.
void baslik(std::string &o, const std::string &ad, const char *tur, const std::string &aciklama)
{
    o += "# HELP " + ad + ' ';
    for (const char c : aciklama) {
        if (c == '\\')
            o += "\\\\";
        else if (c == '\n')
            o += "\\n";
        else
            o += c;
    }
    o += "\n# TYPE " + ad + ' ' + tur + '\n';
}

// An empty label list gives no braces at all; a size above 1 means a pair already follows the
// opening "{", so a comma is needed.
std::string etiketler(const std::vector<std::pair<std::string, std::string>> &e)
{
    if (e.empty())
        return {};
    std::string o = "{";
    for (const auto &[k, v] : e) {
        if (o.size() > 1)
            o += ',';
        o += k + "=\"" + etiketDegeri(v) + '"';
    }
    return o + '}';
}

} // namespace

// Label values escape backslash, double quote and newline, e.g. a"b becomes a\"b.
std::string etiketDegeri(std::string_view s)
{
    std::string o;
    o.reserve(s.size());
    for (const char c : s) {
        if (c == '\\')
            o += "\\\\";
        else if (c == '"')
            o += "\\\"";
        else if (c == '\n')
            o += "\\n";
        else
            o += c;
    }
    return o;
}

// Relaxed ordering keeps each counter atomic on its own, but a reader may see the call count and a
// bucket from slightly different moments.
void YontemSayaci::ekle(std::uint64_t mikrosaniye, bool hata)
{
    m_cagri.fetch_add(1, std::memory_order_relaxed);
    if (hata)
        m_hata.fetch_add(1, std::memory_order_relaxed);
    m_toplamMikro.fetch_add(mikrosaniye, std::memory_order_relaxed);
    const double sn = double(mikrosaniye) / 1e6;
    std::size_t i = 0;
    // The bucket is the first bound that is not below the time, so a time equal to a bound counts
    // in that bound (the "le" meaning). A time past every bound lands in the extra last slot.
    while (i < kKovalar.size() && sn > kKovalar[i])
        ++i;
    m_kova[i].fetch_add(1, std::memory_order_relaxed);
}

YontemSayaci &Olcumler::yontem(const std::string &ad)
{
    const std::lock_guard<std::mutex> kilit(m_kilit);
    // operator[] inserts an empty pointer for a new name, which is filled once. The counter lives
    // on the heap, so the returned reference stays valid as more methods are added.
    std::unique_ptr<YontemSayaci> &s = m_yontemler[ad];
    if (!s)
        s = std::make_unique<YontemSayaci>();
    return *s;
}

void Olcumler::gostergeEkle(std::string ad, std::string aciklama, std::function<std::vector<Ornek>()> oku)
{
    const std::lock_guard<std::mutex> kilit(m_kilit);
    m_gostergeler.push_back({std::move(ad), std::move(aciklama), std::move(oku)});
}

QByteArray Olcumler::metin() const
{
    struct Anlik {
        std::string ad;
        std::uint64_t cagri, hata, toplam;
        std::array<std::uint64_t, kKovalar.size() + 1> kova;
    };
    std::vector<Anlik> yontemler;
    std::vector<Gosterge> gostergeler;
    {
        // The lock is held only while copying; the gauges' functions are copied too, so they run
        // after it is released.
        const std::lock_guard<std::mutex> kilit(m_kilit);
        for (const auto &[ad, s] : m_yontemler) {
            // Each value is loaded separately, so calls ending meanwhile can make the sum and the
            // bucket counts differ slightly.
            Anlik a{ad, s->cagri(), s->hata(), s->m_toplamMikro.load(std::memory_order_relaxed), {}};
            for (std::size_t i = 0; i < a.kova.size(); ++i)
                a.kova[i] = s->m_kova[i].load(std::memory_order_relaxed);
            yontemler.push_back(std::move(a));
        }
        gostergeler = m_gostergeler;
    }

    std::string o;
    baslik(o, "kolvex_calls_total", "counter", "Remote method calls served, by method.");
    for (const Anlik &a : yontemler)
        o += "kolvex_calls_total{method=\"" + etiketDegeri(a.ad) + "\"} " + sayi(a.cagri) + '\n';
    baslik(o, "kolvex_call_errors_total", "counter", "Remote method calls answered with an error, by method.");
    for (const Anlik &a : yontemler)
        o += "kolvex_call_errors_total{method=\"" + etiketDegeri(a.ad) + "\"} " + sayi(a.hata) + '\n';
    baslik(o, "kolvex_call_duration_seconds", "histogram", "Time from a call's start to its result, by method.");
    for (const Anlik &a : yontemler) {
        const std::string m = "method=\"" + etiketDegeri(a.ad) + '"';
        // The buckets are cumulative; the count is taken from them, so that the page stays
        // consistent while calls end.
        std::uint64_t birikim = 0;
        for (std::size_t i = 0; i < kKovalar.size(); ++i) {
            birikim += a.kova[i];
            o += "kolvex_call_duration_seconds_bucket{" + m + ",le=\"" + sayi(kKovalar[i]) + "\"} " + sayi(birikim) +
                 '\n';
        }
        // The count is the cumulative total plus the overflow slot. For example, slots 3 and 1
        // with 2 past the last bound print buckets 3 and 4, then +Inf and count 6.
        const std::uint64_t toplamSayi = birikim + a.kova.back();
        o += "kolvex_call_duration_seconds_bucket{" + m + ",le=\"+Inf\"} " + sayi(toplamSayi) + '\n';
        // The sum is kept in microseconds and printed in seconds.
        o += "kolvex_call_duration_seconds_sum{" + m + "} " + sayi(double(a.toplam) / 1e6) + '\n';
        o += "kolvex_call_duration_seconds_count{" + m + "} " + sayi(toplamSayi) + '\n';
    }
    for (const Gosterge &g : gostergeler) {
        std::vector<Ornek> ornekler;
        try {
            ornekler = g.oku();
        } catch (const std::exception &) {
            continue; // a value that cannot be read now is left out, the rest is still served
        }
        // The header is written only after a successful read, so a failing gauge leaves out both
        // its HELP/TYPE lines and its samples.
        baslik(o, g.ad, "gauge", g.aciklama);
        for (const Ornek &r : ornekler)
            o += g.ad + etiketler(r.etiketler) + ' ' + sayi(r.deger) + '\n';
    }
    return QByteArray::fromStdString(o);
}

std::vector<Ornek> bekleyenPostalar(Store &store)
{
    // Both kinds start at 0 so their series exist even with nothing waiting; the stored kind
    // "istek" is reported as "request", and any other kind under its own name.
    std::map<std::string, double> say{{"request", 0}, {"mail", 0}};
    QSqlDatabase d = store.db();
    QSqlQuery q = run(d, QStringLiteral("SELECT tur, COUNT(*) FROM giden_kutusu WHERE gonderildi = '' GROUP BY tur"));
    while (q.next()) {
        const QString tur = q.value(0).toString();
        say[tur == QLatin1String("istek") ? std::string("request") : tur.toStdString()] += q.value(1).toDouble();
    }
    std::vector<Ornek> r;
    for (const auto &[tur, n] : say)
        r.push_back({{{"kind", tur}}, n});
    return r;
}

void sunucuGostergeleri(Olcumler &o, Store &store, std::function<int()> acikBaglanti)
{
    // The start time is taken once, at registration, and converted from milliseconds to seconds.
    const double baslangic = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    o.gostergeEkle("process_start_time_seconds", "Start time of the process since the epoch, in seconds.",
                   [baslangic]() { return std::vector<Ornek>{{{}, baslangic}}; });
    if (acikBaglanti)
        o.gostergeEkle("kolvex_connections_open", "Remote-method connections open now.",
                       [f = std::move(acikBaglanti)]() { return std::vector<Ornek>{{{}, double(f())}}; });
    // The store is captured by reference and must outlive every later call to metin.
    o.gostergeEkle("kolvex_db_pool_in_use", "Database connections of the pool leased by calls now.",
                   [&store]() { return std::vector<Ornek>{{{}, double(store.kiradakiBaglantilar())}}; });
    o.gostergeEkle("kolvex_db_pool_open", "Database connections of the pool open now.",
                   [&store]() { return std::vector<Ornek>{{{}, double(store.havuzdakiBaglantilar())}}; });
    o.gostergeEkle("kolvex_db_pool_size", "Database connections the pool may open (--db-connections).",
                   [&store]() { return std::vector<Ornek>{{{}, double(store.havuzBoyutu())}}; });
    o.gostergeEkle("kolvex_outbox_waiting", "Outbox entries not delivered yet, by kind.",
                   [&store]() { return bekleyenPostalar(store); });
}

std::optional<Izin> Izin::coz(const QString &metin, QString *hata)
{
    Izin iz;
    const QString t = metin.trimmed();
    // An empty text or "loopback" gives a list of loopback only; "none" closes access even to
    // loopback.
    if (t.isEmpty() || t == QLatin1String("loopback"))
        return iz;
    if (t == QLatin1String("none")) {
        iz.m_kapali = true;
        return iz;
    }
    // Entries are comma-separated and trimmed; "loopback" entries are skipped, as loopback is
    // always allowed. A bare address becomes a /32 or /128 network.
    for (const QString &parca : t.split(u',')) {
        const QString p = parca.trimmed();
        if (p == QLatin1String("loopback"))
            continue;
        QPair<QHostAddress, int> ag;
        if (p.contains(u'/')) {
            ag = QHostAddress::parseSubnet(p);
        } else {
            const QHostAddress a(p);
            if (!a.isNull())
                ag = {a, a.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
        }
        // One bad entry fails the whole list; the message is set only when hata is given.
        if (ag.first.isNull() || ag.second < 0) {
            if (hata)
                *hata = QStringLiteral("\"%1\" is not an address or a network (such as 10.0.0.5 or 10.1.0.0/16)").arg(p);
            return std::nullopt;
        }
        // An IPv4 network written as IPv6 ("::ffff:10.0.0.0/104") is kept as IPv4, as callers are.
        bool v4 = false;
        const quint32 ip4 = ag.first.toIPv4Address(&v4);
        if (v4 && ag.first.protocol() == QAbstractSocket::IPv6Protocol && ag.second >= 96)
            ag = {QHostAddress(ip4), ag.second - 96};
        iz.m_aglar.append(ag);
    }
    return iz;
}

bool Izin::izinli(const QHostAddress &adres) const
{
    if (m_kapali || adres.isNull())
        return false;
    bool v4 = false;
    const quint32 ip4 = adres.toIPv4Address(&v4);
    // IPv4-mapped callers are turned into plain IPv4 so that they match IPv4 networks and 127.x
    // counts as loopback.
    const QHostAddress a = v4 ? QHostAddress(ip4) : adres;
    if (a.isLoopback())
        return true;
    for (const auto &ag : m_aglar)
        if (a.isInSubnet(ag))
            return true;
    return false;
}

QString Izin::tanim() const
{
    if (m_kapali)
        return QStringLiteral("none");
    QStringList s{QStringLiteral("loopback")};
    for (const auto &ag : m_aglar)
        s << ag.first.toString() + u'/' + QString::number(ag.second);
    return s.join(QStringLiteral(", "));
}

} // namespace server::olcum
