/*
 * Exposes each TServerMethods1 member function as a named protocol method and converts values
 * between Qt types and the wire. Registration in yontemleriKaydet hands Kayit a wire name, a
 * member pointer and parameter names. Kayit derives the parameter and result declarations at
 * compile time from the Parametre specialisations and sonucBildirimi. At call time cagir reads the
 * parameters in order, calls the method, writes back out parameters and sets the result through
 * sonucDegeri. Every call is wrapped with an access scope, a pool connection lease, error
 * classification and one bitti call that feeds the counters and the key=value call log built by
 * cagriSatiri.
 */
#include "yontemkaydi.h"

#include "erisim.h"
#include "gunlukdosyasi.h"

#include "remote/records/records.h"

#include "platform/datasnap/packet.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace server {

namespace {

using namespace dsnap::dbx;
using net::CallContext;
using net::in;
using net::out;
using net::returns;

constexpr qint64 kJulian0001 = 1721426; // Julian day of 0001-01-01
// Milliseconds per day; date values on the wire count milliseconds from 0001-01-01.
constexpr qint64 kGunMs = 86400000;

// Any kind the switch does not name falls back to WideString.
dsnap::ColumnType wireType(ColumnKind k)
{
    switch (k) {
    case ColumnKind::Int32: return dsnap::ColumnType::Int32;
    case ColumnKind::Int64: return dsnap::ColumnType::Int64;
    case ColumnKind::Double: return dsnap::ColumnType::Double;
    case ColumnKind::Currency: return dsnap::ColumnType::Currency;
    case ColumnKind::Boolean: return dsnap::ColumnType::Boolean;
    case ColumnKind::WideString: return dsnap::ColumnType::WideString;
    case ColumnKind::AnsiString: return dsnap::ColumnType::AnsiString;
    case ColumnKind::Date: return dsnap::ColumnType::Date;
    case ColumnKind::DateTime: return dsnap::ColumnType::DateTime;
    case ColumnKind::Blob: return dsnap::ColumnType::Blob;
    }
    return dsnap::ColumnType::WideString;
}

// Invalid or null variants become the empty cell whatever the column kind. Int32 is widened to
// int64, Currency travels as a double, and both string kinds travel as UTF-16.
dsnap::Cell wireCell(ColumnKind k, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::monostate{};
    switch (k) {
    case ColumnKind::Int32:
    case ColumnKind::Int64: return std::int64_t(v.toLongLong());
    case ColumnKind::Double:
    case ColumnKind::Currency: return v.toDouble();
    case ColumnKind::Boolean: return v.toBool();
    case ColumnKind::WideString:
    case ColumnKind::AnsiString: return v.toString().toStdU16String();
    // For example, 0001-01-02 has Julian day 1721427; minus 1721426 leaves 1 day, which is
    // 86400000 ms.
    case ColumnKind::Date: return std::int64_t((v.toDate().toJulianDay() - kJulian0001) * kGunMs);
    case ColumnKind::DateTime: {
        const QDateTime dt = v.toDateTime();
        // A DateTime adds the milliseconds since midnight to the day count, so 0001-01-01 12:00
        // gives 43200000.
        return std::int64_t((dt.date().toJulianDay() - kJulian0001) * kGunMs + dt.time().msecsSinceStartOfDay());
    }
    case ColumnKind::Blob: return v.toByteArray().toStdString();
    }
    return std::monostate{};
}

// How each C++ parameter type of a method crosses the wire: its declaration, and a holder that
// reads the value before the call (and for an out parameter sends it back after the call).
template <class T>
struct Parametre; // a type without a wire form does not compile

// In parameters send nothing back.
struct GirisParametresi {
    // In parameters have nothing to send back after the call, so geriYaz is a no-op for them.
    void geriYaz(CallContext &, std::size_t) {}
};

template <>
struct Parametre<int> : GirisParametresi {
    static net::ParamDecl bildirim(const char *ad) { return in(ad, Int32); }
    // The wire integer is narrowed to int here.
    Parametre(CallContext &c, std::size_t i) : deger(int(c.integer(i))) {}
    int deger;
};

template <>
struct Parametre<double> : GirisParametresi {
    static net::ParamDecl bildirim(const char *ad) { return in(ad, Double); }
    Parametre(CallContext &c, std::size_t i) : deger(c.real(i)) {}
    double deger;
};

template <>
struct Parametre<const QString &> : GirisParametresi {
    static net::ParamDecl bildirim(const char *ad) { return in(ad, WideString); }
    Parametre(CallContext &c, std::size_t i) : deger(QString::fromStdU16String(c.text(i))) {}
    QString deger;
};

// The session record; a nil from the client is an empty record.
template <>
struct Parametre<const TSonucBilgisi &> : GirisParametresi {
    static net::ParamDecl bildirim(const char *ad) { return in(ad, JsonValue); }
    // A null JSON value leaves deger as a default-constructed TSonucBilgisi; anything else goes
    // through records::unmarshal.
    Parametre(CallContext &c, std::size_t i)
    {
        const dsnap::Json &j = c.json(i);
        if (!j.is_null())
            deger = records::unmarshal<TSonucBilgisi>(j);
    }
    TSonucBilgisi deger;
};

// A date travels as a Double: days since 1899-12-30, the time of day dropped.
template <>
struct Parametre<QDate> : GirisParametresi {
    static net::ParamDecl bildirim(const char *ad) { return in(ad, Double); }
    Parametre(CallContext &c, std::size_t i)
    {
        const double v = c.real(i);
        // A non-finite value, or one beyond ±3e6 days, leaves deger as a default QDate. Otherwise
        // floor drops the time of day: 1.75 gives 1899-12-31 and -0.5 gives 1899-12-29.
        if (std::isfinite(v) && std::fabs(v) <= 3e6)
            deger = QDate(1899, 12, 30).addDays(qint64(std::floor(v)));
    }
    QDate deger;
};

// The size of a stream result, sent back as an out parameter.
template <>
struct Parametre<qint64 &> {
    // The client's value is not read. deger starts at 0, the method writes it through the
    // reference, and geriYaz returns it as an Int64.
    static net::ParamDecl bildirim(const char *ad) { return out(ad, Int64); }
    Parametre(CallContext &, std::size_t) {}
    void geriYaz(CallContext &c, std::size_t i) { c.set(i, dsnap::Value(std::int64_t(deger))); }
    qint64 deger = 0;
};

// Tables go as rows (a reader) or, for the catalogue and the cart, as a dataset packet.
enum class Tablo { Satirlar, Paket };

// A void method declares no result. A type not matched below is taken as a record and declared as
// JsonValue.
template <class R>
std::optional<net::ParamDecl> sonucBildirimi(Tablo tablo)
{
    if constexpr (std::is_void_v<R>)
        return std::nullopt;
    else if constexpr (std::is_same_v<R, int>)
        return returns(Int32);
    else if constexpr (std::is_same_v<R, bool>)
        return returns(Boolean);
    else if constexpr (std::is_same_v<R, QString>)
        return returns(WideString);
    else if constexpr (std::is_same_v<R, QByteArray>)
        return returns(BinaryBlob);
    else if constexpr (std::is_same_v<R, ResultTable>)
        return returns(tablo == Tablo::Paket ? Variant : Table);
    else
        return returns(JsonValue); // a record
}

template <class R>
dsnap::Value sonucDegeri(const R &r, Tablo tablo)
{
    if constexpr (std::is_same_v<R, int>)
        return std::int64_t(r);
    else if constexpr (std::is_same_v<R, bool>)
        return r;
    else if constexpr (std::is_same_v<R, QString>)
        return r.toStdU16String();
    else if constexpr (std::is_same_v<R, QByteArray>)
        return dsnap::Stream{r.toStdString()};
    else if constexpr (std::is_same_v<R, ResultTable>) {
        // The packet form serialises wireTable through writePacket; the rows form shares an
        // immutable Table.
        if (tablo == Tablo::Paket)
            return dsnap::Packet{dsnap::writePacket(wireTable(r))};
        return std::make_shared<const dsnap::Table>(wireTable(r));
    } else if constexpr (requires { r.has_value(); }) {
        if (!r)
            return std::monostate{};
        return records::marshal(*r);
    } else
        return records::marshal(r);
}

// Reads the parameters in their declared order, calls the method, and sets the out parameters
// and the result.
template <class R, class... A, std::size_t... I>
void cagir(CallContext &c, TServerMethods1 &m, R (TServerMethods1::*yontem)(A...), Tablo tablo,
           std::index_sequence<I...>)
{
    // Building the tuple from a braced list evaluates the holders left to right, so parameter i is
    // read from slot i in declaration order.
    std::tuple<Parametre<A>...> p{Parametre<A>(c, I)...};
    if constexpr (std::is_void_v<R>) {
        (m.*yontem)(std::get<I>(p).deger...);
        (std::get<I>(p).geriYaz(c, I), ...);
    } else {
        // Out parameters are written back only after the method returns, and the result is set
        // last. An exception from the method skips both steps.
        const R r = (m.*yontem)(std::get<I>(p).deger...);
        (std::get<I>(p).geriYaz(c, I), ...);
        c.setResult(sonucDegeri(r, tablo));
    }
}

// The size of a call's result for the log: rows of a table, else bytes; empty without a result.
std::string sonucBoyutu(const CallContext &c)
{
    // Without a trailing Return declaration the call returned nothing and the log gets no size.
    if (c.count() == 0 || c.declaration(c.count() - 1).direction != dsnap::dbx::Return)
        return {};
    const dsnap::Value &v = c.values()[c.count() - 1];
    if (const auto *t = std::get_if<dsnap::TablePtr>(&v))
        return "rows=" + std::to_string(*t ? (*t)->rows.size() : 0);
    std::size_t n = 0;
    if (const auto *p = std::get_if<dsnap::Packet>(&v))
        n = p->bytes.size();
    else if (const auto *b = std::get_if<dsnap::Stream>(&v))
        n = b->bytes.size();
    else if (const auto *y = std::get_if<std::u16string>(&v))
        n = y->size() * 2;
    else if (const auto *j = std::get_if<dsnap::Json>(&v))
        n = j->is_null() ? 0 : j->dump().size();
    else if (std::holds_alternative<std::monostate>(v))
        n = 0;
    else
        n = 8;
    return "bytes=" + std::to_string(n);
}

// The class of a failed call for the log: a refused session record, the method's own refusal or
// a bad parameter, or anything else.
const char *hataSinifiBul(const std::exception &e)
{
    // The unqualified MethodError is tested first. Its text decides between a refused session
    // record ("access") and the method's own refusal.
    if (dynamic_cast<const MethodError *>(&e))
        return std::string_view(e.what()) == erisim::kOturumGecersiz ? "access" : "method";
    if (dynamic_cast<const net::MethodError *>(&e))
        return "method";
    return "internal";
}

// Registers the methods of one TServerMethods1: each with its wire name, the member function
// and its parameter names in order. The types of the parameters and the result come from the
// member function. Database failures are logged in full; the caller gets a short text.
class Kayit {
public:
    // secenek is moved into the member; each registered method later copies it into its own
    // handler.
    Kayit(net::MethodRegistry &reg, TServerMethods1 &m, KayitSecenekleri secenek)
        : m_reg(reg), m_m(m), m_secenek(std::move(secenek))
    {
    }

    template <class R, class... A, std::size_t N>
    void operator()(const char *ad, R (TServerMethods1::*yontem)(A...), const char *const (&adlar)[N])
    {
        // A name array whose length differs from the parameter count does not compile.
        static_assert(N == sizeof...(A), "one name for each parameter");
        ekle(ad, yontem, adlar, Tablo::Satirlar);
    }
    template <class R>
    void operator()(const char *ad, R (TServerMethods1::*yontem)())
    {
        // Methods without parameters pass no names. The fold in ekle is then empty, so the null
        // pointer is never indexed.
        ekle(ad, yontem, nullptr, Tablo::Satirlar);
    }
    // The same for a method whose table goes as a dataset packet.
    template <class... A, std::size_t N>
    void paket(const char *ad, ResultTable (TServerMethods1::*yontem)(A...), const char *const (&adlar)[N])
    {
        static_assert(N == sizeof...(A), "one name for each parameter");
        ekle(ad, yontem, adlar, Tablo::Paket);
    }

private:
    // Builds the declarations and registers a handler under "TServerMethods1." plus the short
    // name. The counter uses the short name.
    template <class R, class... A>
    void ekle(const char *ad, R (TServerMethods1::*yontem)(A...), const char *const *adlar, Tablo tablo)
    {
        std::vector<net::ParamDecl> params;
        std::size_t i = 0;
        (params.push_back(Parametre<A>::bildirim(adlar[i++])), ...);
        const std::string kisa = ad;
        const std::string tam = "TServerMethods1." + kisa;
        // The counter pointer is looked up once at registration, so olcumler must outlive every
        // call.
        olcum::YontemSayaci *sayac = m_secenek.olcumler ? &m_secenek.olcumler->yontem(kisa) : nullptr;
        // The handler copies the options and the names but holds the store and the methods object
        // by reference; both must outlive the registry's use.
        m_reg.add(tam, std::move(params), sonucBildirimi<R>(tablo),
                  [kisa, tam, secenek = m_secenek, &store = m_m.store(), &m = m_m, yontem, tablo,
                   sayac](CallContext &c) {
                      const auto bas = std::chrono::steady_clock::now();
                      // The caller's address for the access rules of this call.
                      const QString adres = erisim::adresi(c.session().peer);
                      // The scope is built before the try, so it stays alive through both catch
                      // handlers and their bitti calls.
                      const erisim::CagriKapsami cagri(m.bekci(), adres, kisa.c_str());
                      const char *hataSinifi = nullptr;
                      try {
                          // An exception from the hook becomes the call's error through the
                          // handlers below, before any connection is leased.
                          if (secenek.kanca)
                              secenek.kanca(kisa);
                          // The lease ends when the try block unwinds, so baglantiyiYokla in the
                          // handler runs after the connection is returned.
                          const Store::Kira kira(store); // one pool connection for the call
                          cagir(c, m, yontem, tablo, std::index_sequence_for<A...>{});
                      } catch (const StoreError &e) {
                          hataSinifi = "database";
                          if (secenek.log)
                              secenek.log(tam + ": " + e.what());
                          store.baglantiyiYokla();
                          bitti(c, secenek, sayac, kisa, adres, bas, hataSinifi);
                          // The full database text went only to the log; the client receives this
                          // fixed short message instead.
                          throw net::MethodError("Sunucu veritabanı hatası, işlem yapılamadı");
                      } catch (const std::exception &e) {
                          hataSinifi = hataSinifiBul(e);
                          if (secenek.log)
                              secenek.log(tam + ": " + e.what());
                          bitti(c, secenek, sayac, kisa, adres, bas, hataSinifi);
                          // Other errors reach the client unchanged after being counted and
                          // logged.
                          throw;
                      }
                      // Each path calls bitti once before leaving: here on success, and in each
                      // handler before it throws.
                      bitti(c, secenek, sayac, kisa, adres, bas, nullptr);
                  });
    }

    // Counts the call and writes its line; never throws.
    static void bitti(CallContext &c, const KayitSecenekleri &secenek, olcum::YontemSayaci *sayac,
                      const std::string &kisa, const QString &adres, std::chrono::steady_clock::time_point bas,
                      const char *hataSinifi) noexcept
    {
        const auto sure = std::chrono::steady_clock::now() - bas;
        const auto mikro = std::chrono::duration_cast<std::chrono::microseconds>(sure).count();
        // A negative duration is clamped to 0. The second argument marks the call as failed
        // whenever an error class was set.
        if (sayac)
            sayac->ekle(std::uint64_t(std::max<std::int64_t>(0, mikro)), hataSinifi != nullptr);
        // Without a call log, the call is only counted.
        if (!secenek.cagriGunlugu)
            return;
        try {
            // A failed call logs its class instead of a size, for example "error=database".
            const std::string sonuc =
                hataSinifi ? std::string("error=") + hataSinifi : sonucBoyutu(c);
            // Microseconds become milliseconds here, so 1234 µs is passed as 1.234 and printed as
            // "1.2".
            secenek.cagriGunlugu(cagriSatiri(QDateTime::currentDateTimeUtc(), kisa, adres.toStdString(),
                                             erisim::cagriKullanicisi(), double(mikro) / 1000.0, sonuc));
        } catch (...) {
            // a line that cannot be written does not fail the call
        }
    }

    net::MethodRegistry &m_reg;
    TServerMethods1 &m_m;
    KayitSecenekleri m_secenek;
};

} // namespace

std::string cagriSatiri(const QDateTime &zaman, std::string_view yontem, std::string_view adres, int kullanici,
                        double ms, std::string_view sonuc)
{
    char sure[32];
    // One decimal place, so 12.34 ms prints as "12.3".
    std::snprintf(sure, sizeof sure, "%.1f", ms);
    // The time is converted to UTC with milliseconds. An empty peer and a user of 0 or below are
    // written as "-".
    std::string s = "time=" + kvDeger(zaman.toUTC().toString(Qt::ISODateWithMs).toStdString()) +
                    " event=call method=" + kvDeger(yontem) + " peer=" + kvDeger(adres.empty() ? "-" : adres) +
                    " user=" + (kullanici > 0 ? std::to_string(kullanici) : std::string("-")) + " ms=" + sure;
    // An empty sonuc adds nothing, so a call without a result has no trailing space.
    if (!sonuc.empty()) {
        s += ' ';
        s += sonuc;
    }
    return s;
}

dsnap::Table wireTable(const ResultTable &t)
{
    dsnap::Table w;
    // Each column keeps its name and size, and its kind is mapped through wireType.
    for (const Column &c : t.columns())
        w.columns.push_back({c.name.toStdString(), wireType(c.kind), c.size, false, false, false});
    w.rows.reserve(size_t(t.rowCount()));
    // Cells are converted row by row using their column's kind, so every row has exactly
    // columnCount cells.
    for (int r = 0; r < t.rowCount(); ++r) {
        std::vector<dsnap::Cell> cells;
        cells.reserve(size_t(t.columnCount()));
        for (int c = 0; c < t.columnCount(); ++c)
            cells.push_back(wireCell(t.columns()[size_t(c)].kind, t.at(r, c)));
        w.rows.push_back(std::move(cells));
    }
    return w;
}

// One line a method, in wire order: its wire name, the member function and the names of its
// parameters in order. The wire types come from the member function's signature; k.paket sends
// the table as a dataset packet instead of rows.
void yontemleriKaydet(net::MethodRegistry &reg, TServerMethods1 &m, KayitSecenekleri secenek)
{
    using M = TServerMethods1;
    // Registration order here is the wire order of the methods.
    Kayit k(reg, m, std::move(secenek));

    // Login.
    k("BuyukGetir", &M::BuyukGetir, {"idsi"});

    // Catalogue.
    k.paket("StokAraGetir", &M::StokAraGetir, {"kod", "bilgi"});
    // Only ResultTable methods can go through paket; its signature accepts no other return type.
    k.paket("YenilerVer2", &M::YenilerVer2, {"carino"});
    k.paket("KampanyaliVer2", &M::KampanyaliVer2, {"cario", "satici"});
    k("ResimVer5", &M::ResimVer5, {"stokno", "boy"});

    // Cart and order.
    k.paket("SepetVer2", &M::SepetVer2, {"carino"});
    k("SepetEkle2", &M::SepetEkle2,
      {"bilgim", "carino", "stokno", "barkod", "stokadi", "miktar", "kdv", "fiyat", "ind1", "verenid", "k", "ind2",
       "ind3", "ind4"});
    k("SepetGuncelle2", &M::SepetGuncelle2,
      {"bilgim", "carino", "stokno", "barkod", "stokadi", "miktar", "kdv", "fiyat", "ind1", "verenid",
       "_sepetsirano", "ind2", "ind3", "ind4"});
    k("SepetSatirSil", &M::SepetSatirSil, {"bilgi", "satirno", "aciklamam"});
    k("SepetHepsiniSil", &M::SepetHepsiniSil, {"bilgi"});
    k("SepetSecimGuncelle", &M::SepetSecimGuncelle, {"sirano", "secim"});
    // Methods without parameters use the overload that takes no name list.
    k("TeslimVer", &M::TeslimVer);
    k("KargoVer", &M::KargoVer);
    k("KargolarVer", &M::KargolarVer, {"gn"});
    k("SiparisKaydet", &M::SiparisKaydet, {"BB", "_carino", "_teslim", "_kargo", "_aciklama", "_verenid", "_kargoyeni"});

    // Account history.
    k("OncekiSiparisler", &M::OncekiSiparisler, {"carino"});
    k("SiparisAyrintisi2", &M::SiparisAyrintisi2, {"carino", "idnosu"});
    k("SiparisAytintisiDip", &M::SiparisAytintisiDip, {"carino", "siranosu"});
    k("TumSiparislerVer", &M::TumSiparislerVer, {"carino", "stokno"});
    k("CariEkstreVer", &M::CariEkstreVer, {"carino"});
    k("FaturaGetir", &M::FaturaGetir, {"carino", "idnosu"});
    k("FaturaAltGetir", &M::FaturaAltGetir, {"idnosu"});
    k("Tahsilat", &M::Tahsilat, {"idnosu"});
    k("SanalposSiranoVer", &M::SanalposSiranoVer, {"idnosu"});
    k("SAnalPosPdfVer", &M::SAnalPosPdfVer, {"sirano", "boy"});
    k("BakiyelerVer2", &M::BakiyelerVer2, {"carino"});
    k("BakiyeDuzenle", &M::BakiyeDuzenle, {"k", "stokno", "sepetsirano", "siparissirano", "Adet", "Bakiye", "barkod"});
    k("BakiyeDegistir", &M::BakiyeDegistir, {"k", "stokno", "sepetsirano", "siparissirano", "Adet", "Bakiye", "barkod"});
    k("BakiyeFiyatDegistir", &M::BakiyeFiyatDegistir,
      {"k", "stokno", "sepetsirano", "siparissirano", "Adet", "Bakiye", "barkod", "fiyat", "ind"});

    // Representatives.
    k("CariAra", &M::CariAra, {"bil", "aranan"});
    k("CariSepetVer", &M::CariSepetVer, {"bil", "n"});
    k("SepetSayisi", &M::SepetSayisi, {"bil"});
    k("TusSonuclariVer", &M::TusSonuclariVer, {"bil"});
    k("RaporGetir", &M::RaporGetir, {"raporno", "bolum", "idno", "carino", "saticiadi", "tarih1", "tarih2", "size"});
    k("RaporAlinanSiparisler", &M::RaporAlinanSiparisler, {"bilgi", "tarih1", "tarih2"});
    k("RaporEnCokSatilanStoklar", &M::RaporEnCokSatilanStoklar, {"bilgi", "tarih1", "tarih2"});

    // Content and communication.
    k("BalonGetir", &M::BalonGetir, {"bil"});
    k("KayanYaziGetir", &M::KayanYaziGetir);
    k("BannerResimVer", &M::BannerResimVer, {"size"});
    k("BannerResimVer2", &M::BannerResimVer2, {"size"});
    k("BannerResimVer3", &M::BannerResimVer3, {"size"});
    k("AcilisReklamAdet", &M::AcilisReklamAdet);
    k("AcilisREklamVer", &M::AcilisREklamVer, {"sira"});
    k("AcilisEkranlarVer2", &M::AcilisEkranlarVer2);
    k("CariDurumVer", &M::CariDurumVer, {"carino"});
    k("CariVadeGunGecmismiBul", &M::CariVadeGunGecmismiBul, {"carino"});
    k("MobilCariBilgisiGetir", &M::MobilCariBilgisiGetir, {"sirano", "_idsi"});
    k("MailGonserCari", &M::MailGonserCari,
      {"idsi", "baslik", "firmaadi", "adres1", "adres2", "ilce", "sehir", "telefon", "fax", "vd", "vn", "yetkili",
       "kullaniciadi", "sifre", "mail", "kargoambar"});
    k("MailGonserCariNormal", &M::MailGonserCariNormal,
      {"idsi", "baslik", "firmaadi", "adres1", "adres2", "ilce", "sehir", "telefon", "fax", "vd", "vn", "yetkili",
       "kullaniciadi", "sifre", "mail", "kargoambar", "konu"});
}

} // namespace server
