/*
 * Decides which numbers a caller may use by tying caller addresses to users who have proved who
 * they are. A CagriKapsami puts the caller's Bekci, address and method name in a thread-local
 * record for the length of one call. Every check reads that record, and a call with no record,
 * from inside the process, passes. A Bekci binds an address to a user after a successful login or
 * a full session check, and it slows failed logins from one address with growing delays. The
 * checks for accounts, movements, orders, receipts, cart lines, users and computers find the
 * owning account and accept the number when a user bound to the address may see that account.
 * Otherwise they log the refusal and, in strict mode only, answer 0 or empty.
 */
#include "erisim.h"

#include "ortak.h"

#include <QCryptographicHash>
#include <QHostAddress>

#include <algorithm>
#include <thread>

namespace server::erisim {

namespace {

// What the running call carries for the checks below; CagriKapsami creates and frees it.
struct Cagri {
    Bekci *bekci = nullptr;
    QString adres;
    const char *yontem = "";
    mutable int kullanici = 0; // the user the call was found to be of (for the log)
};

// One record per thread, so calls on different threads never see each other's caller. It is null
// when no CagriKapsami is active.
thread_local const Cagri *t_cagri = nullptr;

QByteArray ozet(const QString &sifre)
{
    // The SHA-256 digest of the password's UTF-8 bytes, 32 bytes for any input; bindings are given
    // this digest rather than the password.
    return QCryptographicHash::hash(sifre.toUtf8(), QCryptographicHash::Sha256);
}

// Compares without stopping at the first difference.
bool esit(const QString &a, const QString &b)
{
    // Hashing first gives both sides the same 32 bytes, so the loop needs no length check and
    // takes the same number of steps for any pair.
    const QByteArray x = ozet(a), y = ozet(b);
    unsigned char fark = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        fark |= static_cast<unsigned char>(x[i] ^ y[i]);
    return fark == 0;
}

struct Kayit {
    Kullanici u;
    QString sifre;
};

std::optional<Kayit> kullaniciKaydi(Store &store, int sirano)
{
    QSqlDatabase d = store.db();
    QSqlQuery q = run(d,
                      QStringLiteral("SELECT sirano, adi, musteritipi, aktif, carino, saticino, sifre FROM kullanicilar"
                                     " WHERE sirano = ?"),
                      {sirano});
    // A missing user and an inactive one (aktif other than 1) both give nullopt.
    if (!q.next() || q.value(3).toInt() != 1)
        return std::nullopt;
    Kayit k;
    k.u.sirano = q.value(0).toInt();
    k.u.adi = q.value(1).toString();
    k.u.musteriTipi = q.value(2).toInt();
    k.u.carino = q.value(4).toInt();
    k.u.saticino = q.value(5).toInt();
    k.sifre = q.value(6).toString();
    return k;
}

// The users bound to the caller's address that are still active with the same password.
std::vector<Kullanici> bagliKullanicilar(Store &store, const Cagri &c)
{
    std::vector<Kullanici> r;
    for (const auto &[sirano, sifreOzeti] : c.bekci->baglilar(c.adres)) {
        const std::optional<Kayit> k = kullaniciKaydi(store, sirano);
        // A binding whose digest no longer matches the stored password is skipped, so a password
        // change or a deactivated user ends the bindings made before it.
        if (k && ozet(k->sifre) == sifreOzeti)
            r.push_back(k->u);
    }
    return r;
}

// The address rule: no (the caller is inside the process, or the binding is off), yes, or the
// refusal, which only the strict mode keeps.
bool serbest(const Cagri *c)
{
    return !c || c->bekci->ayarlar().baglama == BaglamaKipi::Kapali;
}

bool reddet(const Cagri &c, const QString &ne)
{
    // The refusal is written in both log and strict modes. Only strict returns true, and callers
    // then answer 0 or empty; in log mode the call goes on unchanged.
    const bool siki = c.bekci->ayarlar().baglama == BaglamaKipi::Siki;
    c.bekci->log(QStringLiteral("address binding%1: %2 from %3 for %4 %5")
                     .arg(siki ? QString() : QStringLiteral(" (log only)"), QString::fromLatin1(c.yontem), c.adres, ne,
                          siki ? QStringLiteral("answered empty") : QStringLiteral("would be answered empty")));
    return siki;
}

// no when a user bound to the caller's address may see the account, else 0 (strict mode).
int hesabaGore(Store &store, int no, const QVariant &carino, const QString &ne)
{
    const Cagri *c = t_cagri;
    // No number (0 or less) names nothing: it needs no binding.
    if (serbest(c) || no <= 0)
        return no;
    // An invalid carino means the record was not found. It skips the search and is refused in the
    // same way as a foreign account.
    if (carino.isValid()) {
        for (const Kullanici &u : bagliKullanicilar(store, *c))
            if (cariErisimi(store, u, carino.toInt()))
                return no;
    }
    return reddet(*c, ne) ? 0 : no;
}

} // namespace

// Any text other than the three exact names gives nullopt.
std::optional<BaglamaKipi> baglamaKipi(const QString &ad)
{
    if (ad == QLatin1String("off"))
        return BaglamaKipi::Kapali;
    if (ad == QLatin1String("log"))
        return BaglamaKipi::Kayit;
    if (ad == QLatin1String("strict"))
        return BaglamaKipi::Siki;
    return std::nullopt;
}

// The inverse of baglamaKipi. The empty string after the switch is reached only for a value
// outside the three enumerators.
QString baglamaKipiAdi(BaglamaKipi k)
{
    switch (k) {
    case BaglamaKipi::Kapali: return QStringLiteral("off");
    case BaglamaKipi::Kayit: return QStringLiteral("log");
    case BaglamaKipi::Siki: return QStringLiteral("strict");
    }
    return {};
}

// ---- Bekci ---------------------------------------------------------------------------------

void Bekci::log(const QString &satir) const
{
    // Without a log sink, messages are dropped.
    if (m_log)
        m_log(satir);
}

void Bekci::bagla(const QString &adres, int sirano, const QByteArray &sifreOzeti)
{
    // An empty address or a non-positive user number is never bound.
    if (adres.isEmpty() || sirano <= 0)
        return;
    const Saat::time_point t = simdi();
    std::lock_guard lock(m_mutex);
    // A repeated login of the same user from the same address replaces that entry, setting the
    // expiry to now plus baglamaSuresi and storing the new digest.
    m_baglar[adres][sirano] = {t + m_ayarlar.baglamaSuresi, sifreOzeti};
    // Now and then the expired bindings of every address go.
    if (m_baglar.size() % 256 == 0) {
        // This pass runs whenever the address count is a multiple of 256 after the insert. An
        // address whose bindings have all expired is removed.
        for (auto a = m_baglar.begin(); a != m_baglar.end();) {
            std::erase_if(a->second, [&](const auto &b) { return b.second.bitis <= t; });
            a = a->second.empty() ? m_baglar.erase(a) : std::next(a);
        }
    }
}

std::vector<std::pair<int, QByteArray>> Bekci::baglilar(const QString &adres)
{
    // Expired bindings of this address are dropped on every read, and the address itself goes when
    // none remain, so the result holds only live (user, digest) pairs.
    const Saat::time_point t = simdi();
    std::vector<std::pair<int, QByteArray>> r;
    std::lock_guard lock(m_mutex);
    const auto a = m_baglar.find(adres);
    if (a == m_baglar.end())
        return r;
    std::erase_if(a->second, [&](const auto &b) { return b.second.bitis <= t; });
    for (const auto &[sirano, bag] : a->second)
        r.emplace_back(sirano, bag.sifreOzeti);
    if (a->second.empty())
        m_baglar.erase(a);
    return r;
}

// Created before a login look-up. If azamiBekleyen or more delayed failures from this address are
// still waiting, it throws at once. An empty address is not tracked.
Bekci::Giris::Giris(Bekci &b, const QString &adres) : m_b(b), m_adres(adres)
{
    if (m_adres.isEmpty())
        return;
    std::lock_guard lock(m_b.m_mutex);
    const auto it = m_b.m_tahminler.find(m_adres);
    if (it != m_b.m_tahminler.end() && it->second.bekleyen >= m_b.m_ayarlar.azamiBekleyen) {
        // Decided before the look-up, so the refusal says nothing about the ID.
        throw MethodError("Çok fazla hatalı giriş denemesi, lütfen biraz sonra tekrar deneyiniz");
    }
}

Bekci::Giris::~Giris()
{
    // Only a guard whose iska counted a pending wait gives it back, which keeps bekleyen in step
    // with the waits in progress.
    if (!m_bekliyor)
        return;
    std::lock_guard lock(m_b.m_mutex);
    const auto it = m_b.m_tahminler.find(m_adres);
    if (it != m_b.m_tahminler.end())
        --it->second.bekleyen;
}

void Bekci::Giris::iska()
{
    if (m_adres.isEmpty())
        return;
    const Ayarlar &a = m_b.m_ayarlar;
    const Saat::time_point t = m_b.simdi();
    std::chrono::milliseconds gecikme{0};
    {
        std::lock_guard lock(m_b.m_mutex);
        // Past 4096 tracked addresses, entries with no waiting call and no miss in the last minute
        // are dropped, which bounds the map.
        if (m_b.m_tahminler.size() > 4096) {
            std::erase_if(m_b.m_tahminler, [&](const auto &e) {
                return e.second.bekleyen == 0 &&
                       (e.second.iskalar.empty() || e.second.iskalar.back() <= t - std::chrono::minutes(1));
            });
        }
        Tahmin &h = m_b.m_tahminler[m_adres];
        // Only misses within the last minute count, and this miss is added before counting.
        std::erase_if(h.iskalar, [&](Saat::time_point x) { return x <= t - std::chrono::minutes(1); });
        h.iskalar.push_back(t);
        // Misses beyond serbestIska are delayed, starting at ilkGecikme and doubling up to
        // azamiGecikme. Example: with serbestIska 3 and ilkGecikme 500 ms, the fifth miss in a
        // minute gives fazla 2 and a 1000 ms wait.
        const int fazla = int(h.iskalar.size()) - a.serbestIska;
        if (fazla > 0) {
            gecikme = a.ilkGecikme;
            // The loop stops once the cap is reached, so many misses cannot overflow the duration.
            for (int i = 1; i < fazla && gecikme < a.azamiGecikme; ++i)
                gecikme *= 2;
            gecikme = std::min(gecikme, a.azamiGecikme);
            // The wait counts as pending until the guard's destructor runs, so the constructor
            // refuses further logins from the address while azamiBekleyen waits are under way.
            ++h.bekleyen;
            m_bekliyor = true;
        }
    }
    if (gecikme.count() == 0)
        return;
    // Waits without the lock: only this call (and its address) waits.
    if (m_b.m_bekle)
        m_b.m_bekle(m_adres, gecikme);
    else
        std::this_thread::sleep_for(gecikme);
}

// Wraps one login attempt, bak. Without a call record it just runs it.
TSonucBilgisi giris(const std::function<TSonucBilgisi()> &bak)
{
    const Cagri *c = t_cagri;
    if (!c)
        return bak();
    // g lives until the return, so its destructor releases any pending wait after the sleep in
    // iska.
    Bekci::Giris g(*c->bekci, c->adres);
    TSonucBilgisi r = bak();
    if (r.Varmi) {
        // A successful login binds the address to the user with the digest of the returned
        // password and records the call's user.
        c->bekci->bagla(c->adres, r.Sirano, ozet(r.SIFRE));
        c->kullanici = r.Sirano;
    } else {
        // A failed login may sleep here before the failure is returned.
        g.iska();
    }
    return r;
}

// ---- The call on this thread ---------------------------------------------------------------

CagriKapsami::CagriKapsami(Bekci &bekci, const QString &adres, const char *yontem) : m_onceki(t_cagri)
{
    // The previous record is saved and restored by the destructor, so nested scopes on one thread
    // must end in the reverse order of their creation.
    t_cagri = new Cagri{&bekci, adres, yontem};
}

CagriKapsami::~CagriKapsami()
{
    delete t_cagri;
    t_cagri = static_cast<const Cagri *>(m_onceki);
}

int cagriKullanicisi()
{
    // The order is: the user proved during this call, then the address binding when exactly one
    // user is bound, otherwise 0.
    const Cagri *c = t_cagri;
    if (!c)
        return 0;
    if (c->kullanici > 0)
        return c->kullanici;
    // A call without a session record: the user bound to the address, when there is one only.
    const auto bagli = c->bekci->baglilar(c->adres);
    return bagli.size() == 1 ? bagli.front().first : 0;
}

QString adresi(const std::string &peer)
{
    QString s = QString::fromStdString(peer);
    const qsizetype colon = s.lastIndexOf(QLatin1Char(':'));
    if (colon > 0)
        s.truncate(colon);
    if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')))
        s = s.mid(1, s.size() - 2);
    QHostAddress a(s);
    // Text that does not parse as an address is returned as it is, port removed.
    if (a.isNull())
        return s;
    bool v4 = false;
    const quint32 ip4 = a.toIPv4Address(&v4);
    if (v4)
        a = QHostAddress(ip4);
    return a.toString();
}

// ---- Records ---------------------------------------------------------------------------------

Kullanici kullanici(Store &store, const TSonucBilgisi &oturum)
{
    const Cagri *c = t_cagri;
    QSqlDatabase d = store.db();
    // The subquery counts the computer records that tie this computer ID to the user. The ID is
    // trimmed here and in the check below.
    QSqlQuery q = run(d,
                      QStringLiteral("SELECT u.sirano, u.adi, u.musteritipi, u.aktif, u.carino, u.saticino, u.sifre,"
                                     " (SELECT COUNT(*) FROM bilgisayarlar b WHERE b.kullanici = u.sirano"
                                     " AND b.bilgisayarid = ?) FROM kullanicilar u WHERE u.sirano = ?"),
                      {oturum.BILGISAYARID.trimmed(), oturum.Sirano});
    const bool aktif = q.next() && q.value(3).toInt() == 1;
    // Every part is compared, whatever the first difference, and every refusal says the same.
    const bool adi = aktif && q.value(1).toString() == oturum.ADI;
    const bool sifre = aktif && esit(q.value(6).toString(), oturum.SIFRE);
    // An empty computer ID never matches, even if such a record exists.
    const bool bilgisayar = aktif && !oturum.BILGISAYARID.trimmed().isEmpty() && q.value(7).toInt() > 0;
    const bool tam = aktif && adi && sifre && bilgisayar;
    // With eksikKayit set, an active user passes even when the record is not a full match. A
    // missing or inactive user is refused in every mode.
    const bool eksikKabul = c && c->bekci->ayarlar().eksikKayit;
    if (!tam && !(aktif && eksikKabul))
        throw MethodError(kOturumGecersiz);
    Kullanici u;
    u.sirano = q.value(0).toInt();
    u.adi = q.value(1).toString();
    u.musteriTipi = q.value(2).toInt();
    u.carino = q.value(4).toInt();
    u.saticino = q.value(5).toInt();
    // Only a full match binds the address; an accepted partial record just names the call's user.
    if (tam && c)
        c->bekci->bagla(c->adres, u.sirano, ozet(q.value(6).toString()));
    if (c)
        c->kullanici = u.sirano;
    return u;
}

std::optional<Kullanici> kullaniciNo(Store &store, int sirano)
{
    // An unknown or inactive user gives nullopt.
    if (std::optional<Kayit> k = kullaniciKaydi(store, sirano))
        return k->u;
    return std::nullopt;
}

bool cariErisimi(Store &store, const Kullanici &u, int carino)
{
    // Non-positive numbers and unknown accounts are refused for every user.
    if (carino <= 0)
        return false;
    QSqlDatabase d = store.db();
    const QVariant satici = scalar(d, QStringLiteral("SELECT saticino FROM cariler WHERE carino = ?"), {carino});
    if (!satici.isValid())
        return false;
    // Type 2 sees every account; type 1 sees the accounts whose saticino equals his own positive
    // number; any other type sees only his own carino.
    if (u.musteriTipi == 2)
        return true;
    if (u.musteriTipi == 1)
        return u.saticino > 0 && satici.toInt() == u.saticino;
    return carino == u.carino;
}

QString cariFiltresi(const Kullanici &u, QVariantList &params, const QString &alias)
{
    // The rules of cariErisimi, without the existence check, as an SQL condition on alias. The
    // value is appended to params, so the caller must add the values of earlier placeholders
    // first.
    if (u.musteriTipi == 2)
        return QStringLiteral("1=1");
    if (u.musteriTipi == 1) {
        // A representative without a number has no accounts (not the unassigned ones).
        if (u.saticino <= 0)
            return QStringLiteral("1=0");
        params << u.saticino;
        return alias + QStringLiteral(".saticino = ?");
    }
    params << u.carino;
    return alias + QStringLiteral(".carino = ?");
}

// ---- Methods without a record ------------------------------------------------------------------

int hesap(Store &store, int carino)
{
    // The account number is both the value returned and the account checked.
    return hesabaGore(store, carino, carino, QStringLiteral("account %1").arg(carino));
}

int hareket(Store &store, int idno)
{
    // Off mode and in-process calls return before the database look-up. An unknown movement gives
    // an invalid carino, which is refused like a foreign account.
    if (serbest(t_cagri))
        return idno;
    QSqlDatabase d = store.db();
    return hesabaGore(store, idno, scalar(d, QStringLiteral("SELECT carino FROM cari_hareketler WHERE idno = ?"), {idno}),
                      QStringLiteral("movement %1").arg(idno));
}

int siparis(Store &store, int idno)
{
    // As in hareket, the order's own carino decides.
    if (serbest(t_cagri))
        return idno;
    QSqlDatabase d = store.db();
    return hesabaGore(store, idno, scalar(d, QStringLiteral("SELECT carino FROM siparisler WHERE idno = ?"), {idno}),
                      QStringLiteral("order %1").arg(idno));
}

int makbuz(Store &store, int sirano)
{
    // The receipt belongs to the account of the movement its card payment is tied to.
    if (serbest(t_cagri))
        return sirano;
    QSqlDatabase d = store.db();
    return hesabaGore(store, sirano,
                      scalar(d,
                             QStringLiteral("SELECT h.carino FROM sanalpos p JOIN cari_hareketler h ON h.idno = p.idno"
                                            " WHERE p.sirano = ?"),
                             {sirano}),
                      QStringLiteral("receipt %1").arg(sirano));
}

int sepetSatiri(Store &store, int sirano)
{
    // The cart line's own carino decides.
    if (serbest(t_cagri))
        return sirano;
    QSqlDatabase d = store.db();
    return hesabaGore(store, sirano, scalar(d, QStringLiteral("SELECT carino FROM sepet WHERE sirano = ?"), {sirano}),
                      QStringLiteral("cart line %1").arg(sirano));
}

int sepetSatiriDegisikligi(Store &store, int sirano)
{
    // no differs from sirano only when strict mode refused a positive number. A caller with no
    // bound user at all then gets the session error, while one with bound users gets 0.
    const int no = sepetSatiri(store, sirano);
    const Cagri *c = t_cagri;
    // Answered as done, a lost mark would put lines the user did not choose into his next order.
    if (no != sirano && c && bagliKullanicilar(store, *c).empty())
        throw MethodError(kOturumGecersiz);
    return no;
}

int kullaniciNumarasi(Store &store, int sirano)
{
    const Cagri *c = t_cagri;
    // Non-positive numbers pass unchecked.
    if (serbest(c) || sirano <= 0)
        return sirano;
    // The caller may act as a user bound to his address.
    for (const Kullanici &u : bagliKullanicilar(store, *c))
        if (u.sirano == sirano)
            return sirano;
    // Refused when no bound user has this number.
    return reddet(*c, QStringLiteral("user %1").arg(sirano)) ? 0 : sirano;
}

QString bilgisayar(Store &store, const QString &idsi)
{
    const Cagri *c = t_cagri;
    // An empty or blank ID passes unchanged.
    if (serbest(c) || idsi.trimmed().isEmpty())
        return idsi;
    QSqlDatabase d = store.db();
    // The account of the user who registered this computer ID; an invalid result means the ID is
    // unknown. The 1 passed to hesabaGore below is only a flag: it comes back when allowed and 0
    // when refused.
    const QVariant carino = scalar(d,
                                   QStringLiteral("SELECT u.carino FROM bilgisayarlar b"
                                                  " JOIN kullanicilar u ON u.sirano = b.kullanici"
                                                  " WHERE b.bilgisayarid = ?"),
                                   {idsi.trimmed()});
    if (carino.isValid() && carino.toInt() <= 0)
        return idsi; // a user without an account of his own (a representative): an empty card
    // An unknown ID is answered as a refused one: the answer tells nothing about IDs.
    return hesabaGore(store, 1, carino, QStringLiteral("the card of a computer")) ? idsi : QString();
}

bool miktarGorur(Store &store)
{
    const Cagri *c = t_cagri;
    // Quantities are shown in off mode, for in-process calls, or when any bound user is a
    // representative.
    if (serbest(c))
        return true;
    for (const Kullanici &u : bagliKullanicilar(store, *c))
        if (u.temsilci())
            return true;
    // A customer's list without them is the usual answer: strict leaves them out quietly.
    if (c->bekci->ayarlar().baglama == BaglamaKipi::Siki)
        return false;
    // In log mode the refusal is logged, but quantities are still shown.
    reddet(*c, QStringLiteral("stock quantities"));
    return true;
}

} // namespace server::erisim
