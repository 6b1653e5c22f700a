/*
 * Serves an account's order history: order lists with totals worked out from their lines, order
 * lines in the shared row layout, one order's notes, and changes to open balances. siparisListesi
 * first sums the lines of every matching order in siparisToplamlari, then fills each listed order
 * from that map, so both queries take the same where and params. Line tables go through
 * siparisSatirlari, which writes the common fields with satirYaz and then the order columns. A
 * balance change checks the session user and account first, then bakiyeyiDegistir reads the line
 * again inside a transaction and changes it only while it is still an open line of that account
 * and part.
 */
#include "gecmis.h"

#include "erisim.h"
#include "ortak.h"
#include "pricing.h"
#include "satirtablosu.h"

#include <map>

namespace server::gecmis {

namespace {

using K = ColumnKind;

// Running sums of one order, each rounded to two decimals as it grows, so the list shows the same
// cents the lines add up to.
struct SiparisToplami {
    double net = 0;
    double vergi = 0;
};

// Net and VAT of every order matching where (siparisler as o, cariler as c), from its lines.
std::map<int, SiparisToplami> siparisToplamlari(QSqlDatabase &d, const QString &where, const QVariantList &params)
{
    // Keyed by order idno; an order with no lines gets no entry here and is shown with zero totals
    // by siparisListesi.
    std::map<int, SiparisToplami> out;
    QSqlQuery q = run(d,
                      QStringLiteral("SELECT o.idno, l.miktar, l.fiyat, l.isk1, l.isk2, l.isk3, l.isk4, l.kdv"
                                     " FROM siparisler o JOIN cariler c ON c.carino = o.carino"
                                     " JOIN siparis_satirlari l ON l.idno = o.idno WHERE %1")
                          .arg(where),
                      params);
    while (q.next()) {
        // Line net is quantity times the price netFiyat gives after the four discounts, rounded to
        // cents; e.g. 3 × 12.50 = 37.50.
        const double net = yuvarla2(q.value(1).toDouble() *
                                    netFiyat(q.value(2).toDouble(), {q.value(3).toDouble(), q.value(4).toDouble(),
                                                                     q.value(5).toDouble(), q.value(6).toDouble()}));
        SiparisToplami &t = out[q.value(0).toInt()];
        t.net = yuvarla2(t.net + net);
        // VAT is rounded per line before it is added, so the order's VAT is the sum of rounded
        // line VATs; e.g. 37.50 at 18 adds 6.75.
        t.vergi = yuvarla2(t.vergi + yuvarla2(net * q.value(7).toDouble() / 100.0));
    }
    return out;
}

// Order lines matching where; balances (sadeceAcik) are valued by the open quantity, order
// lines by the ordered one.
ResultTable siparisSatirlari(Store &store, const QString &where, const QVariantList &params, bool sadeceAcik)
{
    QSqlDatabase d = store.db();
    // Index of the first column of kSatirStokAlanlari in the select below: columns 0 to 27 come
    // before it (27 is the open quantity of the part over all orders not in state 8 or 9), so a
    // column added before %2 must raise this number.
    const int stokAlani = 28;
    return sorguTablosu(
        d, satirTablosu(true),
        QStringLiteral("SELECT l.sirano, l.sepetsirano, o.idno, o.carino, o.tarih, l.stokno, l.barkod, l.stokadi,"
                       " l.miktar, l.fiyat, l.isk1, l.isk2, l.isk3, l.isk4, l.kdv, o.verenid, o.teslimid,"
                       " o.kargoid, COALESCE(u.adi, ''), c.carikod, c.cariadi, COALESCE(tt.adi, ''),"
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
        params, [&](ResultTable &t, int r, const QSqlQuery &q) {
            Satir s;
            s.tarih = zaman(q.value(4));
            // The line's cart number goes into sirano; the line's own number is written as
            // STOKHAR_NO below.
            s.sirano = q.value(1);
            s.idno = q.value(2);
            s.carino = q.value(3);
            s.stokno = q.value(5);
            s.barkod = q.value(6);
            s.stokadi = q.value(7);
            s.miktar = q.value(8).toDouble();
            const double kalan = q.value(24).toDouble();
            s.adet = sadeceAcik ? kalan : s.miktar;
            s.fiyat = q.value(9).toDouble();
            s.isk = {q.value(10).toDouble(), q.value(11).toDouble(), q.value(12).toDouble(), q.value(13).toDouble()};
            s.kdv = q.value(14).toDouble();
            s.veren = q.value(15);
            s.teslimid = q.value(16);
            s.kargoid = q.value(17);
            // The description beside the part's code, as the balance dialog shows it; the
            // order's note is in the order list and the footer.
            s.aciklama = q.value(7);
            s.verenAdi = q.value(18);
            s.carikod = q.value(19);
            s.cariadi = q.value(20);
            // satirYaz reads the stock columns from stokAlani on; the order columns are set after
            // it.
            satirYaz(t, r, s, q, stokAlani);
            auto set = [&](const char *name, const QVariant &v) { t.set(r, QString::fromLatin1(name), v); };
            set("TESLIM", q.value(21));
            set("KARGO", q.value(22));
            set("TESLIMEDILEN", q.value(23));
            set("KALAN", kalan); // the open quantity, not the stock's
            set("ELDEKI", q.value(stokAlani + 15));
            set("STOKHAR_NO", q.value(0));
            set("ILKFIYAT", q.value(25));
            set("ALINANSIPARIS", q.value(27));
            set("VERILENSIPARIS", q.value(26));
        });
}

// The order line of a balance change: an open balance (a line BakiyelerVer2 lists) of the
// session's account.
bool bakiyeSatiri(QSqlDatabase &d, int carino, int stokno, int siparissirano, double &teslim)
{
    QSqlQuery q = run(d,
                      QStringLiteral("SELECT l.miktar, l.teslimedilen, l.stokno FROM siparis_satirlari l"
                                     " JOIN siparisler o ON o.idno = l.idno WHERE l.sirano = ? AND o.carino = ?"
                                     " AND l.kalan > 0 AND o.durum NOT IN (8, 9)"),
                      {siparissirano, carino});
    // Refused when the line is missing, belongs to another account, is no longer open or its order
    // is in state 8 or 9 (the same conditions as bakiyeler), or when a part is given and differs;
    // stokno 0 skips the part check.
    if (!q.next() || (stokno != 0 && q.value(2).toInt() != stokno))
        return false;
    teslim = q.value(1).toDouble();
    return true;
}

// Runs degistir on the checked line of a balance change in one transaction: 1 when done.
int bakiyeyiDegistir(Store &store, int carino, int stokno, int siparisSirano,
                     const std::function<void(QSqlDatabase &d, double teslim)> &degistir)
{
    int sonuc = 0;
    // Check and change run in one transaction, so the line cannot be closed or moved between them;
    // on a refusal degistir never runs and sonuc stays 0.
    store.transaction([&](QSqlDatabase &d) {
        double teslim = 0;
        if (!bakiyeSatiri(d, carino, stokno, siparisSirano, teslim))
            return;
        degistir(d, teslim);
        sonuc = 1;
    });
    return sonuc;
}

} // namespace

// The report form has fewer columns and other kinds (IDNO as Double, TARIH as Date);
// siparisListesi must be called with the matching rapor flag.
ResultTable siparisListesiTablosu(bool rapor)
{
    if (rapor)
        return tablo({{"SATICIADI", K::WideString, 50}, {"IDNO", K::Double}, {"CARINO", K::Int32}, {"TARIH", K::Date},
                      {"KUR", K::WideString, 5}, {"KURTL", K::Double}, {"VERENIDNO", K::Int32},
                      {"KARGO", K::WideString, 50}, {"TESLIM", K::WideString, 50}, {"VEREN", K::WideString, 50},
                      {"CARIKOD", K::WideString, 25}, {"CARIADI", K::WideString, 100}, {"DURUM", K::WideString, 100},
                      {"KARGOADI", K::WideString, 50}, {"VERGI", K::Double}, {"NETTUTAR", K::Double},
                      {"TUTAR", K::Double}});
    return tablo({{"CARINO", K::Int32}, {"IDNO", K::Int32}, {"TARIH", K::DateTime}, {"KUR", K::WideString, 5},
                  {"KURTL", K::Double}, {"VERENIDNO", K::Int32}, {"KARGO", K::WideString, 50},
                  {"TESLIM", K::WideString, 50}, {"VEREN", K::WideString, 50}, {"CARIKOD", K::WideString, 25},
                  {"CARIADI", K::WideString, 100}, {"VERGI", K::Double}, {"NETTUTAR", K::Double}, {"TUTAR", K::Double},
                  {"DURUM", K::WideString, 100}, {"KARGOADI", K::WideString, 50}, {"VERENINNOTU", K::WideString, 1000},
                  {"ALANNOTU", K::WideString, 1000}});
}

ResultTable siparisListesi(QSqlDatabase &d, ResultTable t, const QString &where, const QVariantList &params,
                           bool rapor)
{
    // Totals come from a separate query over the same where and params, read before the order
    // rows.
    const auto toplamlar = siparisToplamlari(d, where, params);
    return sorguTablosu(
        d, std::move(t),
        QStringLiteral("SELECT o.idno, o.carino, o.tarih, o.kur, o.kurtl, o.verenid, COALESCE(kt.adi, ''),"
                       " COALESCE(tt.adi, ''), COALESCE(u.adi, ''), c.carikod, c.cariadi, o.durum,"
                       " COALESCE(kf.adi, ''), o.aciklama, o.bizimmesaj, COALESCE(st.adi, '')"
                       " FROM siparisler o JOIN cariler c ON c.carino = o.carino"
                       " LEFT JOIN kargo_turleri kt ON kt.id = o.kargoid"
                       " LEFT JOIN teslim_turleri tt ON tt.id = o.teslimid"
                       " LEFT JOIN kargo_firmalari kf ON kf.sirano = o.kargofirma"
                       " LEFT JOIN kullanicilar u ON u.sirano = o.verenid"
                       " LEFT JOIN saticilar st ON st.saticino = c.saticino"
                       " WHERE %1 ORDER BY %2")
            .arg(where, rapor ? QStringLiteral("st.adi, o.tarih, o.idno") : QStringLiteral("o.tarih DESC, o.idno DESC")),
        params, [&](ResultTable &tablo, int r, const QSqlQuery &q) {
            auto set = [&](const char *name, const QVariant &v) { tablo.set(r, QString::fromLatin1(name), v); };
            // An order missing from the totals (no lines) gets zero net, VAT and total.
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
            // Only the plain table has the two note columns.
            if (!rapor) {
                set("VERENINNOTU", q.value(13));
                set("ALANNOTU", q.value(14));
            }
        });
}

ResultTable siparisler(Store &store, int carino)
{
    QSqlDatabase d = store.db();
    // Newest first, since rapor is false.
    return siparisListesi(d, siparisListesiTablosu(false), QStringLiteral("o.carino = ?"), {carino}, false);
}

ResultTable siparisAyrintisi(Store &store, int carino, int idno)
{
    // The account condition keeps an order of another account from showing: its idno alone gives
    // no lines.
    return siparisSatirlari(store, QStringLiteral("o.carino = ? AND o.idno = ?"), {carino, idno}, false);
}

TSiparisDipAyrinti siparisNotlari(Store &store, int carino, int idno)
{
    TSiparisDipAyrinti r;
    QSqlDatabase d = store.db();
    QSqlQuery q = run(d,
                      QStringLiteral(
                          "SELECT o.aciklama, o.durum, COALESCE(u.adi, ''), COALESCE(kf.adi, ''), o.bizimmesaj,"
                          " COALESCE(tt.adi, ''), COALESCE(kt.adi, ''), o.saticinotu, o.carino FROM siparisler o"
                          " LEFT JOIN kullanicilar u ON u.sirano = o.verenid"
                          " LEFT JOIN kargo_firmalari kf ON kf.sirano = o.kargofirma"
                          " LEFT JOIN teslim_turleri tt ON tt.id = o.teslimid"
                          " LEFT JOIN kargo_turleri kt ON kt.id = o.kargoid WHERE o.idno = ?"),
                      {idno});
    // Account 0 skips the account check; an unknown order or one of another account returns the
    // empty record.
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

ResultTable tumSiparisler(Store &store, int carino, int stokno)
{
    // stokno 0 lists every part of the account.
    if (stokno == 0)
        return siparisSatirlari(store, QStringLiteral("o.carino = ?"), {carino}, false);
    return siparisSatirlari(store, QStringLiteral("o.carino = ? AND l.stokno = ?"), {carino, stokno}, false);
}

ResultTable bakiyeler(Store &store, int carino)
{
    // Only open quantities of orders not in state 8 or 9, valued by what is open (sadeceAcik).
    return siparisSatirlari(store, QStringLiteral("o.carino = ? AND l.kalan > 0 AND o.durum NOT IN (8, 9)"),
                            {carino}, true);
}

int bakiyeSil(Store &store, const TSonucBilgisi &oturum, int stokno, int siparisSirano)
{
    const erisim::Kullanici u = erisim::kullanici(store, oturum);
    // erisim::kullanici throws on a refused session record; an account the user may not work for
    // gets 0 before any transaction.
    if (!erisim::cariErisimi(store, u, oturum.CARINO))
        return 0;
    return bakiyeyiDegistir(store, oturum.CARINO, stokno, siparisSirano, [&](QSqlDatabase &d, double) {
        // Only the open quantity is cleared; the ordered quantity stays, and the line drops out of
        // bakiyeler since kalan is no longer above 0.
        run(d, QStringLiteral("UPDATE siparis_satirlari SET kalan = 0 WHERE sirano = ?"), {siparisSirano});
    });
}

int bakiyeDegistir(Store &store, const TSonucBilgisi &oturum, int stokno, int siparisSirano, double bakiye)
{
    const erisim::Kullanici u = erisim::kullanici(store, oturum);
    // A new balance of nothing is a deletion (BakiyeDuzenle), which keeps the ordered quantity.
    if (!erisim::cariErisimi(store, u, oturum.CARINO) || !makul(bakiye, 0, 1e6) || bakiye <= 0)
        return 0;
    // e.g. 10 ordered, 4 delivered, new balance 3: kalan becomes 3 and miktar 4 + 3 = 7.
    return bakiyeyiDegistir(store, oturum.CARINO, stokno, siparisSirano, [&](QSqlDatabase &d, double teslim) {
        // The ordered quantity follows the balance: delivered plus still open.
        run(d, QStringLiteral("UPDATE siparis_satirlari SET kalan = ?, miktar = ? WHERE sirano = ?"),
            {bakiye, teslim + bakiye, siparisSirano});
    });
}

int bakiyeFiyatDegistir(Store &store, const TSonucBilgisi &oturum, int stokno, int siparisSirano, double fiyat,
                        double ind)
{
    const erisim::Kullanici u = erisim::kullanici(store, oturum);
    // Only type 2 users change prices; a line is never given away for nothing.
    if (u.musteriTipi != 2 || !erisim::cariErisimi(store, u, oturum.CARINO) || !makul(fiyat, 0.01, 1e9) ||
        !makul(ind, 0, 100))
        return 0;
    return bakiyeyiDegistir(store, oturum.CARINO, stokno, siparisSirano, [&](QSqlDatabase &d, double) {
        // The other three discounts are set to 0, so ind is left as the line's only discount.
        run(d, QStringLiteral("UPDATE siparis_satirlari SET fiyat = ?, isk1 = ?, isk2 = 0, isk3 = 0, isk4 = 0"
                              " WHERE sirano = ?"),
            {fiyat, ind, siparisSirano});
    });
}

} // namespace server::gecmis
