#pragma once
// The server's metrics: calls, errors and call times per remote method, kept with atomics, and
// values read when the page is asked for (open connections, the pool, the outbox). Written in
// the text format that monitoring systems scrape (version 0.0.4).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace server::olcum {

// Upper bounds of the call-time buckets, in seconds.
inline constexpr std::array<double, 12> kKovalar{0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 30};

inline constexpr const char *kIcerikTuru = "text/plain; version=0.0.4; charset=utf-8";

// The counters of one method; their address stays valid while the registry lives.
class YontemSayaci {
public:
    void ekle(std::uint64_t mikrosaniye, bool hata);

    std::uint64_t cagri() const { return m_cagri.load(std::memory_order_relaxed); }
    std::uint64_t hata() const { return m_hata.load(std::memory_order_relaxed); }

private:
    friend class Olcumler;
    std::atomic<std::uint64_t> m_cagri{0};
    std::atomic<std::uint64_t> m_hata{0};
    std::atomic<std::uint64_t> m_toplamMikro{0};
    std::array<std::atomic<std::uint64_t>, kKovalar.size() + 1> m_kova{}; // not cumulative; the last: above all
};

// One sample of a value read at the time of the page: its labels ("kind=\"mail\"" pairs) and value.
struct Ornek {
    std::vector<std::pair<std::string, std::string>> etiketler;
    double deger = 0;
};

class Olcumler {
public:
    // The counters of a method, made on its first use.
    YontemSayaci &yontem(const std::string &ad);

    // A value read each time the page is made; oku may throw (its value is then left out).
    void gostergeEkle(std::string ad, std::string aciklama, std::function<std::vector<Ornek>()> oku);

    // The whole page.
    QByteArray metin() const;

private:
    struct Gosterge {
        std::string ad, aciklama;
        std::function<std::vector<Ornek>()> oku;
    };
    mutable std::mutex m_kilit;
    std::map<std::string, std::unique_ptr<YontemSayaci>> m_yontemler;
    std::vector<Gosterge> m_gostergeler;
};

} // namespace server::olcum

namespace server {
class Store;
}

namespace server::olcum {

// The server's values besides the calls: open remote-method connections (acikBaglanti), the
// database pool, the outbox's waiting entries by kind, the process's start time.
void sunucuGostergeleri(Olcumler &o, Store &store, std::function<int()> acikBaglanti);

// The outbox entries not sent yet, by kind: "request" and "mail" always, others as stored.
std::vector<Ornek> bekleyenPostalar(Store &store);

// A label value as the text format writes it (backslash, double quote and line feed escaped).
std::string etiketDegeri(std::string_view s);

// Who may read the page: loopback, and the addresses or networks given; or no one (the page
// is off).
class Izin {
public:
    // "" or "loopback": loopback only; "none": off; else addresses and networks ("10.0.0.5",
    // "10.1.0.0/16", "fd00::/8") separated by commas, besides loopback. nullopt and the
    // reason for a bad text.
    static std::optional<Izin> coz(const QString &metin, QString *hata = nullptr);

    bool kapali() const { return m_kapali; }
    bool izinli(const QHostAddress &adres) const;
    // For the log: "loopback", "loopback, 10.1.0.0/16", "none".
    QString tanim() const;

private:
    bool m_kapali = false;
    QList<QPair<QHostAddress, int>> m_aglar;
};

} // namespace server::olcum
