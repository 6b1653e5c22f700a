#include "yontemkaydi.h"

#include "remote/records/records.h"

#include "platform/datasnap/packet.h"

#include <cmath>

namespace server {

namespace {

using namespace dsnap::dbx;
using net::CallContext;
using net::in;
using net::out;
using net::returns;

constexpr qint64 kJulian0001 = 1721426; // Julian day of 0001-01-01
constexpr qint64 kGunMs = 86400000;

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
    case ColumnKind::Date: return std::int64_t((v.toDate().toJulianDay() - kJulian0001) * kGunMs);
    case ColumnKind::DateTime: {
        const QDateTime dt = v.toDateTime();
        return std::int64_t((dt.date().toJulianDay() - kJulian0001) * kGunMs + dt.time().msecsSinceStartOfDay());
    }
    case ColumnKind::Blob: return v.toByteArray().toStdString();
    }
    return std::monostate{};
}

QString metin(CallContext &c, std::size_t i) { return QString::fromStdU16String(c.text(i)); }
int tamsayi(CallContext &c, std::size_t i) { return int(c.integer(i)); }

TSonucBilgisi oturum(CallContext &c, std::size_t i)
{
    const dsnap::Json &j = c.json(i);
    if (j.is_null())
        return TSonucBilgisi();
    return records::unmarshal<TSonucBilgisi>(j);
}

// A date parameter: days since 1899-12-30, the time of day dropped.
QDate tarih(CallContext &c, std::size_t i)
{
    const double v = c.real(i);
    if (!std::isfinite(v) || std::fabs(v) > 3e6)
        return {};
    return QDate(1899, 12, 30).addDays(qint64(std::floor(v)));
}

dsnap::Value rows(const ResultTable &t) { return std::make_shared<const dsnap::Table>(wireTable(t)); }
dsnap::Value packet(const ResultTable &t) { return dsnap::Packet{dsnap::writePacket(wireTable(t))}; }
dsnap::Value akis(const QByteArray &b) { return dsnap::Stream{b.toStdString()}; }

net::ParamDecl S(const char *n) { return in(n, WideString); }
net::ParamDecl I(const char *n) { return in(n, Int32); }
net::ParamDecl D(const char *n) { return in(n, Double); }
net::ParamDecl R(const char *n) { return in(n, JsonValue); }
net::ParamDecl boy(const char *n) { return out(n, Int64); }

} // namespace

dsnap::Table wireTable(const ResultTable &t)
{
    dsnap::Table w;
    for (const Column &c : t.columns())
        w.columns.push_back({c.name.toStdString(), wireType(c.kind), c.size, false, false, false});
    w.rows.reserve(size_t(t.rowCount()));
    for (int r = 0; r < t.rowCount(); ++r) {
        std::vector<dsnap::Cell> cells;
        cells.reserve(size_t(t.columnCount()));
        for (int c = 0; c < t.columnCount(); ++c)
            cells.push_back(wireCell(t.columns()[size_t(c)].kind, t.at(r, c)));
        w.rows.push_back(std::move(cells));
    }
    return w;
}

void yontemleriKaydet(net::MethodRegistry &reg, TServerMethods1 &m, KayitSecenekleri secenek)
{
    const auto log = secenek.log;
    const auto kanca = secenek.kanca;
    // Database failures are logged in full; the caller gets a short text without SQL.
    Store &store = m.store();
    auto add = [&reg, &store, log, kanca](const char *name, std::vector<net::ParamDecl> params,
                                          std::optional<net::ParamDecl> result, std::function<void(CallContext &)> body) {
        const std::string kisa = name;
        const std::string full = "TServerMethods1." + kisa;
        reg.add(full, std::move(params), std::move(result),
                [kisa, full, log, kanca, &store, body = std::move(body)](CallContext &c) {
            if (kanca)
                kanca(kisa);
            try {
                body(c);
            } catch (const StoreError &e) {
                if (log)
                    log(full + ": " + e.what());
                store.baglantiyiYokla();
                throw net::MethodError("Sunucu veritabanı hatası, işlem yapılamadı");
            } catch (const std::exception &e) {
                if (log)
                    log(full + ": " + e.what());
                throw;
            }
        });
    };
    const auto i32 = returns(Int32);
    const auto obj = returns(JsonValue);

    // Login.
    add("BuyukGetir", {S("idsi")}, obj,
        [&m](CallContext &c) { c.setResult(dsnap::Value(records::marshal(m.BuyukGetir(metin(c, 0))))); });

    // Catalogue.
    add("StokAraGetir", {S("kod"), R("bilgi")}, returns(Variant),
        [&m](CallContext &c) { c.setResult(packet(m.StokAraGetir(metin(c, 0), oturum(c, 1)))); });
    add("YenilerVer2", {I("carino")}, returns(Variant),
        [&m](CallContext &c) { c.setResult(packet(m.YenilerVer2(tamsayi(c, 0)))); });
    add("KampanyaliVer2", {I("cario"), I("satici")}, returns(Variant),
        [&m](CallContext &c) { c.setResult(packet(m.KampanyaliVer2(tamsayi(c, 0), tamsayi(c, 1)))); });
    add("ResimVer5", {I("stokno"), boy("boy")}, returns(BinaryBlob), [&m](CallContext &c) {
        qint64 n = 0;
        const QByteArray b = m.ResimVer5(tamsayi(c, 0), n);
        c.set(1, dsnap::Value(std::int64_t(n)));
        c.setResult(akis(b));
    });

    // Cart and order.
    add("SepetVer2", {I("carino")}, returns(Variant),
        [&m](CallContext &c) { c.setResult(packet(m.SepetVer2(tamsayi(c, 0)))); });
    add("SepetEkle2",
        {R("bilgim"), I("carino"), I("stokno"), S("barkod"), S("stokadi"), D("miktar"), D("kdv"), D("fiyat"), D("ind1"),
         I("verenid"), I("k"), D("ind2"), D("ind3"), D("ind4")},
        i32, [&m](CallContext &c) {
            c.setResult(m.SepetEkle2(oturum(c, 0), tamsayi(c, 1), tamsayi(c, 2), metin(c, 3), metin(c, 4), c.real(5),
                                     c.real(6), c.real(7), c.real(8), tamsayi(c, 9), tamsayi(c, 10), c.real(11),
                                     c.real(12), c.real(13)));
        });
    add("SepetGuncelle2",
        {R("bilgim"), I("carino"), I("stokno"), S("barkod"), S("stokadi"), D("miktar"), D("kdv"), D("fiyat"), D("ind1"),
         I("verenid"), I("_sepetsirano"), D("ind2"), D("ind3"), D("ind4")},
        i32, [&m](CallContext &c) {
            c.setResult(m.SepetGuncelle2(oturum(c, 0), tamsayi(c, 1), tamsayi(c, 2), metin(c, 3), metin(c, 4),
                                         c.real(5), c.real(6), c.real(7), c.real(8), tamsayi(c, 9), tamsayi(c, 10),
                                         c.real(11), c.real(12), c.real(13)));
        });
    add("SepetSatirSil", {R("bilgi"), I("satirno"), S("aciklamam")}, i32,
        [&m](CallContext &c) { c.setResult(m.SepetSatirSil(oturum(c, 0), tamsayi(c, 1), metin(c, 2))); });
    add("SepetHepsiniSil", {R("bilgi")}, i32, [&m](CallContext &c) { c.setResult(m.SepetHepsiniSil(oturum(c, 0))); });
    add("SepetSecimGuncelle", {I("sirano"), I("secim")}, std::nullopt,
        [&m](CallContext &c) { m.SepetSecimGuncelle(tamsayi(c, 0), tamsayi(c, 1)); });
    add("TeslimVer", {}, returns(Table), [&m](CallContext &c) { c.setResult(rows(m.TeslimVer())); });
    add("KargoVer", {}, returns(Table), [&m](CallContext &c) { c.setResult(rows(m.KargoVer())); });
    add("KargolarVer", {I("gn")}, returns(Table),
        [&m](CallContext &c) { c.setResult(rows(m.KargolarVer(tamsayi(c, 0)))); });
    add("SiparisKaydet",
        {R("BB"), I("_carino"), I("_teslim"), I("_kargo"), S("_aciklama"), I("_verenid"), I("_kargoyeni")},
        returns(Boolean), [&m](CallContext &c) {
            c.setResult(dsnap::Value(m.SiparisKaydet(oturum(c, 0), tamsayi(c, 1), tamsayi(c, 2), tamsayi(c, 3),
                                                     metin(c, 4), tamsayi(c, 5), tamsayi(c, 6))));
        });

    // Account history.
    add("OncekiSiparisler", {I("carino")}, returns(Table),
        [&m](CallContext &c) { c.setResult(rows(m.OncekiSiparisler(tamsayi(c, 0)))); });
    add("SiparisAyrintisi2", {I("carino"), I("idnosu")}, returns(Table),
        [&m](CallContext &c) { c.setResult(rows(m.SiparisAyrintisi2(tamsayi(c, 0), tamsayi(c, 1)))); });
    add("SiparisAytintisiDip", {I("carino"), I("siranosu")}, obj, [&m](CallContext &c) {
        c.setResult(dsnap::Value(records::marshal(m.SiparisAytintisiDip(tamsayi(c, 0), tamsayi(c, 1)))));
    });
    add("TumSiparislerVer", {I("carino"), I("stokno")}, returns(Table),
        [&m](CallContext &c) { c.setResult(rows(m.TumSiparislerVer(tamsayi(c, 0), tamsayi(c, 1)))); });
    add("CariEkstreVer", {I("carino")}, returns(Table),
        [&m](CallContext &c) { c.setResult(rows(m.CariEkstreVer(tamsayi(c, 0)))); });
    add("FaturaGetir", {I("carino"), I("idnosu")}, returns(Table),
        [&m](CallContext &c) { c.setResult(rows(m.FaturaGetir(tamsayi(c, 0), tamsayi(c, 1)))); });
    add("FaturaAltGetir", {I("idnosu")}, returns(Table),
        [&m](CallContext &c) { c.setResult(rows(m.FaturaAltGetir(tamsayi(c, 0)))); });
    add("Tahsilat", {I("idnosu")}, returns(Table),
        [&m](CallContext &c) { c.setResult(rows(m.Tahsilat(tamsayi(c, 0)))); });
    add("SanalposSiranoVer", {I("idnosu")}, i32,
        [&m](CallContext &c) { c.setResult(m.SanalposSiranoVer(tamsayi(c, 0))); });
    add("SAnalPosPdfVer", {I("sirano"), boy("boy")}, returns(BinaryBlob), [&m](CallContext &c) {
        qint64 n = 0;
        const QByteArray b = m.SAnalPosPdfVer(tamsayi(c, 0), n);
        c.set(1, dsnap::Value(std::int64_t(n)));
        c.setResult(akis(b));
    });
    add("BakiyelerVer2", {I("carino")}, returns(Table),
        [&m](CallContext &c) { c.setResult(rows(m.BakiyelerVer2(tamsayi(c, 0)))); });
    const std::vector<net::ParamDecl> bakiye = {R("k"),    I("stokno"), I("sepetsirano"), I("siparissirano"),
                                                D("Adet"), D("Bakiye"), S("barkod")};
    add("BakiyeDuzenle", bakiye, i32, [&m](CallContext &c) {
        c.setResult(m.BakiyeDuzenle(oturum(c, 0), tamsayi(c, 1), tamsayi(c, 2), tamsayi(c, 3), c.real(4), c.real(5),
                                    metin(c, 6)));
    });
    add("BakiyeDegistir", bakiye, i32, [&m](CallContext &c) {
        c.setResult(m.BakiyeDegistir(oturum(c, 0), tamsayi(c, 1), tamsayi(c, 2), tamsayi(c, 3), c.real(4), c.real(5),
                                     metin(c, 6)));
    });
    std::vector<net::ParamDecl> fiyat = bakiye;
    fiyat.push_back(D("fiyat"));
    fiyat.push_back(D("ind"));
    add("BakiyeFiyatDegistir", fiyat, i32, [&m](CallContext &c) {
        c.setResult(m.BakiyeFiyatDegistir(oturum(c, 0), tamsayi(c, 1), tamsayi(c, 2), tamsayi(c, 3), c.real(4),
                                          c.real(5), metin(c, 6), c.real(7), c.real(8)));
    });

    // Representatives.
    add("CariAra", {R("bil"), S("aranan")}, returns(Table),
        [&m](CallContext &c) { c.setResult(rows(m.CariAra(oturum(c, 0), metin(c, 1)))); });
    add("CariSepetVer", {R("bil"), I("n")}, returns(Table),
        [&m](CallContext &c) { c.setResult(rows(m.CariSepetVer(oturum(c, 0), tamsayi(c, 1)))); });
    add("SepetSayisi", {R("bil")}, i32, [&m](CallContext &c) { c.setResult(m.SepetSayisi(oturum(c, 0))); });
    add("TusSonuclariVer", {R("bil")}, obj,
        [&m](CallContext &c) { c.setResult(dsnap::Value(records::marshal(m.TusSonuclariVer(oturum(c, 0))))); });
    add("RaporGetir",
        {I("raporno"), I("bolum"), I("idno"), I("carino"), S("saticiadi"), D("tarih1"), D("tarih2"), boy("size")},
        returns(BinaryBlob), [&m](CallContext &c) {
            qint64 n = 0;
            const QByteArray b = m.RaporGetir(tamsayi(c, 0), tamsayi(c, 1), tamsayi(c, 2), tamsayi(c, 3), metin(c, 4),
                                              tarih(c, 5), tarih(c, 6), n);
            c.set(7, dsnap::Value(std::int64_t(n)));
            c.setResult(akis(b));
        });
    add("RaporAlinanSiparisler", {R("bilgi"), D("tarih1"), D("tarih2")}, returns(Table), [&m](CallContext &c) {
        c.setResult(rows(m.RaporAlinanSiparisler(oturum(c, 0), tarih(c, 1), tarih(c, 2))));
    });
    add("RaporEnCokSatilanStoklar", {R("bilgi"), D("tarih1"), D("tarih2")}, returns(Table), [&m](CallContext &c) {
        c.setResult(rows(m.RaporEnCokSatilanStoklar(oturum(c, 0), tarih(c, 1), tarih(c, 2))));
    });

    // Content and communication.
    add("BalonGetir", {R("bil")}, returns(Table),
        [&m](CallContext &c) { c.setResult(rows(m.BalonGetir(oturum(c, 0)))); });
    add("KayanYaziGetir", {}, returns(WideString),
        [&m](CallContext &c) { c.setResult(dsnap::Value(m.KayanYaziGetir().toStdU16String())); });
    auto banner = [&](const char *name, QByteArray (TServerMethods1::*fn)(qint64 &)) {
        add(name, {boy("size")}, returns(BinaryBlob), [&m, fn](CallContext &c) {
            qint64 n = 0;
            const QByteArray b = (m.*fn)(n);
            c.set(0, dsnap::Value(std::int64_t(n)));
            c.setResult(akis(b));
        });
    };
    banner("BannerResimVer", &TServerMethods1::BannerResimVer);
    banner("BannerResimVer2", &TServerMethods1::BannerResimVer2);
    banner("BannerResimVer3", &TServerMethods1::BannerResimVer3);
    add("AcilisReklamAdet", {}, i32, [&m](CallContext &c) { c.setResult(m.AcilisReklamAdet()); });
    add("AcilisREklamVer", {I("sira")}, obj, [&m](CallContext &c) {
        const auto r = m.AcilisREklamVer(tamsayi(c, 0));
        if (r)
            c.setResult(dsnap::Value(records::marshal(*r)));
        else
            c.setResult(dsnap::Value(std::monostate{}));
    });
    add("AcilisEkranlarVer2", {}, obj,
        [&m](CallContext &c) { c.setResult(dsnap::Value(records::marshal(m.AcilisEkranlarVer2()))); });
    add("CariDurumVer", {I("carino")}, returns(WideString),
        [&m](CallContext &c) { c.setResult(dsnap::Value(m.CariDurumVer(tamsayi(c, 0)).toStdU16String())); });
    add("CariVadeGunGecmismiBul", {I("carino")}, returns(WideString), [&m](CallContext &c) {
        c.setResult(dsnap::Value(m.CariVadeGunGecmismiBul(tamsayi(c, 0)).toStdU16String()));
    });
    add("MobilCariBilgisiGetir", {I("sirano"), S("_idsi")}, obj, [&m](CallContext &c) {
        c.setResult(dsnap::Value(records::marshal(m.MobilCariBilgisiGetir(tamsayi(c, 0), metin(c, 1)))));
    });
    const std::vector<net::ParamDecl> mail = {S("idsi"), S("baslik"), S("firmaadi"), S("adres1"), S("adres2"),
                                              S("ilce"), S("sehir"), S("telefon"), S("fax"), S("vd"), S("vn"),
                                              S("yetkili"), S("kullaniciadi"), S("sifre"), S("mail"), S("kargoambar")};
    add("MailGonserCari", mail, i32, [&m](CallContext &c) {
        c.setResult(m.MailGonserCari(metin(c, 0), metin(c, 1), metin(c, 2), metin(c, 3), metin(c, 4), metin(c, 5),
                                     metin(c, 6), metin(c, 7), metin(c, 8), metin(c, 9), metin(c, 10), metin(c, 11),
                                     metin(c, 12), metin(c, 13), metin(c, 14), metin(c, 15)));
    });
    std::vector<net::ParamDecl> normal = mail;
    normal.push_back(S("konu"));
    add("MailGonserCariNormal", normal, i32, [&m](CallContext &c) {
        c.setResult(m.MailGonserCariNormal(metin(c, 0), metin(c, 1), metin(c, 2), metin(c, 3), metin(c, 4),
                                           metin(c, 5), metin(c, 6), metin(c, 7), metin(c, 8), metin(c, 9),
                                           metin(c, 10), metin(c, 11), metin(c, 12), metin(c, 13), metin(c, 14),
                                           metin(c, 15), metin(c, 16)));
    });
}

} // namespace server
