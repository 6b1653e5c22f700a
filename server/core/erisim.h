#pragma once
// Who may do what: the user behind a session record, and the accounts that user may work for.
// Every method that takes a session record asks here first. Methods without a record ask the
// caller's address (the users bound to it by a login or a verified record); Bekci holds those
// bindings and the computer-ID guess limit.

#include "store.h"

#include "remote/records/baglantiu.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace server::erisim {

struct Kullanici {
    int sirano = 0;
    QString adi;
    int musteriTipi = 0; // 0, 3, 4: customer; 1: representative; 2: manager
    int carino = 0;      // a customer's own account
    int saticino = 0;    // a representative's number
    bool temsilci() const { return musteriTipi == 1 || musteriTipi == 2; }
};

// The one answer to every refused session record.
inline constexpr const char *kOturumGecersiz = "Oturum bilgisi geçersiz, lütfen yeniden giriş yapınız";

// Address binding of the methods without a session record.
enum class BaglamaKipi {
    Kapali, // answer every caller
    Kayit,  // answer every caller, log the calls strict would refuse
    Siki,   // a caller sees only what a user bound to his address may see
};

struct Ayarlar {
    // Accept records that carry only a user number (third-party clients); off by default.
    bool eksikKayit = false;
    BaglamaKipi baglama = BaglamaKipi::Siki;
    std::chrono::seconds baglamaSuresi{12 * 3600};
    // Unknown computer IDs an address may try per minute before each further one is slowed.
    int serbestIska = 5;
    std::chrono::milliseconds ilkGecikme{250};  // doubles with every further miss ...
    std::chrono::milliseconds azamiGecikme{4000}; // ... up to this
    // Slowed logins of one address at a time; more are refused before the look-up.
    int azamiBekleyen = 2;
};

// "off", "log", "strict"; nullopt for anything else.
std::optional<BaglamaKipi> baglamaKipi(const QString &ad);
QString baglamaKipiAdi(BaglamaKipi k);

class Bekci {
public:
    using Saat = std::chrono::steady_clock;

    explicit Bekci(Ayarlar a = {}) : m_ayarlar(a) {}

    const Ayarlar &ayarlar() const { return m_ayarlar; }
    void setAyarlar(const Ayarlar &a) { m_ayarlar = a; } // before serving
    void setLog(std::function<void(const QString &)> log) { m_log = std::move(log); }
    // Tests move the clock and see the delays instead of sleeping them.
    void setSaat(std::function<Saat::time_point()> saat) { m_saat = std::move(saat); }
    void setBekle(std::function<void(const QString &adres, std::chrono::milliseconds)> bekle)
    {
        m_bekle = std::move(bekle);
    }

    void log(const QString &satir) const;

    // Binds the address to the user for the binding time (renewed by each call); the digest
    // of his password goes with it, so that a changed password ends the binding.
    void bagla(const QString &adres, int sirano, const QByteArray &sifreOzeti);
    // The users bound to the address now, with their password digests.
    std::vector<std::pair<int, QByteArray>> baglilar(const QString &adres);

    // Guess limit of the login: made before the look-up (throws MethodError when the address
    // already has too many slowed logins), then iska() for an unknown ID, which waits as long as
    // the address has earned. Both do nothing for an empty address.
    class Giris {
    public:
        Giris(Bekci &b, const QString &adres);
        ~Giris();
        Giris(const Giris &) = delete;
        Giris &operator=(const Giris &) = delete;
        void iska();

    private:
        Bekci &m_b;
        QString m_adres;
        bool m_bekliyor = false;
    };

private:
    Saat::time_point simdi() const { return m_saat ? m_saat() : Saat::now(); }

    struct Tahmin {
        std::vector<Saat::time_point> iskalar; // within the last minute
        int bekleyen = 0;
    };

    Ayarlar m_ayarlar;
    std::function<void(const QString &)> m_log;
    std::function<Saat::time_point()> m_saat;
    std::function<void(const QString &, std::chrono::milliseconds)> m_bekle;
    std::mutex m_mutex;
    struct Bag {
        Saat::time_point bitis;
        QByteArray sifreOzeti;
    };
    std::map<QString, std::map<int, Bag>> m_baglar; // address -> user
    friend class Giris;
    std::map<QString, Tahmin> m_tahminler;
};

// The wire call served on this thread: set by the method registry around each call. Without
// one (a call from inside the process) the address rules do not apply.
class CagriKapsami {
public:
    CagriKapsami(Bekci &bekci, const QString &adres, const char *yontem);
    ~CagriKapsami();
    CagriKapsami(const CagriKapsami &) = delete;
    CagriKapsami &operator=(const CagriKapsami &) = delete;

private:
    const void *m_onceki;
};

// The user of the wire call on this thread, for the log: the one of its verified session record
// or login, else the one user bound to the caller's address; 0 when not known.
int cagriKullanicisi();

// The IP of a session's "address:port" ("[::1]:5000" and "::ffff:127.0.0.2:80" included).
QString adresi(const std::string &peer);

// The login of a computer ID (bak looks it up): the guess limit of the caller's address
// around the look-up, and the binding of the address to the user found.
TSonucBilgisi giris(const std::function<TSonucBilgisi()> &bak);

// The session's user: a record counts only when its user number, name, password and computer
// ID match an active user and a computer registered to him (with partial records accepted:
// an active user number). MethodError kOturumGecersiz otherwise. A verified record binds the
// caller's address to the user.
Kullanici kullanici(Store &store, const TSonucBilgisi &oturum);

// The active user with this number; nullopt otherwise.
std::optional<Kullanici> kullaniciNo(Store &store, int sirano);

// Whether u may work for the account: type 2 for every account, type 1 for those of his
// representative number (none without one), customers for their own only. False for an unknown
// account.
bool cariErisimi(Store &store, const Kullanici &u, int carino);

// The same rule as an SQL condition on the accounts table under alias, its values appended
// to params.
QString cariFiltresi(const Kullanici &u, QVariantList &params, const QString &alias);

// For the methods without a session record: the number asked for when a user bound to the
// caller's address may see its account, 0 (nothing) otherwise.
int hesap(Store &store, int carino);           // an account
int hareket(Store &store, int idno);           // an account movement (invoice, collection)
int siparis(Store &store, int idno);           // an order
int makbuz(Store &store, int sirano);          // a virtual POS receipt
int sepetSatiri(Store &store, int sirano);     // a cart line
// A cart line to change (SepetSecimGuncelle): as sepetSatiri, but a refusal to an address no user
// is bound to (a restarted server has forgotten it) throws kOturumGecersiz, so that the client
// logs in again instead of taking the change as made.
int sepetSatiriDegisikligi(Store &store, int sirano);
int kullaniciNumarasi(Store &store, int sirano); // a user taken as the caller (reports)
// The computer ID whose user's account card is asked for; empty when no user bound to the
// caller's address may see that account.
QString bilgisayar(Store &store, const QString &idsi);

// Whether the caller of a method without a session record gets stock quantities: a
// representative is bound to his address.
bool miktarGorur(Store &store);

} // namespace server::erisim
