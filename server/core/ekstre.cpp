/*
 * Answers the account statement queries from the store: an account's movements with a running
 * balance, the lines and totals of one invoice, the lines of one collection, card payment numbers
 * and their PDF receipt, the balance text and the overdue warning. Each function opens the store's
 * database and runs its own query. Most of them fill a ResultTable built by tablo, either row by
 * row in a sorguTablosu callback or directly from the query. Invoice amounts are computed by
 * faturaSatiriHesapla and faturaToplami from the stored figures. acikBorclar settles all credits
 * against the debits in date order, and vadesiGecmis builds on its result.
 */
#include "ekstre.h"

#include "ortak.h"
#include "pdfbelge.h"
#include "pricing.h"

#include <algorithm>
#include <cmath>

namespace server::ekstre {

namespace {

using K = ColumnKind;

// The fixed column layout of an invoice line table. fatura addresses these columns by name, so
// both lists must use the same spelling.
ResultTable faturaTablosu()
{
    return tablo({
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
}

} // namespace

ResultTable hareketler(Store &store, int carino)
{
    QSqlDatabase d = store.db();
    // The running balance lives outside the callback and is captured by reference, so each row
    // adds to the total left by the rows before it. This relies on the rows arriving in the ORDER
    // BY order: date, then idno.
    double bakiye = 0;
    return sorguTablosu(d,
                        tablo({
                            {"CARINO", K::Int32},  {"TARIH", K::Date},      {"TURADI", K::WideString, 50},
                            {"EVRAK", K::WideString, 30}, {"BORC", K::Double}, {"ALACAK", K::Double},
                            {"KUR", K::WideString, 5}, {"BAKIYE", K::Double}, {"D", K::WideString, 1},
                            {"IDNO", K::Int32},    {"ACIKLAMA", K::WideString, 200},
                        }),
                        QStringLiteral("SELECT carino, tarih, turadi, evrakno, borc, alacak, kur, idno, aciklama"
                                       " FROM cari_hareketler WHERE carino = ? ORDER BY tarih, idno"),
                        {carino}, [&](ResultTable &t, int r, const QSqlQuery &q) {
                            const double borc = q.value(4).toDouble();
                            const double alacak = q.value(5).toDouble();
                            // The balance is rounded at every step so that floating errors do not
                            // pile up over many rows. Example: a row with 100 borc and then a row
                            // with 150 alacak give 100, then -50.
                            bakiye = yuvarla2(bakiye + borc - alacak);
                            t.set(r, 0, q.value(0));
                            t.set(r, 1, zaman(q.value(1)).date());
                            t.set(r, 2, q.value(2));
                            t.set(r, 3, q.value(3));
                            t.set(r, 4, borc);
                            t.set(r, 5, alacak);
                            t.set(r, 6, q.value(6));
                            t.set(r, 7, bakiye);
                            // D marks the side of the balance: B when the account owes (positive),
                            // A when it is in credit (negative), and a blank at exactly zero. In
                            // the example above this gives B, then A.
                            t.set(r, 8, bakiye > 0   ? QStringLiteral("B")
                                        : bakiye < 0 ? QStringLiteral("A")
                                                     : QStringLiteral(" "));
                            // The query's idno and aciklama are at positions 7 and 8, but they go
                            // into table columns 9 and 10, after the computed BAKIYE and D.
                            t.set(r, 9, q.value(7));
                            t.set(r, 10, q.value(8));
                        });
}

ResultTable fatura(Store &store, int carino, int idno)
{
    QSqlDatabase d = store.db();
    // The WHERE clause needs both idno and carino to match, so asking for a movement of another
    // account matches no lines. Lines follow the invoice's sirano order.
    return sorguTablosu(
        d, faturaTablosu(),
        QStringLiteral("SELECT f.miktar, f.fiyat, f.isk1, f.isk2, f.kdv, f.masraf, f.aciklama, h.tarih, h.turadi,"
                       " h.evrakno, h.vade, COALESCE(st.adi, ''), c.carikod, h.carino, s.oemno, s.adi, s.finishkod,"
                       " s.marka, s.model, s.anagrup, s.birim, s.ozelkod, s.kod, s.ureticikodu, s.dpkod,"
                       " s.digeradi, s.pkod, h.idno, so.idno, so.tarih FROM fatura_satirlari f"
                       " JOIN cari_hareketler h ON h.idno = f.idno JOIN cariler c ON c.carino = h.carino"
                       " JOIN stoklar s ON s.stokno = f.stokno LEFT JOIN saticilar st ON st.saticino = h.saticino"
                       " LEFT JOIN siparisler so ON so.idno = h.siparisidno"
                       " WHERE h.idno = ? AND h.carino = ? ORDER BY f.sirano"),
        {idno, carino}, [](ResultTable &t, int r, const QSqlQuery &q) {
            // Sets a column by its name in faturaTablosu, so the order of the set calls below does
            // not matter.
            auto set = [&](const char *name, const QVariant &v) { t.set(r, QString::fromLatin1(name), v); };
            // The six figures, in query order: quantity, price, two discounts, tax rate and
            // expense. The tax rate is a double but the KDV column is Int32; lround rounds half
            // away from zero, so 17.5 becomes 18.
            FaturaSatiri fs{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
                            q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble()};
            // The line total, total discount, net unit price, net amount and tax are derived from
            // the six figures, not read from the database.
            const FaturaHesabi h = faturaSatiriHesapla(fs);
            // The movement's timestamp feeds three columns: the movement date, the dispatch date
            // (the same value) and the HH:mm time. The document number is likewise repeated as the
            // dispatch number and BELGENO.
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
            // The order comes from a LEFT JOIN, so a movement without one leaves so.idno NULL.
            // Both order columns are then left unset rather than filled.
            if (!q.value(28).isNull()) {
                set("SIPARISEVRAKNO", q.value(28).toString());
                set("SIPARISTARIHI", zaman(q.value(29)).date());
            }
            // A movement type name containing İade is reported as a sales return dispatch; any
            // other name as a plain sales dispatch.
            const bool iade = q.value(8).toString().contains(QStringLiteral("İade"));
            set("IRSALIYETIP2", iade ? QStringLiteral("Satıştan İade İrsaliyesi") : QStringLiteral("Satış İrsaliyesi"));
            // Discounts beyond the second, the expense parts and every foreign currency amount are
            // reported as 0, with the exchange rate at 1.0 and the currency as TL.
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
        });
}

ResultTable faturaAlti(Store &store, int idno)
{
    // The table is built first, so an unknown movement returns it with its six columns and no row.
    ResultTable t = tablo({{"TOPLAM", K::Double}, {"TOPLAMINDIRIM", K::Double}, {"MASRAF", K::Double},
                           {"MATRAH", K::Double}, {"KDVTUTAR", K::Double}, {"KDVDAHIL", K::Double}});
    QSqlDatabase d = store.db();
    // The check is on the movement, not on its lines. A known movement with no lines still gets
    // one row, holding whatever faturaToplami gives for an empty list.
    if (!scalar(d, QStringLiteral("SELECT idno FROM cari_hareketler WHERE idno = ?"), {idno}).isValid())
        return t;
    QSqlQuery q = run(d, QStringLiteral("SELECT miktar, fiyat, isk1, isk2, kdv, masraf FROM fatura_satirlari"
                                        " WHERE idno = ? ORDER BY sirano"),
                      {idno});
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

ResultTable tahsilat(Store &store, int idno)
{
    QSqlDatabase d = store.db();
    // No row callback is given. The twelve selected columns are in the same order as the twelve
    // table columns.
    return sorguTablosu(d,
                        tablo({
                            {"Tarih", K::Date}, {"Türü", K::WideString, 50}, {"Cins", K::WideString, 50},
                            {"Vade", K::Date}, {"Tutar", K::Double}, {"Açıklama", K::WideString, 200},
                            {"EvrakNo", K::WideString, 30}, {"Ref", K::WideString, 50}, {"Saat", K::WideString, 8},
                            {"Kur", K::WideString, 5}, {"KurTL", K::Double}, {"Döviz Tutar", K::Double},
                        }),
                        QStringLiteral("SELECT tarih, turu, cins, vade, tutar, aciklama, evrakno, ref, saat, kur,"
                                       " kurtl, doviztutar FROM tahsilat_satirlari WHERE idno = ? ORDER BY sirano"),
                        {idno});
}

int sanalposSirano(Store &store, int idno)
{
    QSqlDatabase d = store.db();
    // MIN picks the lowest card payment number of the collection. With no card payment there is no
    // number and the result is 0.
    return scalar(d, QStringLiteral("SELECT MIN(sirano) FROM sanalpos WHERE idno = ?"), {idno}, 0).toInt();
}

QByteArray sanalposMakbuzu(Store &store, int sirano, qint64 &boy)
{
    // boy is cleared first, so an unknown receipt leaves it at 0 beside the empty array.
    boy = 0;
    QSqlDatabase d = store.db();
    // The subquery takes the smallest ref among the collection's lines as the transaction
    // reference. Because of the two inner joins, a card payment whose movement or account is
    // missing counts as unknown.
    QSqlQuery q = run(d,
                      QStringLiteral("SELECT p.sirano, p.tarih, p.kartsahibi, p.kartno, p.banka, p.taksit, p.tutar,"
                                     " p.onaykodu, h.evrakno, c.carikod, c.cariadi,"
                                     " (SELECT MIN(t.ref) FROM tahsilat_satirlari t WHERE t.idno = p.idno)"
                                     " FROM sanalpos p"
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
    // The reference line is added only when a reference exists.
    if (!q.value(11).toString().isEmpty())
        b.ustBilgi << QStringLiteral("İşlem Referansı: %1").arg(q.value(11).toString());
    PdfTablo t;
    t.sutunlar = {QStringLiteral("Kart Sahibi"), QStringLiteral("Kart No"), QStringLiteral("Banka"),
                  QStringLiteral("Taksit"), QStringLiteral("Onay Kodu"), QStringLiteral("Tutar (TL)")};
    // Relative widths for the six columns. Only Taksit and Tutar, the numeric columns, are right
    // aligned.
    t.agirliklar = {4, 4, 3, 1, 2, 3};
    t.sagaYasli = {false, false, false, true, false, true};
    t.satirlar.push_back({q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                          QString::number(q.value(5).toInt()), q.value(7).toString(), paraYazi(q.value(6).toDouble())});
    b.tablolar.push_back(t);
    b.altBilgi << QStringLiteral("Ödeme tutarı cari hesabınıza alacak olarak işlenmiştir.")
               << QStringLiteral("Bu belge sanal pos ile yapılan kartlı ödemenin bilgisi içindir.");
    // The rendered PDF bytes pass through akis together with boy.
    return akis(pdfYaz(b), boy);
}

QString bakiyeYazisi(Store &store, int carino)
{
    QSqlDatabase d = store.db();
    // An unknown account gives an empty string. A known account without movements gives zero as
    // money text, through COALESCE.
    if (!scalar(d, QStringLiteral("SELECT carino FROM cariler WHERE carino = ?"), {carino}).isValid())
        return {};
    // Debits minus credits over all of the account's movements, so a positive result means the
    // account owes.
    const double tutar =
        scalar(d, QStringLiteral("SELECT COALESCE(SUM(borc - alacak), 0) FROM cari_hareketler WHERE carino = ?"),
               {carino}, 0.0)
            .toDouble();
    return paraYazi(tutar);
}

QString vadesiGecmis(Store &store, QDate bugun, int carino)
{
    double gecmis = 0;
    qint64 enEski = 0;
    // Called without a day, so every movement counts and the credits settle the debts in full
    // before any due date is checked.
    for (const AcikBorc &b : acikBorclar(store, carino)) {
        // Only debts due strictly before bugun are overdue; enEski is the age in days of the
        // oldest of them. Example: 200 left, due 10 days ago, and 50 left, due 3 days ago, give
        // 250 and 10.
        if (b.vade < bugun) {
            gecmis += b.kalan;
            enEski = std::max(enEski, b.vade.daysTo(bugun));
        }
    }
    // A total of half a cent or less counts as nothing, so rounding residue gives no warning.
    if (gecmis <= 0.004)
        return {};
    return QStringLiteral("Vadesi %1 gün geçmiş %2 TL bakiyeniz bulunmaktadır.").arg(enEski).arg(paraYazi(gecmis));
}

std::vector<AcikBorc> acikBorclar(Store &store, int carino, QDate gun)
{
    QString sql = QStringLiteral("SELECT tarih, borc, alacak, vade FROM cari_hareketler WHERE carino = ?");
    QVariantList params{carino};
    // The bound is the day after gun with a strict less-than, so every movement on gun itself
    // counts, whatever its time.
    if (gun.isValid()) {
        sql += QStringLiteral(" AND tarih < ?");
        params << gun.addDays(1).toString(Qt::ISODate);
    }
    sql += QStringLiteral(" ORDER BY tarih, idno");
    QSqlDatabase d = store.db();
    QSqlQuery h = run(d, sql, params);
    std::vector<AcikBorc> borclar;
    double alacak = 0;
    // Each positive debit becomes a debt due on its date plus vade days. The credits of every row,
    // earlier or later than any debit, go into one pool.
    while (h.next()) {
        if (h.value(1).toDouble() > 0)
            borclar.push_back({zaman(h.value(0)).date().addDays(h.value(3).toInt()), h.value(1).toDouble()});
        alacak += h.value(2).toDouble();
    }
    std::vector<AcikBorc> acik;
    // The pool settles the debts oldest first, in query order. Example: debts of 100 and 50 with
    // 120 of credit leave the first at 0 and the second at 30, so only the second is open.
    for (AcikBorc &b : borclar) {
        const double dus = std::min(alacak, b.kalan);
        b.kalan -= dus;
        alacak -= dus;
        // A remainder of half a cent or less is treated as settled.
        if (b.kalan > 0.004)
            acik.push_back(b);
    }
    return acik;
}

} // namespace server::ekstre
