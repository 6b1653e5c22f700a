#include "katalog.h"

#include "erisim.h"
#include "ortak.h"
#include "pricing.h"
#include "turkish.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace server::katalog {

namespace {

using K = ColumnKind;

ResultTable stokTablosu()
{
    return tablo({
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
}

// The first columns of the query are the first columns of the table, as they are.
constexpr int kKopyalananKolon = 19;

} // namespace

namespace {

// The columns the pricing reads, in the order it reads them; %1 the open-order condition.
const char *const kStokKolonlari =
    "s.stokno, s.kod, s.adi, s.marka, s.model, s.finishkod, s.birim, s.oem1, s.oem2, s.oem3, s.oem4,"
    " s.oemno, s.ureticikodu, s.digeradi, s.anagrup, s.ozelkod, s.dpkod, s.pkod, s.barkodno, s.durum,"
    " s.yeni, s.kdv, s.fiyat1, s.fiyat2, s.kampfiyat, s.kalan, s.verilensiparis, cf.fiyat,"
    " (SELECT COUNT(*) FROM stok_resimleri r WHERE r.stokno = s.stokno),"
    " (SELECT COALESCE(SUM(l.kalan), 0) FROM siparis_satirlari l JOIN siparisler o ON o.idno = l.idno"
    "   WHERE l.stokno = s.stokno AND %1)";

// The rows of sql (kStokKolonlari first) priced for the account.
ResultTable fiyatliListe(Store &store, const QString &sql, const QVariantList &params, int carino, bool kampanyaVar,
                         bool miktarlar)
{
    QSqlDatabase d = store.db();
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
    ResultTable tablo = stokTablosu();
    // The priced columns' places, looked up once rather than by name in every row.
    const auto yer = [&](const char *ad) { return tablo.indexOf(QString::fromLatin1(ad)); };
    const int cK = yer("K"), cFiyat = yer("FIYAT"), cListe = yer("LISTEFIYAT1"), cKampanya = yer("KAMPFIYAT"),
              cEski = yer("ESKIFIYAT"), cNet = yer("NETFIYAT"), cKdvDahil = yer("KDVDAHIL"), cKdv = yer("KDV"),
              cYazi = yer("INDIRIMYAZI"), cIndirim = yer("INDIRIM"), cInd1 = yer("IND1"), cKalan = yer("KALAN"),
              cAlinan = yer("ALINANSIPARIS"), cVerilen = yer("VERILENSIPARIS");
    return sorguTablosu(d, std::move(tablo), sql, params, [&](ResultTable &t, int r, const QSqlQuery &q) {
        for (int i = 0; i < kKopyalananKolon; ++i)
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
        t.set(r, cK, f.k);
        t.set(r, cFiyat, f.fiyat);
        t.set(r, cListe, f.liste);
        t.set(r, cKampanya, f.kampanya);
        t.set(r, cEski, f.liste);
        t.set(r, cNet, f.net);
        t.set(r, cKdvDahil, f.kdvDahil);
        t.set(r, cKdv, int(std::lround(kdv)));
        t.set(r, cYazi, f.yazi);
        t.set(r, cIndirim, f.indirim);
        for (int i = 0; i < 4; ++i)
            t.set(r, cInd1 + i, f.isk[size_t(i)]); // IND1-IND4 side by side
        t.set(r, cKalan, miktarlar ? QVariant(kalan) : QVariant(0.0));
        t.set(r, cAlinan, miktarlar ? q.value(29) : QVariant(0.0));
        t.set(r, cVerilen, miktarlar ? q.value(26) : QVariant(0.0));
    });
}

// The distinct words of a search text as the search condition counts them.
QStringList aramaSozcukleri(const QString &text)
{
    QStringList out;
    for (const QString &w : aramaKelimeleri(text.left(1000))) {
        const QString kelime = w.left(64);
        if (!out.contains(kelime))
            out << kelime;
        if (out.size() == 8)
            break;
    }
    return out;
}

// The part's code fields in one text, '|' around each, folded like the search key's compact
// codes in two steps (one long expression overflows SQLite's parser): the Turkish letters, then
// the case and the usual separators.
QString kodlarTurkceHarfsiz()
{
    QString e = QStringLiteral("'|' || s.kod || '|' || s.oemno || '|' || s.oem1 || '|' || s.oem2 || '|' || s.oem3"
                               " || '|' || s.oem4 || '|' || s.ureticikodu || '|' || s.barkodno || '|'");
    static const std::pair<const char16_t *, const char16_t *> harfler[] = {
        {u"ç", u"C"}, {u"Ç", u"C"}, {u"ğ", u"G"}, {u"Ğ", u"G"}, {u"ı", u"I"}, {u"İ", u"I"}, {u"i", u"I"},
        {u"ö", u"O"}, {u"Ö", u"O"}, {u"ş", u"S"}, {u"Ş", u"S"}, {u"ü", u"U"}, {u"Ü", u"U"}, {u"â", u"A"},
        {u"Â", u"A"}, {u"î", u"I"}, {u"Î", u"I"}, {u"û", u"U"}, {u"Û", u"U"},
    };
    for (const auto &[harf, yerine] : harfler)
        e = QStringLiteral("REPLACE(%1, '%2', '%3')").arg(e, QString::fromUtf16(harf), QString::fromUtf16(yerine));
    return e;
}

QString katliKodlar(const QString &kolon)
{
    QString e = QStringLiteral("UPPER(%1)").arg(kolon);
    for (const char *ayrac : {" ", "-", ".", "/", "_", ",", "+", "*", "(", ")", "\\"})
        e = QStringLiteral("REPLACE(%1, '%2', '')").arg(e, QLatin1String(ayrac));
    return e;
}

} // namespace

ResultTable stokListesi(Store &store, const QString &where, const QVariantList &whereParams, int carino,
                        bool kampanyaVar, int limit, bool miktarlar)
{
    QVariantList params{carino};
    params += whereParams;
    params << limit;
    const QString sql = QStringLiteral("SELECT %1 FROM stoklar s LEFT JOIN cari_fiyatlari cf ON cf.carino = ? AND"
                                       " cf.stokno = s.stokno WHERE s.stokno IN (SELECT s.stokno FROM stoklar s WHERE %2)"
                                       " ORDER BY s.kod, s.stokno LIMIT ?")
                            .arg(QString::fromLatin1(kStokKolonlari).arg(QLatin1String(kSiparisAcik)), where);
    return fiyatliListe(store, sql, params, carino, kampanyaVar, miktarlar);
}

ResultTable stokAra(Store &store, const QString &kod, const TSonucBilgisi &bilgi)
{
    const erisim::Kullanici u = erisim::kullanici(store, bilgi);
    QVariantList whereParams;
    QString where = aramaKosulu(QStringLiteral("a.arama"), kod, whereParams);
    if (whereParams.isEmpty())
        where = QStringLiteral("1=0"); // nothing to look for
    const int limit = std::max(1, store.setting(QStringLiteral("arama_siniri"), QStringLiteral("500")).toInt());
    // A customer always gets his own account's prices; a representative those of an account he
    // may work for, list prices for any other.
    const int carino = !u.temsilci()                               ? u.carino
                       : erisim::cariErisimi(store, u, bilgi.CARINO) ? bilgi.CARINO
                                                                     : 0;

    // Ranks: 1 the whole text is a code, an OEM number, the producer code or the barcode; 2 the
    // name starts with the words; 3 the name holds every word; 4 the words are elsewhere only.
    // Within a rank the parts in stock come first, then by code. The key starts with the folded
    // code and the folded name; a compact code is a whole part of it, which only the part's code
    // fields can confirm (a one-word brand is a whole part too). The rank is computed from what
    // the key index holds (on SQLite ix_stoklar_arama_sira: key, state, stock, code), so only the
    // rows kept by the limit are read whole.
    const QStringList sozcukler = aramaSozcukleri(kod);
    const QString tamKod = sikistir(kod.left(1000));
    const bool kodAranir = !tamKod.isEmpty() && tamKod.size() <= 64;
    // The name never holds a '|': a word with one ranks nowhere in it.
    const bool adAranir =
        !sozcukler.isEmpty() && std::none_of(sozcukler.begin(), sozcukler.end(), [](const QString &w) {
            return w.contains(u'|');
        });
    const bool pg = store.isPostgres();

    // The parameters in the order of the statement: the rank, the condition, the limit, the account.
    QVariantList params;
    QStringList siralar;
    if (kodAranir) {
        // The text is a whole part of the key ("|T|" in "|key|", without building that text),
        // then confirmed on the code fields.
        const QString t = likeKacis(tamKod);
        siralar << QStringLiteral("WHEN (a.arama = ? OR a.arama LIKE ? ESCAPE '\\' OR a.arama LIKE ? ESCAPE '\\'"
                                  " OR a.arama LIKE ? ESCAPE '\\') AND (SELECT %1 FROM (SELECT %2 AS kodlar FROM"
                                  " stoklar s WHERE s.stokno = a.stokno) k) LIKE ? ESCAPE '\\' THEN 1")
                       .arg(katliKodlar(QStringLiteral("k.kodlar")), kodlarTurkceHarfsiz());
        params << tamKod << QString(t + u"|%") << QString(u"%|" + t) << QString(u"%|" + t + u"|%")
               << QString(u"%|" + t + u"|%");
    }
    if (adAranir) {
        const QString bastaki = sozcukler.join(u' ');
        QStringList iceren;
        if (pg) {
            // The name is the key's second part.
            siralar << QStringLiteral("WHEN split_part(a.arama, '|', 2) LIKE ? ESCAPE '\\' THEN 2");
            params << QString(likeKacis(bastaki) + u'%');
            for (const QString &w : sozcukler) {
                iceren << QStringLiteral("split_part(a.arama, '|', 2) LIKE ? ESCAPE '\\'");
                params << QString(u'%' + likeKacis(w) + u'%');
            }
        } else {
            // The name starts after the key's first '|' and ends at the next. Cutting it out costs
            // more than the scan, so: the text right after the first '|' is the words; a word's
            // first place in the key is after that '|' with no other '|' before its end. A word
            // found first in the code part is looked for in the cut-out name.
            const QString ad = QStringLiteral("substr(substr(a.arama, instr(a.arama, '|') + 1) || '|', 1,"
                                              " instr(substr(a.arama, instr(a.arama, '|') + 1) || '|', '|') - 1)");
            siralar << QStringLiteral("WHEN instr(a.arama, '|') = 0 THEN 4");
            siralar << QStringLiteral("WHEN substr(a.arama, instr(a.arama, '|') + 1, length(?)) = ? THEN 2");
            params << bastaki << bastaki;
            for (const QString &w : sozcukler) {
                iceren << QStringLiteral("CASE WHEN instr(a.arama, ?) = 0 THEN 0"
                                         " WHEN instr(a.arama, ?) > instr(a.arama, '|') THEN instr(substr(a.arama,"
                                         " instr(a.arama, '|') + 1, instr(a.arama, ?) + length(?) - 1 - instr(a.arama,"
                                         " '|')), '|') = 0 ELSE %1 LIKE ? ESCAPE '\\' END")
                              .arg(ad);
                params << w << w << w << w << QString(u'%' + likeKacis(w) + u'%');
            }
        }
        siralar << QStringLiteral("WHEN %1 THEN 3").arg(iceren.join(QLatin1String(" AND ")));
    }
    params += whereParams;
    params << limit << carino;
    const QString sira = siralar.isEmpty() ? QStringLiteral("4")
                                           : QStringLiteral("CASE %1 ELSE 4 END").arg(siralar.join(u' '));

    const QString sql =
        QStringLiteral(
            "WITH secilen AS (SELECT a.stokno, %1 AS sira,"
            "   CASE WHEN (a.durum >= 2 AND a.durum <= 5) OR a.kalan <= 0 THEN 1 ELSE 0 END AS yok, a.kod"
            "   FROM stoklar a WHERE %2 ORDER BY sira, yok, a.kod, a.stokno LIMIT ?)"
            " SELECT %3 FROM secilen x JOIN stoklar s ON s.stokno = x.stokno"
            " LEFT JOIN cari_fiyatlari cf ON cf.carino = ? AND cf.stokno = s.stokno"
            " ORDER BY x.sira, x.yok, x.kod, x.stokno")
            .arg(sira, where, QString::fromLatin1(kStokKolonlari).arg(QLatin1String(kSiparisAcik)));
    return fiyatliListe(store, sql, params, carino, u.musteriTipi != 4, u.temsilci());
}

ResultTable yeniler(Store &store, int carino)
{
    return stokListesi(store, QStringLiteral("s.yeni <> 0"), {}, carino, true, 100000, erisim::miktarGorur(store));
}

ResultTable kampanyalilar(Store &store, int carino, int satici)
{
    // Users of type 4 are not offered campaigns.
    const QString where = satici == 4 ? QStringLiteral("1=0") : QStringLiteral("s.kampfiyat > 0");
    return stokListesi(store, where, {}, carino, true, 100000, erisim::miktarGorur(store));
}

QByteArray resim(Store &store, int stokno, qint64 &boy)
{
    QSqlDatabase d = store.db();
    return akis(scalar(d, QStringLiteral("SELECT veri FROM stok_resimleri WHERE stokno = ?"), {stokno}).toByteArray(),
                boy);
}

} // namespace server::katalog
