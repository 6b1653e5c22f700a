/*
 * Keeps each account's cart in the sepet table and turns its marked lines into an order. Most
 * changing calls first resolve the session's user, check access to the account, and then work
 * inside one store transaction. The listing goes through satirTablosu and satirYaz, so cart rows
 * have the same columns as order lines. ekle and guncelle add and change lines, secimGuncelle
 * marks them, and siparisKaydet moves the marked ones into siparisler and siparis_satirlari,
 * deleting them from the cart in the same transaction.
 */
#include "sepet.h"

#include "erisim.h"
#include "katalog.h"
#include "ortak.h"
#include "satirtablosu.h"

#include <algorithm>
#include <vector>

namespace server::sepet {

namespace {

using K = ColumnKind;

// Representatives may give their own price and discounts, when they are sane.
bool kendiFiyati(const erisim::Kullanici &u, double fiyat, const Iskontolar &isk)
{
    // The price and each of the four discounts must pass makul, with bounds 0 and 1e9 for the
    // price and 0 and 100 for a discount. A single bad value makes the callers fall back to
    // catalogue prices or to a quantity-only update.
    return u.temsilci() && makul(fiyat, 0, 1e9) &&
           std::all_of(isk.begin(), isk.end(), [](double v) { return makul(v, 0, 100); });
}

} // namespace

ResultTable satirlar(Store &store, int carino)
{
    QSqlDatabase d = store.db();
    // The inner joins drop lines whose account or stock row is missing. The user join is a left
    // join, so a line whose giver has no user row still shows, with an empty name.
    return sorguTablosu(
        d, satirTablosu(false),
        QStringLiteral("SELECT p.sirano, p.sec, p.tarih, p.carino, p.stokno, p.barkod, p.stokadi, p.miktar, p.kdv,"
                       " p.fiyat, p.isk1, p.isk2, p.isk3, p.isk4, p.verenid, COALESCE(u.adi, ''), c.carikod,"
                       " c.cariadi, %1"
                       " FROM sepet p JOIN cariler c ON c.carino = p.carino JOIN stoklar s ON s.stokno = p.stokno"
                       " LEFT JOIN kullanicilar u ON u.sirano = p.verenid WHERE p.carino = ? ORDER BY p.sirano")
            .arg(QLatin1String(kSatirStokAlanlari)),
        {carino}, [](ResultTable &t, int r, const QSqlQuery &q) {
            // Query columns 0 to 17 are the line's own fields, so the stock block starts at 18,
            // the value passed to satirYaz.
            Satir s;
            s.tarih = zaman(q.value(2));
            s.sirano = q.value(0);
            // A cart line belongs to no order, so the cart's own sirano fills IDNO.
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
            // These two steps must follow satirYaz. Column 0 is SEC in the cart layout, and
            // SIPARISNO, which satirYaz set from idno, is overwritten with 0.
            t.set(r, 0, q.value(1));
            t.set(r, QStringLiteral("SIPARISNO"), 0);
        });
}

int ekle(Store &store, const TSonucBilgisi &oturum, int carino, int stokno, double miktar, double fiyat,
         const Iskontolar &isk, int k)
{
    const erisim::Kullanici u = erisim::kullanici(store, oturum);
    // A quantity outside the bounds 1e-9 and 1e6 given to makul, or an account the user may not
    // reach, returns 0 before the database is touched.
    if (!erisim::cariErisimi(store, u, carino) || !makul(miktar, 1e-9, 1e6))
        return 0;
    int sonuc = 0;
    store.transaction([&](QSqlDatabase &d) {
        QSqlQuery s = run(d, QStringLiteral("SELECT kod, adi, kdv FROM stoklar WHERE stokno = ?"), {stokno});
        // An unknown stokno leaves sonuc at 0, and nothing is written.
        if (!s.next())
            return;
        const QString kod = s.value(0).toString();
        const QString adi = s.value(1).toString();
        const double stokKdv = s.value(2).toDouble();
        // Customers get the catalogue's price; representatives may set their own.
        double birim = fiyat;
        Iskontolar indirim = isk;
        // The caller's k only counts as on or off. When catalogue prices are used, the catalogue's
        // K replaces it.
        int kamp = k > 0 ? 1 : 0;
        const ResultTable fiyatlar =
            katalog::stokListesi(store, QStringLiteral("s.stokno = ?"), {stokno}, carino, u.musteriTipi != 4, 1);
        // Anyone who fails kendiFiyati gets FIYAT and IND1 to IND4 from the catalogue row for this
        // account. With no catalogue row, the part is not added and the call returns 0.
        if (!kendiFiyati(u, fiyat, isk)) {
            if (fiyatlar.rowCount() == 0)
                return;
            birim = fiyatlar.value(0, QStringLiteral("FIYAT")).toDouble();
            for (int i = 0; i < 4; ++i)
                indirim[size_t(i)] = fiyatlar.value(0, QStringLiteral("IND%1").arg(i + 1)).toDouble();
            kamp = fiyatlar.value(0, QStringLiteral("K")).toInt();
        }
        // The same part again adds to its line.
        const QVariant mevcut = scalar(d, QStringLiteral("SELECT sirano FROM sepet WHERE carino = ? AND stokno = ?"
                                                         " ORDER BY sirano LIMIT 1"),
                                       {carino, stokno});
        // A part already in the cart only gains quantity: 2 plus 3 becomes 5. Its stored price,
        // discounts and k stay as they were, whatever this call worked out.
        if (mevcut.isValid()) {
            run(d, QStringLiteral("UPDATE sepet SET miktar = miktar + ? WHERE sirano = ?"), {miktar, mevcut});
        } else {
            // A new line starts marked (sec 1), records the session user as giver, and takes its
            // code, name and VAT rate from the stock row.
            run(d,
                QStringLiteral("INSERT INTO sepet (carino, stokno, barkod, stokadi, miktar, kdv, fiyat, isk1, isk2,"
                               " isk3, isk4, k, verenid, sec, tarih) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
                {carino, stokno, kod, adi, miktar, stokKdv, birim, indirim[0], indirim[1], indirim[2], indirim[3],
                 kamp, u.sirano, simdi()});
        }
        sonuc = 1;
    });
    return sonuc;
}

int guncelle(Store &store, const TSonucBilgisi &oturum, int carino, int sepetSirano, double miktar, double fiyat,
             const Iskontolar &isk)
{
    const erisim::Kullanici u = erisim::kullanici(store, oturum);
    if (!erisim::cariErisimi(store, u, carino) || !makul(miktar, 1e-9, 1e6))
        return 0;
    int sonuc = 0;
    store.transaction([&](QSqlDatabase &d) {
        if (kendiFiyati(u, fiyat, isk)) {
            // The carino condition means a line number from another account matches no row. With 0
            // rows affected, the call returns 0.
            sonuc = run(d,
                        QStringLiteral("UPDATE sepet SET miktar = ?, fiyat = ?, isk1 = ?, isk2 = ?, isk3 = ?, isk4 = ?"
                                       " WHERE sirano = ? AND carino = ?"),
                        {miktar, fiyat, isk[0], isk[1], isk[2], isk[3], sepetSirano, carino})
                        .numRowsAffected();
        } else {
            // When kendiFiyati fails, only the quantity changes, and the given price and discounts
            // are ignored.
            sonuc = run(d, QStringLiteral("UPDATE sepet SET miktar = ? WHERE sirano = ? AND carino = ?"),
                        {miktar, sepetSirano, carino})
                        .numRowsAffected();
        }
    });
    return sonuc > 0 ? 1 : 0;
}

int satirSil(Store &store, const TSonucBilgisi &oturum, int satirno)
{
    const erisim::Kullanici u = erisim::kullanici(store, oturum);
    // Both the access check and the delete use the session's account, not one named by the caller.
    if (!erisim::cariErisimi(store, u, oturum.CARINO))
        return 0;
    int n = 0;
    store.transaction([&](QSqlDatabase &d) {
        n = run(d, QStringLiteral("DELETE FROM sepet WHERE sirano = ? AND carino = ?"), {satirno, oturum.CARINO})
                .numRowsAffected();
    });
    return n > 0 ? 1 : 0;
}

int hepsiniSil(Store &store, const TSonucBilgisi &oturum)
{
    const erisim::Kullanici u = erisim::kullanici(store, oturum);
    if (!erisim::cariErisimi(store, u, oturum.CARINO))
        return 0;
    int n = 0;
    store.transaction([&](QSqlDatabase &d) {
        n = run(d, QStringLiteral("DELETE FROM sepet WHERE carino = ?"), {oturum.CARINO}).numRowsAffected();
    });
    // Returns how many lines were removed, so an empty cart and a refused access both give 0.
    return n;
}

void secimGuncelle(Store &store, int sirano, int secim)
{
    store.transaction([&](QSqlDatabase &d) {
        // Any nonzero secim is stored as 1. siparisKaydet only takes lines with sec = 1.
        run(d, QStringLiteral("UPDATE sepet SET sec = ? WHERE sirano = ?"), {secim != 0 ? 1 : 0, sirano});
    });
}

ResultTable turListesi(Store &store, const QString &tabloAdi)
{
    QSqlDatabase d = store.db();
    // The named table must have id, adi and sira columns. Rows come ordered by sira, then id.
    return sorguTablosu(d, tablo({{"ID", K::Int32}, {"ADI", K::AnsiString, 50}}),
                        QStringLiteral("SELECT id, adi FROM %1 ORDER BY sira, id").arg(tabloAdi));
}

ResultTable kargoFirmalari(Store &store, int kargoTuru)
{
    QSqlDatabase d = store.db();
    // Lists only the companies of the given cargo type, by name, with sirano breaking ties.
    return sorguTablosu(d, tablo({{"SIRANO", K::Int32}, {"ADI", K::WideString, 50}, {"UYARI", K::WideString, 250}}),
                        QStringLiteral("SELECT sirano, adi, uyari FROM kargo_firmalari WHERE kargoturu = ?"
                                       " ORDER BY adi, sirano"),
                        {kargoTuru});
}

bool siparisKaydet(Store &store, const TSonucBilgisi &oturum, int carino, int teslim, int kargo,
                   const QString &aciklama, int kargoFirmasi)
{
    const erisim::Kullanici u = erisim::kullanici(store, oturum);
    if (!erisim::cariErisimi(store, u, carino))
        return false;
    // A line that another call took meanwhile: the whole order is rolled back.
    struct SatirAlinmis {};
    bool kaydedildi = false;
    try {
        store.transaction([&](QSqlDatabase &d) {
            // An unknown delivery type, or a company not of the chosen cargo type, returns with
            // nothing written and kaydedildi still false.
            if (!scalar(d, QStringLiteral("SELECT id FROM teslim_turleri WHERE id = ?"), {teslim}).isValid() ||
                !scalar(d, QStringLiteral("SELECT sirano FROM kargo_firmalari WHERE sirano = ? AND kargoturu = ?"),
                        {kargoFirmasi, kargo})
                     .isValid())
                return;
            // The marked lines stay locked until the commit, so an overlapping call for the same cart
            // waits and then finds them gone (SQLite holds the write lock from the transaction's start).
            QSqlQuery q = run(d,
                              QStringLiteral("SELECT sirano, stokno, barkod, stokadi, miktar, kdv, fiyat, isk1, isk2,"
                                             " isk3, isk4, k FROM sepet WHERE carino = ? AND sec = 1 ORDER BY sirano") +
                                  (store.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString()),
                              {carino});
            // All marked lines are read into memory before any insert or delete runs on the same
            // connection.
            std::vector<QVariantList> satirlar;
            while (q.next()) {
                QVariantList row;
                for (int i = 0; i < 12; ++i)
                    row << q.value(i);
                satirlar.push_back(row);
            }
            // With no marked lines, no order is created and the call returns false.
            if (satirlar.empty())
                return;
            // The giver is the session's user, whatever id the caller names.
            const int veren = u.sirano;
            // The new order starts in state Alindi, and its returned idno ties each line to it.
            const int idno = insertReturningId(
                d,
                QStringLiteral("INSERT INTO siparisler (carino, tarih, teslimid, kargoid, kargofirma, aciklama,"
                               " verenid, durum) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING idno"),
                {carino, simdi(), teslim, kargo, kargoFirmasi, aciklama, veren, int(Alindi)});
            for (const QVariantList &s : satirlar) {
                // The quantity also fills kalan and the price also fills ilkfiyat, with
                // teslimedilen 0. The cart line's sirano is kept as sepetsirano.
                run(d,
                    QStringLiteral("INSERT INTO siparis_satirlari (idno, sepetsirano, stokno, barkod, stokadi, miktar,"
                                   " teslimedilen, kalan, kdv, fiyat, ilkfiyat, isk1, isk2, isk3, isk4, k, verenid)"
                                   " VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {idno, s[0], s[1], s[2], s[3], s[4], s[4], s[5], s[6], s[6], s[7], s[8], s[9], s[10], s[11],
                     veren});
                // The delete still requires sec = 1. A line that is gone or unmarked deletes no
                // row, and the throw leaves the lambda before kaydedildi is set.
                if (run(d, QStringLiteral("DELETE FROM sepet WHERE sirano = ? AND carino = ? AND sec = 1"),
                        {s[0], carino})
                        .numRowsAffected() != 1)
                    throw SatirAlinmis{};
            }
            kaydedildi = true;
        });
    } catch (const SatirAlinmis &) {
        // A taken line returns false, the same as a refused access or an empty selection.
        return false;
    }
    return kaydedildi;
}

} // namespace server::sepet
