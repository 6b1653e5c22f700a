#include "tservermethods1.h"

#include "pdfbelge.h"
#include "pricing.h"
#include "turkish.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace server {

namespace {

using K = ColumnKind;

struct Kol {
    const char *ad;
    ColumnKind tur;
    int boy = 0;
};

ResultTable tablo(std::initializer_list<Kol> kolonlar)
{
    ResultTable t;
    for (const Kol &k : kolonlar)
        t.addColumn(QString::fromUtf8(k.ad), k.tur, k.boy);
    return t;
}

QString simdi() { return QDateTime::currentDateTime().toString(Qt::ISODate); }

QDateTime zaman(const QVariant &v)
{
    QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
    if (!dt.isValid())
        dt = QDate::fromString(v.toString().left(10), Qt::ISODate).startOfDay();
    return dt;
}

// A number from the caller is usable when it is finite and within a sane range.
bool makul(double v, double enAz, double enCok) { return std::isfinite(v) && v >= enAz && v <= enCok; }

// The distinct words of a search text; a pasted page of text is cut to a sane query.
QStringList kelimeler(const QString &text)
{
    constexpr int kEnCokKelime = 8;
    constexpr int kEnUzunKelime = 64;
    QStringList out;
    for (const QString &w : aramaKelimeleri(text.left(1000))) {
        const QString kelime = w.left(kEnUzunKelime);
        if (!out.contains(kelime))
            out << kelime;
        if (out.size() == kEnCokKelime)
            break;
    }
    return out;
}

// LIKE conditions for each word of a search text on a folded key column.
QString aramaKosulu(const QString &kolon, const QString &text, QVariantList &params)
{
    QStringList parts;
    for (const QString &w : kelimeler(text)) {
        const QString compact = sikistir(w);
        if (!compact.isEmpty() && compact != w) {
            parts << QStringLiteral("(%1 LIKE ? ESCAPE '\\' OR %1 LIKE ? ESCAPE '\\')").arg(kolon);
            params << QString(u'%' + likeKacis(w) + u'%') << QString(u'%' + likeKacis(compact) + u'%');
        } else {
            parts << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(kolon);
            params << QString(u'%' + likeKacis(w) + u'%');
        }
    }
    return parts.isEmpty() ? QStringLiteral("1=1") : parts.join(QLatin1String(" AND "));
}

int stokDurumu(int durum, double kalan)
{
    if (durum >= 2 && durum <= 5)
        return durum;
    return kalan > 0 ? 1 : 0;
}

const char *kSiparisAcik = "o.durum NOT IN (8, 9)";

} // namespace

QString durumYazisi(int durum)
{
    switch (durum) {
    case Alindi: return QStringLiteral("Alındı");
    case Onaylandi: return QStringLiteral("Onaylandı");
    case Goruldu: return QStringLiteral("Görüldü");
    case ParcaliHazirlandi: return QStringLiteral("Parçalı Hazırlandı");
    case Hazirlandi: return QStringLiteral("Hazırlandı");
    case SevkEdildi: return QStringLiteral("Sevk Edildi");
    case Tamamlandi: return QStringLiteral("Tamamlandı");
    case Iptal: return QStringLiteral("İptal Edildi");
    default: return QString();
    }
}

struct TServerMethods1::Kullanici {
    int sirano = 0;
    QString adi;
    int musteriTipi = 0;
    int carino = 0;
    int saticino = 0;
    bool temsilci() const { return musteriTipi == 1 || musteriTipi == 2; }
};

TServerMethods1::TServerMethods1(Store &store) : m_store(store) {}

QDate TServerMethods1::bugun() const
{
    return m_bugun.isValid() ? m_bugun : QDate::currentDate();
}

TServerMethods1::Kullanici TServerMethods1::kullanici(const TSonucBilgisi &bilgi)
{
    QSqlDatabase d = m_store.db();
    QSqlQuery q = run(d,
                      QStringLiteral("SELECT sirano, adi, musteritipi, aktif, carino, saticino FROM kullanicilar"
                                     " WHERE sirano = ?"),
                      {bilgi.Sirano});
    if (!q.next() || q.value(3).toInt() != 1)
        throw MethodError("Oturum bilgisi geçersiz: kullanıcı bulunamadı veya aktif değil");
    Kullanici u;
    u.sirano = q.value(0).toInt();
    u.adi = q.value(1).toString();
    u.musteriTipi = q.value(2).toInt();
    u.carino = q.value(4).toInt();
    u.saticino = q.value(5).toInt();
    return u;
}

bool TServerMethods1::cariErisimi(const Kullanici &u, int carino)
{
    if (carino <= 0)
        return false;
    QSqlDatabase d = m_store.db();
    const QVariant satici = scalar(d, QStringLiteral("SELECT saticino FROM cariler WHERE carino = ?"), {carino});
    if (!satici.isValid())
        return false;
    if (u.musteriTipi == 2)
        return true;
    if (u.musteriTipi == 1)
        return satici.toInt() == u.saticino;
    return carino == u.carino;
}

// The accounts a user may see: all for type 2, his own for type 1, the user's account otherwise.
QString TServerMethods1::cariFiltresi(const Kullanici &u, QVariantList &params, const QString &alias)
{
    if (u.musteriTipi == 2)
        return QStringLiteral("1=1");
    if (u.musteriTipi == 1) {
        params << u.saticino;
        return alias + QStringLiteral(".saticino = ?");
    }
    params << u.carino;
    return alias + QStringLiteral(".carino = ?");
}

QByteArray TServerMethods1::stream(const QByteArray &data, qint64 &size)
{
    size = data.size();
    return data;
}

// ---- Login -------------------------------------------------------------------------------

TSonucBilgisi TServerMethods1::BuyukGetir(const QString &idsi)
{
    TSonucBilgisi r;
    r.BILGISAYARID = idsi;
    r.Version = m_store.setting(QStringLiteral("surum"), QStringLiteral("5")).toInt();
    const QString id = idsi.trimmed();
    if (id.isEmpty())
        return r;
    QSqlDatabase d = m_store.db();
    QSqlQuery q = run(d,
                      QStringLiteral(
                          "SELECT u.sirano, u.adi, u.sifre, u.mail, u.musteritipi, u.aktif, u.carino, u.saticino,"
                          " c.carikod, c.cariadi, c.saticino FROM bilgisayarlar b"
                          " JOIN kullanicilar u ON u.sirano = b.kullanici"
                          " LEFT JOIN cariler c ON c.carino = u.carino WHERE b.bilgisayarid = ?"),
                      {id});
    if (!q.next())
        return r;
    r.Varmi = true;
    r.Sirano = q.value(0).toInt();
    r.ADI = q.value(1).toString();
    r.SIFRE = q.value(2).toString();
    r.Kullanicimail = q.value(3).toString();
    r.MusteriTipi = q.value(4).toInt();
    r.AKTIF = q.value(5).toInt();
    r.CARINO = q.value(6).toInt();
    r.carikod = q.value(8).toString();
    r.CariAdi = q.value(9).toString();
    // A representative is his own representative; a customer gets the account's.
    const int saticino = q.value(7).toInt() > 0 ? q.value(7).toInt() : q.value(10).toInt();
    QSqlQuery s = run(d, QStringLiteral("SELECT saticino, adi, telefon, mail FROM saticilar WHERE saticino = ?"),
                      {saticino});
    if (s.next()) {
        r.SaticiNo = s.value(0).toInt();
        r.SaticiAdi = s.value(1).toString();
        r.SaticiTelefon = s.value(2).toString();
        r.SaticiMail = s.value(3).toString();
    }
    return r;
}

// ---- Catalogue ---------------------------------------------------------------------------

ResultTable TServerMethods1::stokListesi(const QString &where, const QVariantList &whereParams, int carino,
                                         bool kampanyaVar, int limit)
{
    ResultTable t = tablo({
        {"STOK_STOKNO", K::Int32},   {"BARKOD", K::WideString, 40},   {"ADI", K::WideString, 100},
        {"MARKA", K::WideString, 40}, {"MODEL", K::WideString, 60},    {"FINISHKOD", K::WideString, 40},
        {"BIRIM", K::WideString, 10}, {"OEM1", K::WideString, 40},     {"OEM2", K::WideString, 40},
        {"OEM3", K::WideString, 40},  {"OEM4", K::WideString, 40},     {"OEMNO", K::WideString, 40},
        {"URETICIKODU", K::WideString, 40}, {"DIGERADI", K::WideString, 100}, {"ANAGRUP", K::WideString, 40},
        {"OZELKOD", K::WideString, 40}, {"DPKOD", K::WideString, 40},  {"PKOD", K::WideString, 40},
        {"BARKOD_BARKODNO", K::WideString, 40}, {"DURUM", K::Int32},  {"RESIM", K::Int32},
        {"Y", K::Int32},              {"K", K::Int32},                 {"FIYAT", K::Double},
        {"LISTEFIYAT1", K::Double},   {"KAMPFIYAT", K::Double},        {"ESKIFIYAT", K::Double},
        {"NETFIYAT", K::Double},      {"KDVDAHIL", K::Double},         {"KDV", K::Int32},
        {"INDIRIMYAZI", K::WideString, 30}, {"INDIRIM", K::Double},    {"IND1", K::Double},
        {"IND2", K::Double},          {"IND3", K::Double},             {"IND4", K::Double},
        {"KALAN", K::Double},         {"ALINANSIPARIS", K::Double},    {"VERILENSIPARIS", K::Double},
    });
    QSqlDatabase d = m_store.db();
    // The account's discounts and price list; an unknown account gets list prices.
    Iskontolar cariIsk{};
    int fiyatListesi = 1;
    {
        QSqlQuery c = run(d, QStringLiteral("SELECT isk1, isk2, isk3, isk4, fiyatlistesi FROM cariler WHERE carino = ?"),
                          {carino});
        if (c.next()) {
            cariIsk = {c.value(0).toDouble(), c.value(1).toDouble(), c.value(2).toDouble(), c.value(3).toDouble()};
            fiyatListesi = c.value(4).toInt();
        }
    }
    std::map<QString, Iskontolar> markaIsk;
    {
        QSqlQuery m = run(d, QStringLiteral("SELECT marka, isk1, isk2, isk3, isk4 FROM cari_iskontolari WHERE carino = ?"),
                          {carino});
        while (m.next())
            markaIsk[m.value(0).toString()] = {m.value(1).toDouble(), m.value(2).toDouble(), m.value(3).toDouble(),
                                               m.value(4).toDouble()};
    }
    QVariantList params{carino};
    params += whereParams;
    params << limit;
    const QString sql = QStringLiteral(
        "SELECT s.stokno, s.kod, s.adi, s.marka, s.model, s.finishkod, s.birim, s.oem1, s.oem2, s.oem3, s.oem4,"
        " s.oemno, s.ureticikodu, s.digeradi, s.anagrup, s.ozelkod, s.dpkod, s.pkod, s.barkodno, s.durum,"
        " s.yeni, s.kdv, s.fiyat1, s.fiyat2, s.kampfiyat, s.kalan, s.verilensiparis, cf.fiyat,"
        " (SELECT COUNT(*) FROM stok_resimleri r WHERE r.stokno = s.stokno),"
        " (SELECT COALESCE(SUM(l.kalan), 0) FROM siparis_satirlari l JOIN siparisler o ON o.idno = l.idno"
        "   WHERE l.stokno = s.stokno AND %2)"
        " FROM stoklar s LEFT JOIN cari_fiyatlari cf ON cf.carino = ? AND cf.stokno = s.stokno"
        " WHERE s.stokno IN (SELECT s.stokno FROM stoklar s WHERE %1) ORDER BY s.kod, s.stokno LIMIT ?")
                            .arg(where, QLatin1String(kSiparisAcik));
    QSqlQuery q = run(d, sql, params);
    while (q.next()) {
        const int r = t.appendRow();
        for (int i = 0; i < 19; ++i)
            t.set(r, i, q.value(i));
        const double kalan = q.value(25).toDouble();
        t.set(r, 19, stokDurumu(q.value(19).toInt(), kalan));
        t.set(r, 20, q.value(28).toInt() > 0 ? 1 : 0);
        t.set(r, 21, q.value(20).toInt() != 0 ? 1 : 0);
        const double fiyat2 = q.value(23).toDouble();
        double liste = (fiyatListesi == 2 && fiyat2 > 0) ? fiyat2 : q.value(22).toDouble();
        if (!q.value(27).isNull())
            liste = q.value(27).toDouble();
        const auto mi = markaIsk.find(q.value(3).toString());
        const Iskontolar &isk = mi != markaIsk.end() ? mi->second : cariIsk;
        const double kdv = q.value(21).toDouble();
        const StokFiyati f = fiyatHesapla(liste, q.value(24).toDouble(), kampanyaVar, isk, kdv);
        t.set(r, QStringLiteral("K"), f.k);
        t.set(r, QStringLiteral("FIYAT"), f.fiyat);
        t.set(r, QStringLiteral("LISTEFIYAT1"), f.liste);
        t.set(r, QStringLiteral("KAMPFIYAT"), f.kampanya);
        t.set(r, QStringLiteral("ESKIFIYAT"), f.liste);
        t.set(r, QStringLiteral("NETFIYAT"), f.net);
        t.set(r, QStringLiteral("KDVDAHIL"), f.kdvDahil);
        t.set(r, QStringLiteral("KDV"), int(std::lround(kdv)));
        t.set(r, QStringLiteral("INDIRIMYAZI"), f.yazi);
        t.set(r, QStringLiteral("INDIRIM"), f.indirim);
        for (int i = 0; i < 4; ++i)
            t.set(r, QStringLiteral("IND%1").arg(i + 1), f.isk[size_t(i)]);
        t.set(r, QStringLiteral("KALAN"), kalan);
        t.set(r, QStringLiteral("ALINANSIPARIS"), q.value(29));
        t.set(r, QStringLiteral("VERILENSIPARIS"), q.value(26));
    }
    return t;
}

ResultTable TServerMethods1::StokAraGetir(const QString &kod, const TSonucBilgisi &bilgi)
{
    const Kullanici u = kullanici(bilgi);
    QVariantList params;
    QString where = aramaKosulu(QStringLiteral("s.arama"), kod, params);
    if (params.isEmpty())
        where = QStringLiteral("1=0"); // nothing to look for
    const int limit = m_store.setting(QStringLiteral("arama_siniri"), QStringLiteral("500")).toInt();
    // Prices of an account the user may not work for are not shown: list prices instead.
    const int carino = cariErisimi(u, bilgi.CARINO) ? bilgi.CARINO : 0;
    return stokListesi(where, params, carino, u.musteriTipi != 4, std::max(1, limit));
}

ResultTable TServerMethods1::YenilerVer2(int carino)
{
    return stokListesi(QStringLiteral("s.yeni <> 0"), {}, carino, true, 100000);
}

ResultTable TServerMethods1::KampanyaliVer2(int cario, int satici)
{
    // Users of type 4 are not offered campaigns.
    const QString where = satici == 4 ? QStringLiteral("1=0") : QStringLiteral("s.kampfiyat > 0");
    return stokListesi(where, {}, cario, true, 100000);
}

QByteArray TServerMethods1::ResimVer5(int stokno, qint64 &boy)
{
    QSqlDatabase d = m_store.db();
    return stream(scalar(d, QStringLiteral("SELECT veri FROM stok_resimleri WHERE stokno = ?"), {stokno}).toByteArray(),
                  boy);
}

// ---- Cart ----------------------------------------------------------------------------------

namespace {

// The stock fields that cart and order lines show, selected as one block.
const char *const kSatirStokAlanlari =
    "s.finishkod, s.oemno, s.oem1, s.oem2, s.oem3, s.oem4, s.ureticikodu, s.digeradi, s.dpkod, s.marka, s.model,"
    " s.anagrup, s.ozelkod, s.pkod, s.durum, s.kalan";

// Columns of cart lines, and with the order columns of order lines and balances.
ResultTable satirTablosu(bool siparis)
{
    ResultTable t;
    if (!siparis)
        t.addColumn(QStringLiteral("SEC"), K::Int32);
    for (const Kol &k : {
             Kol{"VERILISTARIHI", K::DateTime}, {"SIRANO", K::Int32}, {"SIPARISNO", K::Int32}, {"CARINO", K::Int32},
             {"TARIH", K::DateTime}, {"AKTAR", K::Int32}, {"STOKNO", K::Int32}, {"BARKOD", K::WideString, 40},
             {"FINISHKOD", K::WideString, 40}, {"OEMNO", K::WideString, 40}, {"STOKADI", K::WideString, 100},
             {"MIKTAR", K::Double}, {"BIRIMFIYAT", K::Double}, {"TUTAR", K::Double},
             {"INDIRIMYAZI", K::WideString, 30}, {"INDIRIMORANI1", K::Double}, {"INDIRIMORANI2", K::Double},
             {"INDIRIMORANI3", K::Double}, {"INDIRIMORANI4", K::Double}, {"INDIRIMTUTAR", K::Double},
             {"NETBIRIMFIYAT", K::Double}, {"KDV", K::Int32}, {"VERGITUTARI", K::Double}, {"NETTUTAR", K::Double},
             {"KUR", K::WideString, 5}, {"KURTL", K::Double}, {"VERENIDNO", K::Int32}, {"SAAT", K::WideString, 8},
             {"TESLIMID", K::Int32}, {"KARGOID", K::Int32}, {"ACIKLAMA", K::WideString, 200}, {"IDNO", K::Int32},
             {"VERENSIRANO", K::Int32}, {"VEREN", K::WideString, 50}, {"CARIKOD", K::WideString, 25},
             {"CARIADI", K::WideString, 100}, {"OEM1", K::WideString, 40}, {"OEM2", K::WideString, 40},
             {"OEM3", K::WideString, 40}, {"OEM4", K::WideString, 40}, {"STOK_STOKNO", K::Int32},
             {"URETICIKODU", K::WideString, 40}, {"DIGERADI", K::WideString, 100}, {"DPKOD", K::WideString, 40},
             {"MARKA", K::WideString, 40}, {"MODEL", K::WideString, 60}, {"ANAGRUP", K::WideString, 40},
             {"OZELKOD", K::WideString, 40}, {"PKOD", K::WideString, 40}, {"DURUM", K::Int32}, {"KALAN", K::Double}})
        t.addColumn(QString::fromLatin1(k.ad), k.tur, k.boy);
    if (siparis)
        for (const Kol &k : {Kol{"TESLIM", K::WideString, 50}, {"KARGO", K::WideString, 50}, {"TESLIMEDILEN", K::Double},
                             {"ELDEKI", K::Double}, {"STOKHAR_NO", K::Int32}, {"ILKFIYAT", K::Double},
                             {"ALINANSIPARIS", K::Double}, {"VERILENSIPARIS", K::Double}})
            t.addColumn(QString::fromLatin1(k.ad), k.tur, k.boy);
    return t;
}

struct Satir {
    QDateTime tarih;
    QVariant sirano, idno, carino, stokno, barkod, stokadi, veren, verenAdi, carikod, cariadi;
    QVariant teslimid = 0, kargoid = 0, aciklama = QString();
    double miktar = 0;
    double adet = 0; // the quantity the amounts are computed for
    double fiyat = 0;
    Iskontolar isk{};
    double kdv = 0;
};

// Writes the shared columns of one line; the stock block of the query starts at stokAlani.
void satirYaz(ResultTable &t, int r, const Satir &s, const QSqlQuery &q, int stokAlani)
{
    auto set = [&](const char *name, const QVariant &v) { t.set(r, QString::fromLatin1(name), v); };
    auto stok = [&](int i) { return q.value(stokAlani + i); };
    const double tutar = yuvarla2(s.adet * s.fiyat);
    const double netBirim = netFiyat(s.fiyat, s.isk);
    const double net = yuvarla2(s.adet * netBirim);
    set("VERILISTARIHI", s.tarih);
    set("SIRANO", s.sirano);
    set("SIPARISNO", s.idno);
    set("CARINO", s.carino);
    set("TARIH", s.tarih);
    set("AKTAR", 0);
    set("STOKNO", s.stokno);
    set("BARKOD", s.barkod);
    set("STOKADI", s.stokadi);
    set("MIKTAR", s.miktar);
    set("BIRIMFIYAT", s.fiyat);
    set("TUTAR", tutar);
    set("INDIRIMYAZI", iskontoYazi(s.isk));
    for (int i = 0; i < 4; ++i)
        t.set(r, QStringLiteral("INDIRIMORANI%1").arg(i + 1), s.isk[size_t(i)]);
    set("INDIRIMTUTAR", yuvarla2(tutar - net));
    set("NETBIRIMFIYAT", netBirim);
    set("KDV", int(std::lround(s.kdv)));
    set("VERGITUTARI", yuvarla2(net * s.kdv / 100.0));
    set("NETTUTAR", net);
    set("KUR", QStringLiteral("TL"));
    set("KURTL", 1.0);
    set("VERENIDNO", s.veren);
    set("SAAT", s.tarih.time().toString(QStringLiteral("HH:mm")));
    set("TESLIMID", s.teslimid);
    set("KARGOID", s.kargoid);
    set("ACIKLAMA", s.aciklama);
    set("IDNO", s.idno);
    set("VERENSIRANO", s.veren);
    set("VEREN", s.verenAdi);
    set("CARIKOD", s.carikod);
    set("CARIADI", s.cariadi);
    set("STOK_STOKNO", s.stokno);
    const char *const stokKolonlari[] = {"FINISHKOD", "OEMNO", "OEM1", "OEM2", "OEM3", "OEM4", "URETICIKODU",
                                         "DIGERADI", "DPKOD", "MARKA", "MODEL", "ANAGRUP", "OZELKOD", "PKOD"};
    for (int i = 0; i < 14; ++i)
        set(stokKolonlari[i], stok(i));
    set("DURUM", stokDurumu(stok(14).toInt(), stok(15).toDouble()));
    set("KALAN", stok(15));
}

} // namespace

ResultTable TServerMethods1::SepetVer2(int carino)
{
    ResultTable t = satirTablosu(false);
    QSqlDatabase d = m_store.db();
    QSqlQuery q = run(d,
                      QStringLiteral(
                          "SELECT p.sirano, p.sec, p.tarih, p.carino, p.stokno, p.barkod, p.stokadi, p.miktar, p.kdv,"
                          " p.fiyat, p.isk1, p.isk2, p.isk3, p.isk4, p.verenid, COALESCE(u.adi, ''), c.carikod,"
                          " c.cariadi, %1"
                          " FROM sepet p JOIN cariler c ON c.carino = p.carino JOIN stoklar s ON s.stokno = p.stokno"
                          " LEFT JOIN kullanicilar u ON u.sirano = p.verenid WHERE p.carino = ? ORDER BY p.sirano")
                          .arg(QLatin1String(kSatirStokAlanlari)),
                      {carino});
    while (q.next()) {
        const int r = t.appendRow();
        Satir s;
        s.tarih = zaman(q.value(2));
        s.sirano = q.value(0);
        s.idno = q.value(0);
        s.carino = q.value(3);
        s.stokno = q.value(4);
        s.barkod = q.value(5);
        s.stokadi = q.value(6);
        s.miktar = s.adet = q.value(7).toDouble();
        s.kdv = q.value(8).toDouble();
        s.fiyat = q.value(9).toDouble();
        s.isk = {q.value(10).toDouble(), q.value(11).toDouble(), q.value(12).toDouble(), q.value(13).toDouble()};
        s.veren = q.value(14);
        s.verenAdi = q.value(15);
        s.carikod = q.value(16);
        s.cariadi = q.value(17);
        satirYaz(t, r, s, q, 18);
        t.set(r, 0, q.value(1));
        t.set(r, QStringLiteral("SIPARISNO"), 0);
    }
    return t;
}

int TServerMethods1::SepetEkle2(const TSonucBilgisi &bilgim, int carino, int stokno, const QString &barkod,
                                const QString &stokadi, double miktar, double kdv, double fiyat, double ind1,
                                int verenid, int k, double ind2, double ind3, double ind4)
{
    Q_UNUSED(verenid); // the session's user is the giver
    Q_UNUSED(barkod);
    Q_UNUSED(stokadi);
    Q_UNUSED(kdv);
    const Kullanici u = kullanici(bilgim);
    if (!cariErisimi(u, carino) || !makul(miktar, 1e-9, 1e6))
        return 0;
    int sonuc = 0;
    m_store.transaction([&](QSqlDatabase &d) {
        QSqlQuery s = run(d, QStringLiteral("SELECT kod, adi, kdv FROM stoklar WHERE stokno = ?"), {stokno});
        if (!s.next())
            return;
        const QString kod = s.value(0).toString();
        const QString adi = s.value(1).toString();
        const double stokKdv = s.value(2).toDouble();
        // Customers get the catalogue's price; representatives may set their own.
        double birim = fiyat;
        Iskontolar isk{ind1, ind2, ind3, ind4};
        int kamp = k > 0 ? 1 : 0;
        const ResultTable fiyatlar = stokListesi(QStringLiteral("s.stokno = ?"), {stokno}, carino, u.musteriTipi != 4,
                                                 1);
        if (!u.temsilci() || !makul(fiyat, 0, 1e9) || !makul(ind1, 0, 100) || !makul(ind2, 0, 100) ||
            !makul(ind3, 0, 100) || !makul(ind4, 0, 100)) {
            if (fiyatlar.rowCount() == 0)
                return;
            birim = fiyatlar.value(0, QStringLiteral("FIYAT")).toDouble();
            for (int i = 0; i < 4; ++i)
                isk[size_t(i)] = fiyatlar.value(0, QStringLiteral("IND%1").arg(i + 1)).toDouble();
            kamp = fiyatlar.value(0, QStringLiteral("K")).toInt();
        }
        // The same part again adds to its line.
        const QVariant mevcut = scalar(d, QStringLiteral("SELECT sirano FROM sepet WHERE carino = ? AND stokno = ?"
                                                         " ORDER BY sirano LIMIT 1"),
                                       {carino, stokno});
        if (mevcut.isValid()) {
            run(d, QStringLiteral("UPDATE sepet SET miktar = miktar + ? WHERE sirano = ?"), {miktar, mevcut});
        } else {
            run(d,
                QStringLiteral("INSERT INTO sepet (carino, stokno, barkod, stokadi, miktar, kdv, fiyat, isk1, isk2,"
                               " isk3, isk4, k, verenid, sec, tarih) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
                {carino, stokno, kod, adi, miktar, stokKdv, birim, isk[0], isk[1], isk[2], isk[3], kamp,
                 u.sirano, simdi()});
        }
        sonuc = 1;
    });
    return sonuc;
}

int TServerMethods1::SepetGuncelle2(const TSonucBilgisi &bilgim, int carino, int stokno, const QString &barkod,
                                    const QString &stokadi, double miktar, double kdv, double fiyat, double ind1,
                                    int verenid, int _sepetsirano, double ind2, double ind3, double ind4)
{
    Q_UNUSED(stokno);
    Q_UNUSED(barkod);
    Q_UNUSED(stokadi);
    Q_UNUSED(kdv);
    Q_UNUSED(verenid);
    const Kullanici u = kullanici(bilgim);
    if (!cariErisimi(u, carino) || !makul(miktar, 1e-9, 1e6))
        return 0;
    int sonuc = 0;
    m_store.transaction([&](QSqlDatabase &d) {
        if (u.temsilci() && makul(fiyat, 0, 1e9) && makul(ind1, 0, 100) && makul(ind2, 0, 100) &&
            makul(ind3, 0, 100) && makul(ind4, 0, 100)) {
            sonuc = run(d,
                        QStringLiteral("UPDATE sepet SET miktar = ?, fiyat = ?, isk1 = ?, isk2 = ?, isk3 = ?, isk4 = ?"
                                       " WHERE sirano = ? AND carino = ?"),
                        {miktar, fiyat, ind1, ind2, ind3, ind4, _sepetsirano, carino})
                        .numRowsAffected();
        } else {
            sonuc = run(d, QStringLiteral("UPDATE sepet SET miktar = ? WHERE sirano = ? AND carino = ?"),
                        {miktar, _sepetsirano, carino})
                        .numRowsAffected();
        }
    });
    return sonuc > 0 ? 1 : 0;
}

int TServerMethods1::SepetSatirSil(const TSonucBilgisi &bilgi, int satirno, const QString &aciklamam)
{
    Q_UNUSED(aciklamam);
    const Kullanici u = kullanici(bilgi);
    if (!cariErisimi(u, bilgi.CARINO))
        return 0;
    int n = 0;
    m_store.transaction([&](QSqlDatabase &d) {
        n = run(d, QStringLiteral("DELETE FROM sepet WHERE sirano = ? AND carino = ?"), {satirno, bilgi.CARINO})
                .numRowsAffected();
    });
    return n > 0 ? 1 : 0;
}

int TServerMethods1::SepetHepsiniSil(const TSonucBilgisi &bilgi)
{
    const Kullanici u = kullanici(bilgi);
    if (!cariErisimi(u, bilgi.CARINO))
        return 0;
    int n = 0;
    m_store.transaction([&](QSqlDatabase &d) {
        n = run(d, QStringLiteral("DELETE FROM sepet WHERE carino = ?"), {bilgi.CARINO}).numRowsAffected();
    });
    return n;
}

void TServerMethods1::SepetSecimGuncelle(int sirano, int secim)
{
    m_store.transaction([&](QSqlDatabase &d) {
        run(d, QStringLiteral("UPDATE sepet SET sec = ? WHERE sirano = ?"), {secim != 0 ? 1 : 0, sirano});
    });
}

ResultTable TServerMethods1::TeslimVer()
{
    ResultTable t = tablo({{"ID", K::Int32}, {"ADI", K::AnsiString, 50}});
    QSqlDatabase d = m_store.db();
    QSqlQuery q = run(d, QStringLiteral("SELECT id, adi FROM teslim_turleri ORDER BY sira, id"));
    while (q.next()) {
        const int r = t.appendRow();
        t.set(r, 0, q.value(0));
        t.set(r, 1, q.value(1));
    }
    return t;
}

ResultTable TServerMethods1::KargoVer()
{
    ResultTable t = tablo({{"ID", K::Int32}, {"ADI", K::AnsiString, 50}});
    QSqlDatabase d = m_store.db();
    QSqlQuery q = run(d, QStringLiteral("SELECT id, adi FROM kargo_turleri ORDER BY sira, id"));
    while (q.next()) {
        const int r = t.appendRow();
        t.set(r, 0, q.value(0));
        t.set(r, 1, q.value(1));
    }
    return t;
}

ResultTable TServerMethods1::KargolarVer(int gn)
{
    ResultTable t = tablo({{"SIRANO", K::Int32}, {"ADI", K::WideString, 50}, {"UYARI", K::WideString, 250}});
    QSqlDatabase d = m_store.db();
    QSqlQuery q = run(d, QStringLiteral("SELECT sirano, adi, uyari FROM kargo_firmalari WHERE kargoturu = ?"
                                        " ORDER BY adi, sirano"),
                      {gn});
    while (q.next()) {
        const int r = t.appendRow();
        for (int i = 0; i < 3; ++i)
            t.set(r, i, q.value(i));
    }
    return t;
}

bool TServerMethods1::SiparisKaydet(const TSonucBilgisi &BB, int _carino, int _teslim, int _kargo,
                                    const QString &_aciklama, int _verenid, int _kargoyeni)
{
    Q_UNUSED(_verenid);
    const Kullanici u = kullanici(BB);
    if (!cariErisimi(u, _carino))
        return false;
    bool kaydedildi = false;
    m_store.transaction([&](QSqlDatabase &d) {
        if (!scalar(d, QStringLiteral("SELECT id FROM teslim_turleri WHERE id = ?"), {_teslim}).isValid() ||
            !scalar(d, QStringLiteral("SELECT sirano FROM kargo_firmalari WHERE sirano = ? AND kargoturu = ?"),
                    {_kargoyeni, _kargo})
                 .isValid())
            return;
        QSqlQuery q = run(d,
                          QStringLiteral("SELECT sirano, stokno, barkod, stokadi, miktar, kdv, fiyat, isk1, isk2, isk3,"
                                         " isk4, k FROM sepet WHERE carino = ? AND sec = 1 ORDER BY sirano"),
                          {_carino});
        std::vector<QVariantList> satirlar;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < 12; ++i)
                row << q.value(i);
            satirlar.push_back(row);
        }
        if (satirlar.empty())
            return;
        // The giver is the session's user, whatever id the caller names.
        const int veren = u.sirano;
        const int idno = insertReturningId(
            d,
            QStringLiteral("INSERT INTO siparisler (carino, tarih, teslimid, kargoid, kargofirma, aciklama, verenid,"
                           " durum) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING idno"),
            {_carino, simdi(), _teslim, _kargo, _kargoyeni, _aciklama, veren, int(Alindi)});
        for (const QVariantList &s : satirlar) {
            run(d,
                QStringLiteral("INSERT INTO siparis_satirlari (idno, sepetsirano, stokno, barkod, stokadi, miktar,"
                               " teslimedilen, kalan, kdv, fiyat, ilkfiyat, isk1, isk2, isk3, isk4, k, verenid)"
                               " VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {idno, s[0], s[1], s[2], s[3], s[4], s[4], s[5], s[6], s[6], s[7], s[8], s[9], s[10], s[11], veren});
            run(d, QStringLiteral("DELETE FROM sepet WHERE sirano = ?"), {s[0]});
        }
        kaydedildi = true;
    });
    return kaydedildi;
}

// ---- History -------------------------------------------------------------------------------

namespace {

struct SiparisToplami {
    double net = 0;
    double vergi = 0;
};

// Net and VAT of every order, from its lines.
QString siparisToplamSorgusu()
{
    return QStringLiteral(
        "SELECT o.idno, l.miktar, l.fiyat, l.isk1, l.isk2, l.isk3, l.isk4, l.kdv FROM siparisler o"
        " JOIN siparis_satirlari l ON l.idno = o.idno WHERE %1");
}

std::map<int, SiparisToplami> siparisToplamlari(QSqlDatabase &d, const QString &where, const QVariantList &params)
{
    std::map<int, SiparisToplami> out;
    QSqlQuery q = run(d, siparisToplamSorgusu().arg(where), params);
    while (q.next()) {
        const double net = yuvarla2(q.value(1).toDouble() *
                                    netFiyat(q.value(2).toDouble(), {q.value(3).toDouble(), q.value(4).toDouble(),
                                                                     q.value(5).toDouble(), q.value(6).toDouble()}));
        SiparisToplami &t = out[q.value(0).toInt()];
        t.net = yuvarla2(t.net + net);
        t.vergi = yuvarla2(t.vergi + yuvarla2(net * q.value(7).toDouble() / 100.0));
    }
    return out;
}

ResultTable siparisListesiTablosu(bool rapor)
{
    ResultTable t;
    if (rapor)
        t.addColumn(QStringLiteral("SATICIADI"), K::WideString, 50);
    t.addColumn(QStringLiteral("CARINO"), K::Int32);
    t.addColumn(QStringLiteral("IDNO"), rapor ? K::Double : K::Int32);
    t.addColumn(QStringLiteral("TARIH"), rapor ? K::Date : K::DateTime);
    t.addColumn(QStringLiteral("KUR"), K::WideString, 5);
    t.addColumn(QStringLiteral("KURTL"), K::Double);
    t.addColumn(QStringLiteral("VERENIDNO"), K::Int32);
    t.addColumn(QStringLiteral("KARGO"), K::WideString, 50);
    t.addColumn(QStringLiteral("TESLIM"), K::WideString, 50);
    t.addColumn(QStringLiteral("VEREN"), K::WideString, 50);
    t.addColumn(QStringLiteral("CARIKOD"), K::WideString, 25);
    t.addColumn(QStringLiteral("CARIADI"), K::WideString, 100);
    t.addColumn(QStringLiteral("VERGI"), K::Double);
    t.addColumn(QStringLiteral("NETTUTAR"), K::Double);
    t.addColumn(QStringLiteral("TUTAR"), K::Double);
    t.addColumn(QStringLiteral("DURUM"), K::WideString, 100);
    t.addColumn(QStringLiteral("KARGOADI"), K::WideString, 50);
    if (!rapor) {
        t.addColumn(QStringLiteral("VERENINNOTU"), K::WideString, 1000);
        t.addColumn(QStringLiteral("ALANNOTU"), K::WideString, 1000);
    }
    return t;
}

void siparisListesiDoldur(QSqlDatabase &d, ResultTable &t, const QString &where, const QVariantList &params,
                          bool rapor)
{
    const auto toplamlar = siparisToplamlari(d, where, params);
    QSqlQuery q = run(d,
                      QStringLiteral(
                          "SELECT o.idno, o.carino, o.tarih, o.kur, o.kurtl, o.verenid, COALESCE(kt.adi, ''),"
                          " COALESCE(tt.adi, ''), COALESCE(u.adi, ''), c.carikod, c.cariadi, o.durum,"
                          " COALESCE(kf.adi, ''), o.aciklama, o.bizimmesaj, COALESCE(st.adi, '')"
                          " FROM siparisler o JOIN cariler c ON c.carino = o.carino"
                          " LEFT JOIN kargo_turleri kt ON kt.id = o.kargoid"
                          " LEFT JOIN teslim_turleri tt ON tt.id = o.teslimid"
                          " LEFT JOIN kargo_firmalari kf ON kf.sirano = o.kargofirma"
                          " LEFT JOIN kullanicilar u ON u.sirano = o.verenid"
                          " LEFT JOIN saticilar st ON st.saticino = c.saticino"
                          " WHERE %1 ORDER BY %2")
                          .arg(where, rapor ? QStringLiteral("st.adi, o.tarih, o.idno")
                                            : QStringLiteral("o.tarih DESC, o.idno DESC")),
                      params);
    while (q.next()) {
        const int r = t.appendRow();
        auto set = [&](const char *name, const QVariant &v) { t.set(r, QString::fromLatin1(name), v); };
        const auto it = toplamlar.find(q.value(0).toInt());
        const SiparisToplami tot = it != toplamlar.end() ? it->second : SiparisToplami{};
        if (rapor)
            set("SATICIADI", q.value(15));
        set("CARINO", q.value(1));
        set("IDNO", q.value(0));
        set("TARIH", rapor ? QVariant(zaman(q.value(2)).date()) : QVariant(zaman(q.value(2))));
        set("KUR", q.value(3));
        set("KURTL", q.value(4));
        set("VERENIDNO", q.value(5));
        set("KARGO", q.value(6));
        set("TESLIM", q.value(7));
        set("VEREN", q.value(8));
        set("CARIKOD", q.value(9));
        set("CARIADI", q.value(10));
        set("VERGI", tot.vergi);
        set("NETTUTAR", tot.net);
        set("TUTAR", yuvarla2(tot.net + tot.vergi));
        set("DURUM", durumYazisi(q.value(11).toInt()));
        set("KARGOADI", q.value(12));
        if (!rapor) {
            set("VERENINNOTU", q.value(13));
            set("ALANNOTU", q.value(14));
        }
    }
}

} // namespace

ResultTable TServerMethods1::OncekiSiparisler(int carino)
{
    ResultTable t = siparisListesiTablosu(false);
    QSqlDatabase d = m_store.db();
    siparisListesiDoldur(d, t, QStringLiteral("o.carino = ?"), {carino}, false);
    return t;
}

ResultTable TServerMethods1::siparisSatirlari(const QString &where, const QVariantList &params, bool sadeceAcik)
{
    ResultTable t = satirTablosu(true);
    QSqlDatabase d = m_store.db();
    QSqlQuery q = run(d,
                      QStringLiteral(
                          "SELECT l.sirano, l.sepetsirano, o.idno, o.carino, o.tarih, l.stokno, l.barkod, l.stokadi,"
                          " l.miktar, l.fiyat, l.isk1, l.isk2, l.isk3, l.isk4, l.kdv, o.verenid, o.teslimid,"
                          " o.kargoid, o.aciklama, COALESCE(u.adi, ''), c.carikod, c.cariadi, COALESCE(tt.adi, ''),"
                          " COALESCE(kt.adi, ''), l.teslimedilen, l.kalan, l.ilkfiyat, s.verilensiparis,"
                          " (SELECT COALESCE(SUM(l2.kalan), 0) FROM siparis_satirlari l2"
                          "   JOIN siparisler o2 ON o2.idno = l2.idno"
                          "   WHERE l2.stokno = l.stokno AND o2.durum NOT IN (8, 9)), %2"
                          " FROM siparis_satirlari l JOIN siparisler o ON o.idno = l.idno"
                          " JOIN cariler c ON c.carino = o.carino JOIN stoklar s ON s.stokno = l.stokno"
                          " LEFT JOIN kullanicilar u ON u.sirano = o.verenid"
                          " LEFT JOIN teslim_turleri tt ON tt.id = o.teslimid"
                          " LEFT JOIN kargo_turleri kt ON kt.id = o.kargoid"
                          " WHERE %1 ORDER BY o.tarih DESC, o.idno DESC, l.sirano")
                          .arg(where, QLatin1String(kSatirStokAlanlari)),
                      params);
    const int stokAlani = 29;
    while (q.next()) {
        const int r = t.appendRow();
        Satir s;
        s.tarih = zaman(q.value(4));
        s.sirano = q.value(1);
        s.idno = q.value(2);
        s.carino = q.value(3);
        s.stokno = q.value(5);
        s.barkod = q.value(6);
        s.stokadi = q.value(7);
        s.miktar = q.value(8).toDouble();
        const double kalan = q.value(25).toDouble();
        // Balances are valued by what is still open, order lines by what was ordered.
        s.adet = sadeceAcik ? kalan : s.miktar;
        s.fiyat = q.value(9).toDouble();
        s.isk = {q.value(10).toDouble(), q.value(11).toDouble(), q.value(12).toDouble(), q.value(13).toDouble()};
        s.kdv = q.value(14).toDouble();
        s.veren = q.value(15);
        s.teslimid = q.value(16);
        s.kargoid = q.value(17);
        s.aciklama = q.value(18);
        s.verenAdi = q.value(19);
        s.carikod = q.value(20);
        s.cariadi = q.value(21);
        satirYaz(t, r, s, q, stokAlani);
        auto set = [&](const char *name, const QVariant &v) { t.set(r, QString::fromLatin1(name), v); };
        set("TESLIM", q.value(22));
        set("KARGO", q.value(23));
        set("TESLIMEDILEN", q.value(24));
        set("KALAN", kalan); // the open quantity, not the stock's
        set("ELDEKI", q.value(stokAlani + 15));
        set("STOKHAR_NO", q.value(0));
        set("ILKFIYAT", q.value(26));
        set("ALINANSIPARIS", q.value(28));
        set("VERILENSIPARIS", q.value(27));
    }
    return t;
}

ResultTable TServerMethods1::SiparisAyrintisi2(int carino, int idnosu)
{
    return siparisSatirlari(QStringLiteral("o.carino = ? AND o.idno = ?"), {carino, idnosu}, false);
}

TSiparisDipAyrinti TServerMethods1::SiparisAytintisiDip(int carino, int siranosu)
{
    TSiparisDipAyrinti r;
    QSqlDatabase d = m_store.db();
    QSqlQuery q = run(d,
                      QStringLiteral(
                          "SELECT o.aciklama, o.durum, COALESCE(u.adi, ''), COALESCE(kf.adi, ''), o.bizimmesaj,"
                          " COALESCE(tt.adi, ''), COALESCE(kt.adi, ''), o.saticinotu, o.carino FROM siparisler o"
                          " LEFT JOIN kullanicilar u ON u.sirano = o.verenid"
                          " LEFT JOIN kargo_firmalari kf ON kf.sirano = o.kargofirma"
                          " LEFT JOIN teslim_turleri tt ON tt.id = o.teslimid"
                          " LEFT JOIN kargo_turleri kt ON kt.id = o.kargoid WHERE o.idno = ?"),
                      {siranosu});
    // Account 0 stands for any account.
    if (!q.next() || (carino != 0 && q.value(8).toInt() != carino))
        return r;
    r.SizinMesaj = q.value(0).toString();
    r.Durumu = durumYazisi(q.value(1).toInt());
    r.Veren = q.value(2).toString();
    r.Kargo = q.value(3).toString();
    r.BizimMesaj = q.value(4).toString();
    r.TeslimCinsi = q.value(5).toString();
    r.KargoCinsi = q.value(6).toString();
    r.SaticiNotu = q.value(7).toString();
    return r;
}

ResultTable TServerMethods1::TumSiparislerVer(int carino, int stokno)
{
    if (stokno == 0)
        return siparisSatirlari(QStringLiteral("o.carino = ?"), {carino}, false);
    return siparisSatirlari(QStringLiteral("o.carino = ? AND l.stokno = ?"), {carino, stokno}, false);
}

ResultTable TServerMethods1::CariEkstreVer(int carino)
{
    ResultTable t = tablo({
        {"CARINO", K::Int32},  {"TARIH", K::Date},      {"TURADI", K::WideString, 50},
        {"EVRAK", K::WideString, 30}, {"BORC", K::Double}, {"ALACAK", K::Double},
        {"KUR", K::WideString, 5}, {"BAKIYE", K::Double}, {"D", K::WideString, 1},
        {"IDNO", K::Int32},    {"ACIKLAMA", K::WideString, 200},
    });
    QSqlDatabase d = m_store.db();
    QSqlQuery q = run(d,
                      QStringLiteral("SELECT carino, tarih, turadi, evrakno, borc, alacak, kur, idno, aciklama"
                                     " FROM cari_hareketler WHERE carino = ? ORDER BY tarih, idno"),
                      {carino});
    double bakiye = 0;
    while (q.next()) {
        const int r = t.appendRow();
        const double borc = q.value(4).toDouble();
        const double alacak = q.value(5).toDouble();
        bakiye = yuvarla2(bakiye + borc - alacak);
        t.set(r, 0, q.value(0));
        t.set(r, 1, zaman(q.value(1)).date());
        t.set(r, 2, q.value(2));
        t.set(r, 3, q.value(3));
        t.set(r, 4, borc);
        t.set(r, 5, alacak);
        t.set(r, 6, q.value(6));
        t.set(r, 7, bakiye);
        t.set(r, 8, bakiye > 0 ? QStringLiteral("B") : bakiye < 0 ? QStringLiteral("A") : QStringLiteral(" "));
        t.set(r, 9, q.value(7));
        t.set(r, 10, q.value(8));
    }
    return t;
}

ResultTable TServerMethods1::FaturaGetir(int carino, int idnosu)
{
    ResultTable t = tablo({
        {"OEMNO", K::WideString, 40}, {"STOKADI", K::WideString, 100}, {"FINISHKOD", K::WideString, 40},
        {"MARKA", K::WideString, 40}, {"MODEL", K::WideString, 60}, {"ANAGRUP", K::WideString, 40},
        {"BIRIM", K::WideString, 10}, {"STOKHAR_MIKTAR", K::Double}, {"STOKHAR_TLBIRIMFIYATI", K::Double},
        {"STOKHAR_TLTUTAR", K::Double}, {"STOKHAR_INDIRIM1", K::Double}, {"STOKHAR_INDIRIM2", K::Double},
        {"KDV", K::Int32}, {"STOKHAR_TOPLAMINDIRIM", K::Double}, {"STOKHAR_TOPLAMMASRAF", K::Double},
        {"STOKHAR_NETTLBIRIMFIYATI", K::Double}, {"STOKHAR_NETTLTUTAR", K::Double},
        {"OZELKOD", K::WideString, 40}, {"BARKOD", K::WideString, 40}, {"STOKHAR_HAREKETTARIHI", K::Date},
        {"STOKHAR_HAREKETTIPI2", K::WideString, 50}, {"EVRAKNO", K::WideString, 30}, {"STOKHAR_TLVERGI", K::Double},
        {"IRSALIYEEVRAKNO", K::WideString, 30}, {"STOKHAR_IRSTARIHI", K::Date},
        {"SATIRACIKLMASI", K::WideString, 200}, {"STOKHAR_SAAT", K::WideString, 8}, {"STOKHAR_VADE", K::Int32},
        {"SIPARISEVRAKNO", K::WideString, 30}, {"SIPARISTARIHI", K::Date}, {"IRSALIYETIP2", K::WideString, 30},
        {"STOKHAR_INDIRIM3", K::Double}, {"STOKHAR_INDIRIM4", K::Double}, {"STOKHAR_INDIRIM5", K::Double},
        {"STOKHAR_INDIRIM6", K::Double}, {"STOKHAR_INDIRIM7", K::Double}, {"STOKHAR_INDIRIM8", K::Double},
        {"STOKHAR_DOVIZBIRIMFIYATI", K::Double}, {"STOKHAR_DOVIZVERGI", K::Double},
        {"STOKHAR_DOVIZTUTAR", K::Double}, {"STOKHAR_PARTI", K::WideString, 20},
        {"STOKHAR_BEDEN", K::WideString, 20}, {"STOKHAR_RENK", K::WideString, 20}, {"STOKHAR_MASRAF1", K::Double},
        {"STOKHAR_MASRAF2", K::Double}, {"STOKHAR_DOVIZTOPLAMINDIRIM", K::Double},
        {"STOKHAR_DOVIZTOPLAMMASRAF", K::Double}, {"STOKHAR_NETDOVIZBIRIMFIYATI", K::Double},
        {"STOKHAR_NETDOVIZTUTAR", K::Double}, {"STOKHAR_KURTL", K::Double}, {"SATICIADI", K::WideString, 50},
        {"SIPARISTIPI", K::WideString, 20}, {"IRSALIYETIPINO", K::Int32}, {"STOKCARIKOD", K::WideString, 25},
        {"SUBE_NO", K::Int32}, {"STOKHAR_CARINO", K::Int32}, {"KUR_KURSIMGE", K::WideString, 5},
        {"URETICIKODU", K::WideString, 40}, {"DPKOD", K::WideString, 40}, {"ENADI", K::WideString, 100},
        {"PKOD", K::WideString, 40}, {"BELGENO", K::WideString, 30}, {"IDNO", K::Int32},
    });
    QSqlDatabase d = m_store.db();
    QSqlQuery q = run(d,
                      QStringLiteral(
                          "SELECT f.miktar, f.fiyat, f.isk1, f.isk2, f.kdv, f.masraf, f.aciklama, h.tarih, h.turadi,"
                          " h.evrakno, h.vade, COALESCE(st.adi, ''), c.carikod, h.carino, s.oemno, s.adi, s.finishkod,"
                          " s.marka, s.model, s.anagrup, s.birim, s.ozelkod, s.kod, s.ureticikodu, s.dpkod,"
                          " s.digeradi, s.pkod, h.idno FROM fatura_satirlari f"
                          " JOIN cari_hareketler h ON h.idno = f.idno JOIN cariler c ON c.carino = h.carino"
                          " JOIN stoklar s ON s.stokno = f.stokno LEFT JOIN saticilar st ON st.saticino = h.saticino"
                          " WHERE h.idno = ? AND h.carino = ? ORDER BY f.sirano"),
                      {idnosu, carino});
    while (q.next()) {
        const int r = t.appendRow();
        auto set = [&](const char *name, const QVariant &v) { t.set(r, QString::fromLatin1(name), v); };
        FaturaSatiri fs{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
                        q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble()};
        const FaturaHesabi h = faturaSatiriHesapla(fs);
        const QDateTime tarih = zaman(q.value(7));
        set("OEMNO", q.value(14));
        set("STOKADI", q.value(15));
        set("FINISHKOD", q.value(16));
        set("MARKA", q.value(17));
        set("MODEL", q.value(18));
        set("ANAGRUP", q.value(19));
        set("BIRIM", q.value(20));
        set("STOKHAR_MIKTAR", fs.miktar);
        set("STOKHAR_TLBIRIMFIYATI", fs.fiyat);
        set("STOKHAR_TLTUTAR", h.tutar);
        set("STOKHAR_INDIRIM1", fs.isk1);
        set("STOKHAR_INDIRIM2", fs.isk2);
        set("KDV", int(std::lround(fs.kdv)));
        set("STOKHAR_TOPLAMINDIRIM", h.indirim);
        set("STOKHAR_TOPLAMMASRAF", fs.masraf);
        set("STOKHAR_NETTLBIRIMFIYATI", h.netBirim);
        set("STOKHAR_NETTLTUTAR", h.net);
        set("OZELKOD", q.value(21));
        set("BARKOD", q.value(22));
        set("STOKHAR_HAREKETTARIHI", tarih.date());
        set("STOKHAR_HAREKETTIPI2", q.value(8));
        set("EVRAKNO", q.value(9));
        set("STOKHAR_TLVERGI", h.vergi);
        set("IRSALIYEEVRAKNO", q.value(9));
        set("STOKHAR_IRSTARIHI", tarih.date());
        set("SATIRACIKLMASI", q.value(6));
        set("STOKHAR_SAAT", tarih.time().toString(QStringLiteral("HH:mm")));
        set("STOKHAR_VADE", q.value(10));
        set("IRSALIYETIP2", QStringLiteral("Satış İrsaliyesi"));
        for (const char *n : {"STOKHAR_INDIRIM3", "STOKHAR_INDIRIM4", "STOKHAR_INDIRIM5", "STOKHAR_INDIRIM6",
                              "STOKHAR_INDIRIM7", "STOKHAR_INDIRIM8", "STOKHAR_DOVIZBIRIMFIYATI",
                              "STOKHAR_DOVIZVERGI", "STOKHAR_DOVIZTUTAR", "STOKHAR_MASRAF1", "STOKHAR_MASRAF2",
                              "STOKHAR_DOVIZTOPLAMINDIRIM", "STOKHAR_DOVIZTOPLAMMASRAF",
                              "STOKHAR_NETDOVIZBIRIMFIYATI", "STOKHAR_NETDOVIZTUTAR"})
            set(n, 0.0);
        set("STOKHAR_KURTL", 1.0);
        set("SATICIADI", q.value(11));
        set("SIPARISTIPI", QStringLiteral("Normal"));
        set("IRSALIYETIPINO", 1);
        set("STOKCARIKOD", q.value(12));
        set("SUBE_NO", 0);
        set("STOKHAR_CARINO", q.value(13));
        set("KUR_KURSIMGE", QStringLiteral("TL"));
        set("URETICIKODU", q.value(23));
        set("DPKOD", q.value(24));
        set("ENADI", q.value(25));
        set("PKOD", q.value(26));
        set("BELGENO", q.value(9));
        set("IDNO", q.value(27));
    }
    return t;
}

ResultTable TServerMethods1::FaturaAltGetir(int idnosu)
{
    ResultTable t = tablo({{"TOPLAM", K::Double}, {"TOPLAMINDIRIM", K::Double}, {"MASRAF", K::Double},
                           {"MATRAH", K::Double}, {"KDVTUTAR", K::Double}, {"KDVDAHIL", K::Double}});
    QSqlDatabase d = m_store.db();
    if (!scalar(d, QStringLiteral("SELECT idno FROM cari_hareketler WHERE idno = ?"), {idnosu}).isValid())
        return t;
    QSqlQuery q = run(d, QStringLiteral("SELECT miktar, fiyat, isk1, isk2, kdv, masraf FROM fatura_satirlari"
                                        " WHERE idno = ? ORDER BY sirano"),
                      {idnosu});
    std::vector<FaturaSatiri> satirlar;
    while (q.next())
        satirlar.push_back({q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
                            q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble()});
    const FaturaToplami f = faturaToplami(satirlar);
    const int r = t.appendRow();
    t.set(r, 0, f.toplam);
    t.set(r, 1, f.toplamIndirim);
    t.set(r, 2, f.masraf);
    t.set(r, 3, f.matrah);
    t.set(r, 4, f.kdvTutar);
    t.set(r, 5, f.kdvDahil);
    return t;
}

ResultTable TServerMethods1::Tahsilat(int idnosu)
{
    ResultTable t = tablo({
        {"Tarih", K::Date}, {"Türü", K::WideString, 50}, {"Cins", K::WideString, 50},
        {"Vade", K::Date}, {"Tutar", K::Double}, {"Açıklama", K::WideString, 200},
        {"EvrakNo", K::WideString, 30}, {"Ref", K::WideString, 50}, {"Saat", K::WideString, 8},
        {"Kur", K::WideString, 5}, {"KurTL", K::Double}, {"Döviz Tutar", K::Double},
    });
    QSqlDatabase d = m_store.db();
    QSqlQuery q = run(d,
                      QStringLiteral("SELECT tarih, turu, cins, vade, tutar, aciklama, evrakno, ref, saat, kur, kurtl,"
                                     " doviztutar FROM tahsilat_satirlari WHERE idno = ? ORDER BY sirano"),
                      {idnosu});
    while (q.next()) {
        const int r = t.appendRow();
        for (int i = 0; i < 12; ++i)
            t.set(r, i, q.value(i));
    }
    return t;
}

int TServerMethods1::SanalposSiranoVer(int idnosu)
{
    QSqlDatabase d = m_store.db();
    return scalar(d, QStringLiteral("SELECT MIN(sirano) FROM sanalpos WHERE idno = ?"), {idnosu}, 0).toInt();
}

QByteArray TServerMethods1::SAnalPosPdfVer(int sirano, qint64 &boy)
{
    boy = 0;
    QSqlDatabase d = m_store.db();
    QSqlQuery q = run(d,
                      QStringLiteral("SELECT p.sirano, p.tarih, p.kartsahibi, p.kartno, p.banka, p.taksit, p.tutar,"
                                     " p.onaykodu, h.evrakno, c.carikod, c.cariadi FROM sanalpos p"
                                     " JOIN cari_hareketler h ON h.idno = p.idno"
                                     " JOIN cariler c ON c.carino = h.carino WHERE p.sirano = ?"),
                      {sirano});
    if (!q.next())
        return {};
    PdfBelge b;
    b.baslik = QStringLiteral("Sanal Pos Ödeme Makbuzu");
    b.ustBilgi << QStringLiteral("Makbuz No: %1").arg(q.value(0).toInt())
               << QStringLiteral("Tarih: %1").arg(zaman(q.value(1)).toString(QStringLiteral("dd.MM.yyyy HH:mm")))
               << QStringLiteral("Cari: %1 - %2").arg(q.value(9).toString(), q.value(10).toString())
               << QStringLiteral("Tahsilat Evrak No: %1").arg(q.value(8).toString());
    PdfTablo t;
    t.sutunlar = {QStringLiteral("Kart Sahibi"), QStringLiteral("Kart No"), QStringLiteral("Banka"),
                  QStringLiteral("Taksit"), QStringLiteral("Onay Kodu"), QStringLiteral("Tutar (TL)")};
    t.agirliklar = {4, 4, 3, 1, 2, 3};
    t.sagaYasli = {false, false, false, true, false, true};
    t.satirlar.push_back({q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                          QString::number(q.value(5).toInt()), q.value(7).toString(), paraYazi(q.value(6).toDouble())});
    b.tablolar.push_back(t);
    b.altBilgi << QStringLiteral("Bu belge sanal pos ile yapılan kartlı ödemenin bilgisi içindir.");
    return stream(pdfYaz(b), boy);
}

ResultTable TServerMethods1::BakiyelerVer2(int carino)
{
    return siparisSatirlari(QStringLiteral("o.carino = ? AND l.kalan > 0 AND o.durum NOT IN (8, 9)"), {carino}, true);
}

namespace {

// The order line of a balance operation, checked against the account of the session.
bool bakiyeSatiri(QSqlDatabase &d, int carino, int stokno, int siparissirano, double &miktar, double &teslim)
{
    QSqlQuery q = run(d,
                      QStringLiteral("SELECT l.miktar, l.teslimedilen, l.stokno FROM siparis_satirlari l"
                                     " JOIN siparisler o ON o.idno = l.idno"
                                     " WHERE l.sirano = ? AND o.carino = ? AND o.durum NOT IN (8, 9)"),
                      {siparissirano, carino});
    if (!q.next() || (stokno != 0 && q.value(2).toInt() != stokno))
        return false;
    miktar = q.value(0).toDouble();
    teslim = q.value(1).toDouble();
    return true;
}

} // namespace

int TServerMethods1::BakiyeDuzenle(const TSonucBilgisi &k, int stokno, int sepetsirano, int siparissirano,
                                   double Adet, double Bakiye, const QString &barkod)
{
    Q_UNUSED(sepetsirano);
    Q_UNUSED(Adet);
    Q_UNUSED(Bakiye);
    Q_UNUSED(barkod);
    const Kullanici u = kullanici(k);
    if (!cariErisimi(u, k.CARINO))
        return 0;
    int sonuc = 0;
    m_store.transaction([&](QSqlDatabase &d) {
        double miktar = 0, teslim = 0;
        if (!bakiyeSatiri(d, k.CARINO, stokno, siparissirano, miktar, teslim))
            return;
        run(d, QStringLiteral("UPDATE siparis_satirlari SET kalan = 0 WHERE sirano = ?"), {siparissirano});
        sonuc = 1;
    });
    return sonuc;
}

int TServerMethods1::BakiyeDegistir(const TSonucBilgisi &k, int stokno, int sepetsirano, int siparissirano,
                                    double Adet, double Bakiye, const QString &barkod)
{
    Q_UNUSED(sepetsirano);
    Q_UNUSED(Adet);
    Q_UNUSED(barkod);
    const Kullanici u = kullanici(k);
    if (!cariErisimi(u, k.CARINO) || !makul(Bakiye, 0, 1e6))
        return 0;
    int sonuc = 0;
    m_store.transaction([&](QSqlDatabase &d) {
        double miktar = 0, teslim = 0;
        if (!bakiyeSatiri(d, k.CARINO, stokno, siparissirano, miktar, teslim))
            return;
        // The ordered quantity follows the balance: delivered plus still open.
        run(d, QStringLiteral("UPDATE siparis_satirlari SET kalan = ?, miktar = ? WHERE sirano = ?"),
            {Bakiye, teslim + Bakiye, siparissirano});
        sonuc = 1;
    });
    return sonuc;
}

int TServerMethods1::BakiyeFiyatDegistir(const TSonucBilgisi &k, int stokno, int sepetsirano, int siparissirano,
                                         double Adet, double Bakiye, const QString &barkod, double fiyat, double ind)
{
    Q_UNUSED(sepetsirano);
    Q_UNUSED(Adet);
    Q_UNUSED(Bakiye);
    Q_UNUSED(barkod);
    const Kullanici u = kullanici(k);
    // Only type 2 users change prices.
    if (u.musteriTipi != 2 || !cariErisimi(u, k.CARINO) || !makul(fiyat, 0, 1e9) || !makul(ind, 0, 100))
        return 0;
    int sonuc = 0;
    m_store.transaction([&](QSqlDatabase &d) {
        double miktar = 0, teslim = 0;
        if (!bakiyeSatiri(d, k.CARINO, stokno, siparissirano, miktar, teslim))
            return;
        run(d, QStringLiteral("UPDATE siparis_satirlari SET fiyat = ?, isk1 = ?, isk2 = 0, isk3 = 0, isk4 = 0"
                              " WHERE sirano = ?"),
            {fiyat, ind, siparissirano});
        sonuc = 1;
    });
    return sonuc;
}

// ---- Representatives ---------------------------------------------------------------------

ResultTable TServerMethods1::cariListesi(const QString &where, const QVariantList &params)
{
    ResultTable t = tablo({
        {"CARINO", K::Int32},      {"CARIKOD", K::WideString, 25}, {"CARIADI", K::WideString, 100},
        {"SATICISI", K::WideString, 50}, {"TLBAKIYE", K::Double},  {"DURUM", K::WideString, 10},
        {"OZELKOD", K::WideString, 40}, {"KOD1", K::WideString, 40}, {"KOD2", K::WideString, 40},
        {"KOD3", K::WideString, 40}, {"KOD4", K::WideString, 40},  {"KOD5", K::WideString, 40},
        {"TEL1", K::WideString, 25}, {"TEL2", K::WideString, 25},  {"ILCE", K::WideString, 40},
        {"IL", K::WideString, 40},   {"GSM", K::WideString, 25},   {"SEPET", K::Int32},
        {"YETKILI", K::WideString, 60}, {"INDIRIM", K::Double},    {"VADE", K::Int32},
        {"VADEKONTROLGUN", K::Int32}, {"VADEKONTROLAY", K::Int32}, {"VERGIDAIRESI", K::WideString, 40},
        {"VERGINO", K::WideString, 20}, {"ADRES1", K::WideString, 100}, {"ADRES2", K::WideString, 100},
        {"ANAGRUP", K::WideString, 40}, {"ALTGRUP", K::WideString, 40}, {"FAX1", K::WideString, 25},
        {"FAX2", K::WideString, 25}, {"EMAIL", K::WideString, 100}, {"ALINDI", K::Int32},
        {"ONAYLANDI", K::Int32},     {"GORULDU", K::Int32},         {"HAZIRLANDI", K::Int32},
        {"PARCALIHAZIRLANDI", K::Int32},
    });
    QSqlDatabase d = m_store.db();
    auto sayim = [](int durum) {
        return QStringLiteral("(SELECT COUNT(*) FROM siparisler o WHERE o.carino = c.carino AND o.durum = %1)")
            .arg(durum);
    };
    QSqlQuery q = run(d,
                      QStringLiteral(
                          "SELECT c.carino, c.carikod, c.cariadi, COALESCE(st.adi, ''),"
                          " (SELECT COALESCE(SUM(h.borc - h.alacak), 0) FROM cari_hareketler h"
                          "   WHERE h.carino = c.carino),"
                          " c.ozelkod, c.kod1, c.kod2, c.kod3, c.kod4, c.kod5, c.tel1, c.tel2, c.ilce, c.il, c.gsm,"
                          " (SELECT COUNT(*) FROM sepet p WHERE p.carino = c.carino), c.yetkili, c.isk1, c.vade,"
                          " c.vadekontrolgun, c.vadekontrolay, c.vergidairesi, c.vergino, c.adres1, c.adres2,"
                          " c.anagrup, c.altgrup, c.fax1, c.fax2, c.email, %2, %3, %4, %5, %6"
                          " FROM cariler c LEFT JOIN saticilar st ON st.saticino = c.saticino"
                          " WHERE %1 ORDER BY c.cariadi, c.carino")
                          .arg(where, sayim(Alindi), sayim(Onaylandi), sayim(Goruldu), sayim(Hazirlandi),
                               sayim(ParcaliHazirlandi)),
                      params);
    while (q.next()) {
        const int r = t.appendRow();
        const double bakiye = yuvarla2(q.value(4).toDouble());
        t.set(r, 0, q.value(0));
        t.set(r, 1, q.value(1));
        t.set(r, 2, q.value(2));
        t.set(r, 3, q.value(3));
        t.set(r, 4, bakiye);
        t.set(r, 5, bakiye > 0 ? QStringLiteral("(B)") : bakiye < 0 ? QStringLiteral("(A)") : QString());
        for (int i = 5; i < q.record().count(); ++i)
            t.set(r, i + 1, q.value(i));
    }
    return t;
}

ResultTable TServerMethods1::CariAra(const TSonucBilgisi &bil, const QString &aranan)
{
    const Kullanici u = kullanici(bil);
    QVariantList params;
    QString where = cariFiltresi(u, params, QStringLiteral("c"));
    where += QStringLiteral(" AND ") + aramaKosulu(QStringLiteral("c.arama"), aranan, params);
    return cariListesi(where, params);
}

ResultTable TServerMethods1::CariSepetVer(const TSonucBilgisi &bil, int n)
{
    const Kullanici u = kullanici(bil);
    QVariantList params;
    QString where = cariFiltresi(u, params, QStringLiteral("c"));
    if (n == SepetteBekliyor) {
        where += QStringLiteral(" AND EXISTS (SELECT 1 FROM sepet p WHERE p.carino = c.carino)");
    } else if (n >= Alindi && n <= SevkEdildi) {
        where += QStringLiteral(" AND EXISTS (SELECT 1 FROM siparisler o WHERE o.carino = c.carino AND o.durum = ?)");
        params << n;
    } else {
        where += QStringLiteral(" AND 1=0");
    }
    return cariListesi(where, params);
}

int TServerMethods1::SepetSayisi(const TSonucBilgisi &bil)
{
    const Kullanici u = kullanici(bil);
    QVariantList params;
    const QString where = cariFiltresi(u, params, QStringLiteral("c"));
    QSqlDatabase d = m_store.db();
    return scalar(d,
                  QStringLiteral("SELECT COUNT(*) FROM cariler c WHERE %1"
                                 " AND EXISTS (SELECT 1 FROM sepet p WHERE p.carino = c.carino)")
                      .arg(where),
                  params, 0)
        .toInt();
}

TTusSonuclari TServerMethods1::TusSonuclariVer(const TSonucBilgisi &bil)
{
    const Kullanici u = kullanici(bil);
    QVariantList params;
    const QString where = cariFiltresi(u, params, QStringLiteral("c"));
    QSqlDatabase d = m_store.db();
    QSqlQuery q = run(d,
                      QStringLiteral("SELECT o.durum, COUNT(*) FROM siparisler o JOIN cariler c ON c.carino = o.carino"
                                     " WHERE %1 GROUP BY o.durum")
                          .arg(where),
                      params);
    TTusSonuclari r;
    while (q.next()) {
        const int n = q.value(1).toInt();
        switch (q.value(0).toInt()) {
        case Alindi: r.Alindi = n; break;
        case Onaylandi: r.Onaylandi = n; break;
        case Goruldu: r.Goruldu = n; break;
        case ParcaliHazirlandi: r.ParcaliHazirlandi = n; break;
        case Hazirlandi: r.Hazirlandi = n; break;
        case SevkEdildi: r.SevkEdildi = n; break;
        default: break;
        }
    }
    return r;
}

ResultTable TServerMethods1::RaporAlinanSiparisler(const TSonucBilgisi &bilgi, QDate tarih1, QDate tarih2)
{
    const Kullanici u = kullanici(bilgi);
    ResultTable t = siparisListesiTablosu(true);
    if (!tarih1.isValid() || !tarih2.isValid())
        return t;
    QVariantList params;
    QString where = cariFiltresi(u, params, QStringLiteral("c"));
    where += QStringLiteral(" AND o.tarih >= ? AND o.tarih < ?");
    params << tarih1.toString(Qt::ISODate) << tarih2.addDays(1).toString(Qt::ISODate);
    QSqlDatabase d = m_store.db();
    // The totals query has no join to cariler: give it the order ids instead.
    QSqlQuery ids = run(d, QStringLiteral("SELECT o.idno FROM siparisler o JOIN cariler c ON c.carino = o.carino"
                                          " WHERE %1")
                               .arg(where),
                        params);
    QStringList idList;
    while (ids.next())
        idList << QString::number(ids.value(0).toInt());
    if (idList.isEmpty())
        return t;
    siparisListesiDoldur(d, t, QStringLiteral("o.idno IN (%1)").arg(idList.join(u',')), {}, true);
    return t;
}

ResultTable TServerMethods1::RaporEnCokSatilanStoklar(const TSonucBilgisi &bilgi, QDate tarih1, QDate tarih2)
{
    const Kullanici u = kullanici(bilgi);
    ResultTable t = tablo({{"BARKOD", K::WideString, 50}, {"KOD", K::WideString, 50}, {"ADI", K::WideString, 100},
                           {"DEPARTMAN", K::WideString, 50}, {"MIKTAR", K::Double}, {"NETTUTAR", K::Double},
                           {"TLVERGI", K::Double}, {"TUTAR", K::Double}});
    if (!tarih1.isValid() || !tarih2.isValid())
        return t;
    QVariantList params;
    QString where = cariFiltresi(u, params, QStringLiteral("c"));
    where += QStringLiteral(" AND h.tarih >= ? AND h.tarih < ?");
    params << tarih1.toString(Qt::ISODate) << tarih2.addDays(1).toString(Qt::ISODate);
    QSqlDatabase d = m_store.db();
    QSqlQuery q = run(d,
                      QStringLiteral("SELECT s.stokno, s.barkodno, s.kod, s.adi, s.anagrup, f.miktar, f.fiyat, f.isk1,"
                                     " f.isk2, f.kdv, f.masraf FROM fatura_satirlari f"
                                     " JOIN cari_hareketler h ON h.idno = f.idno JOIN cariler c ON c.carino = h.carino"
                                     " JOIN stoklar s ON s.stokno = f.stokno WHERE %1 AND h.borc > 0")
                          .arg(where),
                      params);
    struct Satir {
        QStringList metin;
        double miktar = 0, net = 0, vergi = 0;
    };
    std::map<int, Satir> stoklar;
    while (q.next()) {
        Satir &s = stoklar[q.value(0).toInt()];
        s.metin = {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString()};
        const FaturaHesabi h = faturaSatiriHesapla({q.value(5).toDouble(), q.value(6).toDouble(),
                                                    q.value(7).toDouble(), q.value(8).toDouble(),
                                                    q.value(9).toDouble(), q.value(10).toDouble()});
        s.miktar += q.value(5).toDouble();
        s.net = yuvarla2(s.net + h.net);
        s.vergi = yuvarla2(s.vergi + h.vergi);
    }
    std::vector<const Satir *> sirali;
    for (const auto &e : stoklar)
        sirali.push_back(&e.second);
    std::stable_sort(sirali.begin(), sirali.end(), [](const Satir *a, const Satir *b) { return a->miktar > b->miktar; });
    for (const Satir *s : sirali) {
        const int r = t.appendRow();
        for (int i = 0; i < 4; ++i)
            t.set(r, i, s->metin[i]);
        t.set(r, 4, s->miktar);
        t.set(r, 5, s->net);
        t.set(r, 6, s->vergi);
        t.set(r, 7, yuvarla2(s->net + s->vergi));
    }
    return t;
}

QByteArray TServerMethods1::RaporGetir(int raporno, int bolum, int idno, int carino, const QString &saticiadi,
                                       QDate tarih1, QDate tarih2, qint64 &size)
{
    Q_UNUSED(bolum);
    size = 0;
    QSqlDatabase d = m_store.db();
    TSonucBilgisi oturum;
    oturum.Sirano = idno;
    const Kullanici u = kullanici(oturum);
    if (!tarih1.isValid())
        tarih1 = bugun();
    if (!tarih2.isValid())
        tarih2 = tarih1;
    const QString tarihYazi = tarih1.toString(QStringLiteral("dd.MM.yyyy"));

    if (raporno == 6 && carino > 0) {
        // Account summary on a day: balance, open invoices by due date, open orders.
        if (!cariErisimi(u, carino))
            return {};
        QSqlQuery c = run(d, QStringLiteral("SELECT c.carikod, c.cariadi, COALESCE(st.adi, ''), c.vade FROM cariler c"
                                            " LEFT JOIN saticilar st ON st.saticino = c.saticino WHERE c.carino = ?"),
                          {carino});
        if (!c.next())
            return {};
        PdfBelge b;
        b.baslik = QStringLiteral("Cari Özeti");
        b.ustBilgi << QStringLiteral("Cari: %1 - %2").arg(c.value(0).toString(), c.value(1).toString())
                   << QStringLiteral("Satıcı: %1").arg(c.value(2).toString())
                   << QStringLiteral("Tarih: %1").arg(tarihYazi);
        const QString sinir = tarih1.addDays(1).toString(Qt::ISODate);
        QSqlQuery h = run(d, QStringLiteral("SELECT tarih, turadi, evrakno, borc, alacak FROM cari_hareketler"
                                            " WHERE carino = ? AND tarih < ? ORDER BY tarih, idno"),
                          {carino, sinir});
        PdfTablo hareket;
        hareket.baslik = QStringLiteral("Hareketler");
        hareket.sutunlar = {QStringLiteral("Tarih"), QStringLiteral("Tür"), QStringLiteral("Evrak No"),
                            QStringLiteral("Borç"), QStringLiteral("Alacak"), QStringLiteral("Bakiye")};
        hareket.agirliklar = {2, 3, 3, 2, 2, 2};
        hareket.sagaYasli = {false, false, false, true, true, true};
        double borc = 0, alacak = 0;
        while (h.next()) {
            borc = yuvarla2(borc + h.value(3).toDouble());
            alacak = yuvarla2(alacak + h.value(4).toDouble());
            hareket.satirlar.push_back({zaman(h.value(0)).date().toString(QStringLiteral("dd.MM.yyyy")),
                                        h.value(1).toString(), h.value(2).toString(), paraYazi(h.value(3).toDouble()),
                                        paraYazi(h.value(4).toDouble()), paraYazi(borc - alacak)});
        }
        hareket.toplam = {QStringLiteral("Toplam"), QString(), QString(), paraYazi(borc), paraYazi(alacak),
                          paraYazi(borc - alacak)};
        b.tablolar.push_back(hareket);
        const ResultTable acik = BakiyelerVer2(carino);
        PdfTablo bakiye;
        bakiye.baslik = QStringLiteral("Açık Sipariş Bakiyeleri");
        bakiye.sutunlar = {QStringLiteral("Sipariş No"), QStringLiteral("Barkod"), QStringLiteral("Açıklama"),
                           QStringLiteral("Miktar"), QStringLiteral("Kalan"), QStringLiteral("Net Tutar")};
        bakiye.agirliklar = {2, 3, 6, 2, 2, 3};
        bakiye.sagaYasli = {true, false, false, true, true, true};
        for (int r = 0; r < acik.rowCount(); ++r)
            bakiye.satirlar.push_back({acik.value(r, QStringLiteral("IDNO")).toString(),
                                       acik.value(r, QStringLiteral("BARKOD")).toString(),
                                       acik.value(r, QStringLiteral("STOKADI")).toString(),
                                       QString::number(acik.value(r, QStringLiteral("MIKTAR")).toDouble()),
                                       QString::number(acik.value(r, QStringLiteral("KALAN")).toDouble()),
                                       paraYazi(acik.value(r, QStringLiteral("NETTUTAR")).toDouble())});
        b.tablolar.push_back(bakiye);
        return stream(pdfYaz(b), size);
    }
    if (raporno == 6) {
        // Receivables of every account by due-date age, for one representative or all (".").
        QVariantList params;
        QString where = cariFiltresi(u, params, QStringLiteral("c"));
        QString temsilci = QStringLiteral("Tümü");
        if (saticiadi.trimmed() != QLatin1String(".") && !saticiadi.trimmed().isEmpty()) {
            const QString ad = katla(saticiadi.trimmed());
            QVariant no;
            QSqlQuery s = run(d, QStringLiteral("SELECT saticino, adi FROM saticilar"));
            while (s.next())
                if (katla(s.value(1).toString()) == ad) {
                    no = s.value(0);
                    temsilci = s.value(1).toString();
                }
            if (!no.isValid()) {
                QSqlQuery k = run(d, QStringLiteral("SELECT saticino, adi FROM kullanicilar WHERE saticino > 0"));
                while (k.next())
                    if (katla(k.value(1).toString()) == ad) {
                        no = k.value(0);
                        temsilci = k.value(1).toString();
                    }
            }
            where += QStringLiteral(" AND c.saticino = ?");
            params << (no.isValid() ? no.toInt() : -1);
        }
        PdfBelge b;
        b.baslik = QStringLiteral("Cari Toplu Alacak Vadeleri");
        b.yatay = true;
        b.ustBilgi << QStringLiteral("Satıcı: %1").arg(temsilci) << QStringLiteral("Tarih: %1").arg(tarihYazi);
        PdfTablo t;
        t.sutunlar = {QStringLiteral("Cari Kod"), QStringLiteral("Cari Adı"), QStringLiteral("Satıcı"),
                      QStringLiteral("Vadesi Gelmemiş"), QStringLiteral("0-30 Gün"), QStringLiteral("31-60 Gün"),
                      QStringLiteral("61-90 Gün"), QStringLiteral("90+ Gün"), QStringLiteral("Toplam")};
        t.agirliklar = {3, 7, 3, 3, 3, 3, 3, 3, 3};
        t.sagaYasli = {false, false, false, true, true, true, true, true, true};
        QSqlQuery c = run(d, QStringLiteral("SELECT c.carino, c.carikod, c.cariadi, COALESCE(st.adi, '') FROM cariler c"
                                            " LEFT JOIN saticilar st ON st.saticino = c.saticino WHERE %1"
                                            " ORDER BY c.cariadi")
                                 .arg(where),
                          params);
        std::array<double, 6> genel{};
        while (c.next()) {
            // Credits settle the oldest debits first; what is left of each debit is aged by its due date.
            QSqlQuery h = run(d, QStringLiteral("SELECT tarih, borc, alacak, vade FROM cari_hareketler"
                                                " WHERE carino = ? AND tarih < ? ORDER BY tarih, idno"),
                              {c.value(0), tarih1.addDays(1).toString(Qt::ISODate)});
            struct Borc {
                QDate vade;
                double kalan;
            };
            std::vector<Borc> borclar;
            double alacak = 0;
            while (h.next()) {
                if (h.value(1).toDouble() > 0)
                    borclar.push_back({zaman(h.value(0)).date().addDays(h.value(3).toInt()), h.value(1).toDouble()});
                alacak += h.value(2).toDouble();
            }
            std::array<double, 6> dilim{};
            for (Borc &b2 : borclar) {
                const double dus = std::min(alacak, b2.kalan);
                b2.kalan -= dus;
                alacak -= dus;
                if (b2.kalan <= 0.004)
                    continue;
                const qint64 gun = b2.vade.daysTo(tarih1);
                const int i = gun <= 0 ? 0 : gun <= 30 ? 1 : gun <= 60 ? 2 : gun <= 90 ? 3 : 4;
                dilim[size_t(i)] += b2.kalan;
                dilim[5] += b2.kalan;
            }
            if (dilim[5] <= 0.004)
                continue;
            QStringList row{c.value(1).toString(), c.value(2).toString(), c.value(3).toString()};
            for (size_t i = 0; i < 6; ++i) {
                row << paraYazi(dilim[i]);
                genel[i] += dilim[i];
            }
            t.satirlar.push_back(row);
        }
        t.toplam = {QStringLiteral("Toplam"), QString(), QString()};
        for (double v : genel)
            t.toplam << paraYazi(v);
        b.tablolar.push_back(t);
        return stream(pdfYaz(b), size);
    }
    if (raporno == 7) {
        // Purchases and sales of one account per month in the period.
        if (!cariErisimi(u, carino))
            return {};
        QSqlQuery c = run(d, QStringLiteral("SELECT c.carikod, c.cariadi, COALESCE(st.adi, '') FROM cariler c"
                                            " LEFT JOIN saticilar st ON st.saticino = c.saticino WHERE c.carino = ?"),
                          {carino});
        if (!c.next())
            return {};
        PdfBelge b;
        b.baslik = QStringLiteral("Cari Alış Satış Tablosu (Satıcılı)");
        b.ustBilgi << QStringLiteral("Cari: %1 - %2").arg(c.value(0).toString(), c.value(1).toString())
                   << QStringLiteral("Satıcı: %1").arg(saticiadi.isEmpty() ? c.value(2).toString() : saticiadi)
                   << QStringLiteral("Dönem: %1 - %2")
                          .arg(tarihYazi, tarih2.toString(QStringLiteral("dd.MM.yyyy")));
        QSqlQuery h = run(d, QStringLiteral("SELECT tarih, turadi, borc, alacak FROM cari_hareketler"
                                            " WHERE carino = ? AND tarih >= ? AND tarih < ? ORDER BY tarih"),
                          {carino, tarih1.toString(Qt::ISODate), tarih2.addDays(1).toString(Qt::ISODate)});
        std::map<QString, std::array<double, 4>> aylar; // sales, returns, collections, payments
        while (h.next()) {
            auto &a = aylar[zaman(h.value(0)).date().toString(QStringLiteral("yyyy-MM"))];
            const QString tur = h.value(1).toString();
            if (tur.contains(QLatin1String("Fatura")) && tur.contains(QLatin1String("İade")))
                a[1] += h.value(3).toDouble();
            else if (tur.contains(QLatin1String("Fatura")))
                a[0] += h.value(2).toDouble();
            else if (tur == QLatin1String("Tahsilat"))
                a[2] += h.value(3).toDouble();
            else
                a[3] += h.value(2).toDouble();
        }
        PdfTablo t;
        t.sutunlar = {QStringLiteral("Ay"), QStringLiteral("Satış"), QStringLiteral("İade"),
                      QStringLiteral("Tahsilat"), QStringLiteral("Tediye"), QStringLiteral("Net")};
        t.agirliklar = {2, 3, 3, 3, 3, 3};
        t.sagaYasli = {false, true, true, true, true, true};
        std::array<double, 4> top{};
        for (const auto &[ay, v] : aylar) {
            t.satirlar.push_back({ay, paraYazi(v[0]), paraYazi(v[1]), paraYazi(v[2]), paraYazi(v[3]),
                                  paraYazi(v[0] - v[1] - v[2] + v[3])});
            for (size_t i = 0; i < 4; ++i)
                top[i] += v[i];
        }
        t.toplam = {QStringLiteral("Toplam"), paraYazi(top[0]), paraYazi(top[1]), paraYazi(top[2]),
                    paraYazi(top[3]), paraYazi(top[0] - top[1] - top[2] + top[3])};
        b.tablolar.push_back(t);
        return stream(pdfYaz(b), size);
    }
    return {};
}

// ---- Content -------------------------------------------------------------------------------

ResultTable TServerMethods1::BalonGetir(const TSonucBilgisi &bil)
{
    const Kullanici u = kullanici(bil);
    ResultTable t = tablo({{"SEPET", K::Int32}, {"YENI", K::Int32}, {"KAMPANYA", K::Int32}, {"DUYURU", K::Int32},
                           {"BAKIYE", K::Double}});
    QSqlDatabase d = m_store.db();
    const int r = t.appendRow();
    t.set(r, 0, scalar(d, QStringLiteral("SELECT COUNT(*) FROM sepet WHERE carino = ?"), {bil.CARINO}, 0));
    t.set(r, 1, scalar(d, QStringLiteral("SELECT COUNT(*) FROM stoklar WHERE yeni <> 0"), {}, 0));
    t.set(r, 2, u.musteriTipi == 4 ? QVariant(0)
                                   : scalar(d, QStringLiteral("SELECT COUNT(*) FROM stoklar WHERE kampfiyat > 0"), {}, 0));
    t.set(r, 3, scalar(d, QStringLiteral("SELECT COUNT(*) FROM duyurular"), {}, 0));
    t.set(r, 4, scalar(d,
                       QStringLiteral("SELECT COALESCE(SUM(l.kalan), 0) FROM siparis_satirlari l"
                                      " JOIN siparisler o ON o.idno = l.idno WHERE o.carino = ? AND %1")
                           .arg(QLatin1String(kSiparisAcik)),
                       {bil.CARINO}, 0.0));
    return t;
}

QString TServerMethods1::KayanYaziGetir()
{
    return m_store.setting(QStringLiteral("kayanyazi"));
}

QByteArray TServerMethods1::BannerResimVer(qint64 &size)
{
    return stream(m_store.content(QStringLiteral("banner1")), size);
}

QByteArray TServerMethods1::BannerResimVer2(qint64 &size)
{
    return stream(m_store.content(QStringLiteral("banner2")), size);
}

QByteArray TServerMethods1::BannerResimVer3(qint64 &size)
{
    return stream(m_store.content(QStringLiteral("banner3")), size);
}

int TServerMethods1::AcilisReklamAdet()
{
    QSqlDatabase d = m_store.db();
    return scalar(d, QStringLiteral("SELECT COUNT(*) FROM reklamlar"), {}, 0).toInt();
}

std::optional<TAcilisEkran> TServerMethods1::AcilisREklamVer(int sira)
{
    if (sira < 0)
        return std::nullopt;
    QSqlDatabase d = m_store.db();
    QSqlQuery q = run(d,
                      QStringLiteral("SELECT sirano, resim, baslik, arama FROM reklamlar ORDER BY sira, sirano"
                                     " LIMIT 1 OFFSET ?"),
                      {sira});
    if (!q.next())
        return std::nullopt;
    TAcilisEkran e;
    e.SiraNo = q.value(0).toInt();
    e.Resim = QString::fromLatin1(q.value(1).toByteArray().toHex().toUpper());
    e.Baslik = q.value(2).toString();
    e.Arama = q.value(3).toString();
    return e;
}

TAcilisEkranlariki TServerMethods1::AcilisEkranlarVer2()
{
    QSqlDatabase d = m_store.db();
    QSqlQuery q = run(d, QStringLiteral("SELECT sirano, resim, baslik, arama FROM duyurular ORDER BY sira, sirano"));
    QList<TAcilisEkran> list;
    while (q.next()) {
        TAcilisEkran e;
        e.SiraNo = q.value(0).toInt();
        e.Resim = QString::fromLatin1(q.value(1).toByteArray().toHex().toUpper());
        e.Baslik = q.value(2).toString();
        e.Arama = q.value(3).toString();
        list << e;
    }
    TAcilisEkranlariki r;
    r.setEkranlar(std::move(list));
    return r;
}

QString TServerMethods1::CariDurumVer(int carino)
{
    QSqlDatabase d = m_store.db();
    if (!scalar(d, QStringLiteral("SELECT carino FROM cariler WHERE carino = ?"), {carino}).isValid())
        return {};
    const double bakiye =
        scalar(d, QStringLiteral("SELECT COALESCE(SUM(borc - alacak), 0) FROM cari_hareketler WHERE carino = ?"),
               {carino}, 0.0)
            .toDouble();
    return paraYazi(bakiye);
}

QString TServerMethods1::CariVadeGunGecmismiBul(int carino)
{
    QSqlDatabase d = m_store.db();
    QSqlQuery h = run(d, QStringLiteral("SELECT tarih, borc, alacak, vade FROM cari_hareketler WHERE carino = ?"
                                        " ORDER BY tarih, idno"),
                      {carino});
    struct Borc {
        QDate vade;
        double kalan;
    };
    std::vector<Borc> borclar;
    double alacak = 0;
    while (h.next()) {
        if (h.value(1).toDouble() > 0)
            borclar.push_back({zaman(h.value(0)).date().addDays(h.value(3).toInt()), h.value(1).toDouble()});
        alacak += h.value(2).toDouble();
    }
    double gecmis = 0;
    qint64 enEski = 0;
    const QDate today = bugun();
    for (Borc &b : borclar) {
        const double dus = std::min(alacak, b.kalan);
        b.kalan -= dus;
        alacak -= dus;
        if (b.kalan > 0.004 && b.vade < today) {
            gecmis += b.kalan;
            enEski = std::max(enEski, b.vade.daysTo(today));
        }
    }
    if (gecmis <= 0.004)
        return {};
    return QStringLiteral("Vadesi %1 gün geçmiş %2 TL bakiyeniz bulunmaktadır.").arg(enEski).arg(paraYazi(gecmis));
}

TMobilCariBilgisi TServerMethods1::MobilCariBilgisiGetir(int sirano, const QString &_idsi)
{
    TMobilCariBilgisi r;
    r.BILGISAYARID = _idsi;
    QSqlDatabase d = m_store.db();
    int carino = 0;
    QString kullaniciAdi, sifre, mail;
    QSqlQuery u = run(d,
                      QStringLiteral("SELECT u.carino, u.adi, u.sifre, u.mail FROM bilgisayarlar b"
                                     " JOIN kullanicilar u ON u.sirano = b.kullanici WHERE b.bilgisayarid = ?"),
                      {_idsi.trimmed()});
    if (u.next()) {
        carino = u.value(0).toInt();
        kullaniciAdi = u.value(1).toString();
        sifre = u.value(2).toString();
        mail = u.value(3).toString();
    } else if (sirano > 0) {
        carino = sirano;
    }
    r.KULLANICIADI = kullaniciAdi;
    r.SIFRE = sifre;
    r.MAIL = mail;
    QSqlQuery c = run(d,
                      QStringLiteral(
                          "SELECT c.carino, c.carikod, c.cariadi, c.il, c.ilce, c.adres1, c.adres2, c.ulke, c.tel1,"
                          " c.tel2, c.fax1, c.fax2, c.gsm, c.email, c.vergidairesi, c.vergino, c.yetkili, c.anagrup,"
                          " c.altgrup, c.ozelkod, COALESCE(st.adi, ''), COALESCE(st.telefon, ''),"
                          " COALESCE(st.mail, ''),"
                          " (SELECT COALESCE(SUM(h.borc), 0) FROM cari_hareketler h WHERE h.carino = c.carino),"
                          " (SELECT COALESCE(SUM(h.alacak), 0) FROM cari_hareketler h WHERE h.carino = c.carino)"
                          " FROM cariler c LEFT JOIN saticilar st ON st.saticino = c.saticino WHERE c.carino = ?"),
                      {carino});
    if (!c.next())
        return r;
    r.CARINO = c.value(0).toInt();
    r.CARIKOD = c.value(1).toString();
    r.CARIADI = c.value(2).toString();
    r.SEHIR = c.value(3).toString();
    r.ILCE = c.value(4).toString();
    r.ADRES1 = c.value(5).toString();
    r.ADRES2 = c.value(6).toString();
    r.ULKE = c.value(7).toString();
    r.TEL1 = c.value(8).toString();
    r.TEL2 = c.value(9).toString();
    r.FAX1 = c.value(10).toString();
    r.FAX2 = c.value(11).toString();
    r.GSM = c.value(12).toString();
    r.EMAIL = c.value(13).toString();
    r.VERGIDAIRESI = c.value(14).toString();
    r.VERGINO = c.value(15).toString();
    r.YETKILI = c.value(16).toString();
    r.AnaGrup = c.value(17).toString();
    r.AltGrup = c.value(18).toString();
    r.OzelKod = c.value(19).toString();
    r.SATICIADI = c.value(20).toString();
    r.SATICITELEFON = c.value(21).toString();
    r.SATICIMAIL = c.value(22).toString();
    r.TLBORC = yuvarla2(c.value(23).toDouble());
    r.TLALACAK = yuvarla2(c.value(24).toDouble());
    r.TLBAKIYE = yuvarla2(r.TLBORC - r.TLALACAK);
    if (r.MAIL.isEmpty())
        r.MAIL = r.EMAIL;
    return r;
}

int TServerMethods1::outbox(const QString &tur, const QStringList &v, const QString &konu)
{
    int carino = 0;
    {
        QSqlDatabase d = m_store.db();
        carino = scalar(d,
                        QStringLiteral("SELECT u.carino FROM bilgisayarlar b JOIN kullanicilar u"
                                       " ON u.sirano = b.kullanici WHERE b.bilgisayarid = ?"),
                        {v.value(0).trimmed()}, 0)
                     .toInt();
    }
    m_store.transaction([&](QSqlDatabase &d) {
        QVariantList params{simdi(), tur};
        for (int i = 0; i < 16; ++i)
            params << v.value(i);
        params << konu << carino << QStringLiteral("b2b");
        run(d,
            QStringLiteral("INSERT INTO giden_kutusu (tarih, tur, idsi, baslik, firmaadi, adres1, adres2, ilce, sehir,"
                           " telefon, fax, vd, vn, yetkili, kullaniciadi, sifre, mail, kargoambar, konu, carino, kaynak)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            params);
    });
    return 1;
}

int TServerMethods1::MailGonserCari(const QString &idsi, const QString &baslik, const QString &firmaadi,
                                    const QString &adres1, const QString &adres2, const QString &ilce,
                                    const QString &sehir, const QString &telefon, const QString &fax, const QString &vd,
                                    const QString &vn, const QString &yetkili, const QString &kullaniciadi,
                                    const QString &sifre, const QString &mail, const QString &kargoambar)
{
    return outbox(QStringLiteral("istek"),
                  {idsi, baslik, firmaadi, adres1, adres2, ilce, sehir, telefon, fax, vd, vn, yetkili, kullaniciadi,
                   sifre, mail, kargoambar},
                  QString());
}

int TServerMethods1::MailGonserCariNormal(const QString &idsi, const QString &baslik, const QString &firmaadi,
                                          const QString &adres1, const QString &adres2, const QString &ilce,
                                          const QString &sehir, const QString &telefon, const QString &fax,
                                          const QString &vd, const QString &vn, const QString &yetkili,
                                          const QString &kullaniciadi, const QString &sifre, const QString &mail,
                                          const QString &kargoambar, const QString &konu)
{
    return outbox(QStringLiteral("mail"),
                  {idsi, baslik, firmaadi, adres1, adres2, ilce, sehir, telefon, fax, vd, vn, yetkili, kullaniciadi,
                   sifre, mail, kargoambar},
                  konu);
}

} // namespace server
