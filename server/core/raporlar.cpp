/*
 * Builds the reports: raporGetir resolves the calling user, picks a builder by report number and
 * turns the resulting PdfBelge into bytes, while alinanSiparisler and enCokSatilanlar return
 * tables instead. Every builder limits itself to accounts the user may see, through
 * erisim::cariErisimi for a single account or erisim::cariFiltresi inside the WHERE clause. Day
 * ranges are half-open: the day after the end date is the exclusive bound, so the end date counts
 * in full. Amounts are summed through yuvarla2 and printed with paraYazi.
 */
#include "raporlar.h"

#include "ekstre.h"
#include "gecmis.h"
#include "ortak.h"
#include "pricing.h"
#include "turkish.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace server::raporlar {

namespace {

using K = ColumnKind;

QString gunYazisi(QDate d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// The account's code, name and representative; false when there is no such account.
bool cariBasligi(Store &store, int carino, QStringList &cari)
{
    QSqlDatabase d = store.db();
    QSqlQuery c = run(d, QStringLiteral("SELECT c.carikod, c.cariadi, COALESCE(st.adi, '') FROM cariler c"
                                        " LEFT JOIN saticilar st ON st.saticino = c.saticino WHERE c.carino = ?"),
                      {carino});
    // No row means the account number is unknown.
    if (!c.next())
        return false;
    cari = {c.value(0).toString(), c.value(1).toString(), c.value(2).toString()};
    return true;
}

// The user's accounts (cariler as c) and the days from tarih1 to tarih2 on a date column.
QString donemKosulu(const erisim::Kullanici &u, const QString &tarihKolonu, QDate tarih1, QDate tarih2,
                    QVariantList &params)
{
    const QString cari = erisim::cariFiltresi(u, params, QStringLiteral("c"));
    // The two dates follow the account filter's own parameters, matching the order of the
    // placeholders in the returned text. An end date given as the 31st becomes "< the 1st of the
    // next month", so movements with any time on the 31st still count.
    params << tarih1.toString(Qt::ISODate) << tarih2.addDays(1).toString(Qt::ISODate);
    // Both %1 markers take the same column name.
    return cari + QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(tarihKolonu);
}

} // namespace

QByteArray raporGetir(Store &store, QDate bugun, int raporno, int idno, int carino, const QString &saticiadi,
                      QDate tarih1, QDate tarih2, qint64 &size)
{
    // Reset first, so a refused or unknown report leaves the size at 0.
    size = 0;
    // idno is the caller: an unknown or inactive user gets nothing.
    const std::optional<erisim::Kullanici> kim = erisim::kullaniciNo(store, idno);
    if (!kim)
        return {};
    const erisim::Kullanici &u = *kim;
    // Without dates the report covers a single day: the first date defaults to today and the
    // second to the first.
    if (!tarih1.isValid())
        tarih1 = bugun;
    if (!tarih2.isValid())
        tarih2 = tarih1;
    std::optional<PdfBelge> belge;
    // Report 6 with an account is that account's summary and without one the receivables ageing
    // list; 7 is the buy and sell table. Any other number builds nothing and yields an empty
    // array.
    if (raporno == 6 && carino > 0)
        belge = cariOzeti(store, u, carino, tarih1);
    else if (raporno == 6)
        belge = alacakVadeleri(store, u, saticiadi, tarih1);
    else if (raporno == 7)
        belge = alisSatis(store, u, carino, saticiadi, tarih1, tarih2);
    return belge ? akis(pdfYaz(*belge), size) : QByteArray();
}

std::optional<PdfBelge> cariOzeti(Store &store, const erisim::Kullanici &u, int carino, QDate gun)
{
    QStringList cari;
    // Access is checked before the header is read; failing either gives no document.
    if (!erisim::cariErisimi(store, u, carino) || !cariBasligi(store, carino, cari))
        return std::nullopt;
    PdfBelge b;
    b.baslik = QStringLiteral("Cari Özeti");
    b.ustBilgi << QStringLiteral("Cari: %1 - %2").arg(cari[0], cari[1]) << QStringLiteral("Satıcı: %1").arg(cari[2])
               << QStringLiteral("Tarih: %1").arg(gunYazisi(gun));
    QSqlDatabase d = store.db();
    {
        QSqlQuery k = run(d, QStringLiteral("SELECT yetkili, tel1, gsm, adres1, adres2, ilce, il, vergidairesi, vergino,"
                                            " isk1, isk2, isk3, isk4, vade FROM cariler WHERE carino = ?"),
                          {carino});
        k.next();
        const QString ilce = QStringList{k.value(5).toString(), k.value(6).toString()}.join(u'/');
        b.ustBilgi << QStringLiteral("Yetkili: %1    Telefon: %2    Gsm: %3")
                          .arg(k.value(0).toString(), k.value(1).toString(), k.value(2).toString())
                   << QStringLiteral("Adres: %1 %2 %3").arg(k.value(3).toString(), k.value(4).toString(), ilce)
                   << QStringLiteral("Vergi D./No: %1 / %2    İndirim: %%3    Vade: %4 gün")
                          .arg(k.value(7).toString(), k.value(8).toString(),
                               QString::number(toplamIskonto({k.value(9).toDouble(), k.value(10).toDouble(),
                                                              k.value(11).toDouble(), k.value(12).toDouble()})))
                          .arg(k.value(13).toInt());
    }
    QSqlQuery h = run(d, QStringLiteral("SELECT tarih, turadi, evrakno, borc, alacak FROM cari_hareketler"
                                        " WHERE carino = ? AND tarih < ? ORDER BY tarih, idno"),
                      {carino, gun.addDays(1).toString(Qt::ISODate)});
    PdfTablo hareket;
    hareket.baslik = QStringLiteral("Hareketler");
    hareket.sutunlar = {QStringLiteral("Tarih"), QStringLiteral("Tür"), QStringLiteral("Evrak No"),
                        QStringLiteral("Borç"), QStringLiteral("Alacak"), QStringLiteral("Bakiye")};
    hareket.agirliklar = {2, 3, 3, 2, 2, 2};
    hareket.sagaYasli = {false, false, false, true, true, true};
    double borc = 0, alacak = 0;
    while (h.next()) {
        // Totals are rounded at each step; the Bakiye column is debits minus credits so far.
        borc = yuvarla2(borc + h.value(3).toDouble());
        alacak = yuvarla2(alacak + h.value(4).toDouble());
        hareket.satirlar.push_back({gunYazisi(zaman(h.value(0)).date()), h.value(1).toString(), h.value(2).toString(),
                                    paraYazi(h.value(3).toDouble()), paraYazi(h.value(4).toDouble()),
                                    paraYazi(borc - alacak)});
    }
    hareket.toplam = {QStringLiteral("Toplam"), QString(), QString(), paraYazi(borc), paraYazi(alacak),
                      paraYazi(borc - alacak)};
    b.tablolar.push_back(hareket);
    const ResultTable acik = gecmis::bakiyeler(store, carino);
    PdfTablo bakiye;
    bakiye.baslik = QStringLiteral("Açık Sipariş Bakiyeleri");
    bakiye.sutunlar = {QStringLiteral("Sipariş No"), QStringLiteral("Barkod"), QStringLiteral("Açıklama"),
                       QStringLiteral("Miktar"), QStringLiteral("Kalan"), QStringLiteral("Net Tutar")};
    bakiye.agirliklar = {2, 3, 6, 2, 2, 3};
    bakiye.sagaYasli = {true, false, false, true, true, true};
    double acikTutar = 0;
    for (int r = 0; r < acik.rowCount(); ++r) {
        const double net = acik.value(r, QStringLiteral("NETTUTAR")).toDouble();
        // The open order balances are read by column name from the table gecmis::bakiyeler
        // returns.
        acikTutar = yuvarla2(acikTutar + net);
        bakiye.satirlar.push_back({acik.value(r, QStringLiteral("IDNO")).toString(),
                                   acik.value(r, QStringLiteral("BARKOD")).toString(),
                                   acik.value(r, QStringLiteral("STOKADI")).toString(),
                                   QString::number(acik.value(r, QStringLiteral("MIKTAR")).toDouble()),
                                   QString::number(acik.value(r, QStringLiteral("KALAN")).toDouble()),
                                   paraYazi(net)});
    }
    bakiye.toplam = {QStringLiteral("Toplam"), QString(), QString(), QString(), QString(), paraYazi(acikTutar)};
    b.tablolar.push_back(bakiye);
    // What is overdue on the day: the open debits whose due date has passed.
    double vadesiGecen = 0;
    // Only debits whose due date lies strictly before the report day count as overdue; their
    // remaining amounts are summed without rounding.
    for (const ekstre::AcikBorc &a : ekstre::acikBorclar(store, carino, gun))
        if (a.vade < gun)
            vadesiGecen += a.kalan;
    const double son = yuvarla2(borc - alacak);
    // This header line is appended after both tables are filled, since it needs their totals. (B)
    // marks a debit balance, (A) a credit balance, and nothing marks zero.
    b.ustBilgi << QStringLiteral("Bakiye: %1 %2    Vadesi geçen: %3    Açık sipariş (net): %4")
                      .arg(paraYazi(son),
                           son > 0 ? QStringLiteral("(B)") : son < 0 ? QStringLiteral("(A)") : QString(),
                           paraYazi(vadesiGecen), paraYazi(acikTutar));
    return b;
}

PdfBelge alacakVadeleri(Store &store, const erisim::Kullanici &u, const QString &saticiadi, QDate gun)
{
    QSqlDatabase d = store.db();
    QVariantList params;
    QString where = erisim::cariFiltresi(u, params, QStringLiteral("c"));
    QString temsilci = QStringLiteral("Tümü");
    // "." or a blank name means all representatives, shown as "Tümü".
    if (saticiadi.trimmed() != QLatin1String(".") && !saticiadi.trimmed().isEmpty()) {
        // The representative by his name, else by the name of a representative user.
        const QString ad = katla(saticiadi.trimmed());
        QVariant no;
        QSqlQuery s = run(d, QStringLiteral("SELECT saticino, adi FROM saticilar"));
        // Names are compared after katla on both sides, and every row is read, so the last match
        // wins. The users table is searched only when no representative matched.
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
        // An unknown name lists nobody, and the header says whom it was asked for.
        if (!no.isValid())
            temsilci = saticiadi.trimmed();
        where += QStringLiteral(" AND c.saticino = ?");
        params << (no.isValid() ? no.toInt() : -1);
    }
    PdfBelge b;
    b.baslik = QStringLiteral("Cari Toplu Alacak Vadeleri");
    b.yatay = true;
    b.ustBilgi << QStringLiteral("Satıcı: %1").arg(temsilci) << QStringLiteral("Tarih: %1").arg(gunYazisi(gun));
    PdfTablo t;
    t.sutunlar = {QStringLiteral("Cari Kod"), QStringLiteral("Cari Adı"), QStringLiteral("Satıcı"),
                  QStringLiteral("Vadesi Gelmemiş"), QStringLiteral("0-30 Gün"), QStringLiteral("31-60 Gün"),
                  QStringLiteral("61-90 Gün"), QStringLiteral("90+ Gün"), QStringLiteral("Toplam")};
    t.agirliklar = {3, 7, 3, 3, 3, 3, 3, 3, 3};
    t.sagaYasli = {false, false, false, true, true, true, true, true, true};
    // The accounts are read whole first: each one's movements are queried on the same connection,
    // which PostgreSQL does not allow while a result is still being read.
    struct Hesap {
        int carino;
        QString kod, ad, satici;
    };
    std::vector<Hesap> hesaplar;
    {
        QSqlQuery c = run(d, QStringLiteral("SELECT c.carino, c.carikod, c.cariadi, COALESCE(st.adi, '') FROM cariler c"
                                            " LEFT JOIN saticilar st ON st.saticino = c.saticino WHERE %1"
                                            " ORDER BY c.cariadi")
                                 .arg(where),
                          params);
        while (c.next())
            hesaplar.push_back({c.value(0).toInt(), c.value(1).toString(), c.value(2).toString(), c.value(3).toString()});
    }
    std::array<double, 6> genel{};
    for (const Hesap &h : hesaplar) {
        std::array<double, 6> dilim{}; // not yet due, 0-30, 31-60, 61-90, 90+ days, total
        for (const ekstre::AcikBorc &borc : ekstre::acikBorclar(store, h.carino, gun)) {
            // Days since the due date: a later due date gives zero or less, so the debt is not yet
            // due. A debt due 45 days before the day lands in slot 2, the 31-60 column.
            const qint64 gecen = borc.vade.daysTo(gun);
            const int i = gecen <= 0 ? 0 : gecen <= 30 ? 1 : gecen <= 60 ? 2 : gecen <= 90 ? 3 : 4;
            dilim[size_t(i)] += borc.kalan;
            dilim[5] += borc.kalan;
        }
        // Accounts whose total would print as 0,00 are skipped and add nothing to the grand
        // totals.
        if (dilim[5] <= 0.004)
            continue;
        QStringList row{h.kod, h.ad, h.satici};
        for (size_t i = 0; i < 6; ++i) {
            row << paraYazi(dilim[i]);
            genel[i] += dilim[i];
        }
        t.satirlar.push_back(row);
    }
    // Three label cells, then the six grand totals in the column order of dilim.
    t.toplam = {QStringLiteral("Toplam"), QString(), QString()};
    for (double v : genel)
        t.toplam << paraYazi(v);
    b.tablolar.push_back(t);
    return b;
}

std::optional<PdfBelge> alisSatis(Store &store, const erisim::Kullanici &u, int carino, const QString &saticiadi,
                                  QDate tarih1, QDate tarih2)
{
    QStringList cari;
    if (!erisim::cariErisimi(store, u, carino) || !cariBasligi(store, carino, cari))
        return std::nullopt;
    PdfBelge b;
    b.baslik = QStringLiteral("Cari Alış Satış Tablosu (Satıcılı)");
    b.ustBilgi << QStringLiteral("Cari: %1 - %2").arg(cari[0], cari[1])
               << QStringLiteral("Satıcı: %1").arg(saticiadi.isEmpty() ? cari[2] : saticiadi)
               << QStringLiteral("Dönem: %1 - %2").arg(gunYazisi(tarih1), gunYazisi(tarih2));
    QSqlDatabase d = store.db();
    QSqlQuery h = run(d, QStringLiteral("SELECT tarih, turadi, borc, alacak FROM cari_hareketler"
                                        " WHERE carino = ? AND tarih >= ? AND tarih < ? ORDER BY tarih"),
                      {carino, tarih1.toString(Qt::ISODate), tarih2.addDays(1).toString(Qt::ISODate)});
    std::map<QString, std::array<double, 4>> aylar; // sales, returns, collections, payments
    while (h.next()) {
        // Movements are grouped by "yyyy-MM"; this text sorts chronologically, so the map yields
        // the months in order.
        auto &a = aylar[zaman(h.value(0)).date().toString(QStringLiteral("yyyy-MM"))];
        const QString tur = h.value(1).toString();
        // A return invoice is tested first because its type also contains "Fatura". Returns and
        // collections take the credit column; sales and payments made take the debit column.
        if (tur.contains(QLatin1String("Fatura")) && tur.contains(QStringLiteral("İade")))
            a[1] += h.value(3).toDouble();
        else if (tur.contains(QLatin1String("Fatura")))
            a[0] += h.value(2).toDouble();
        else if (tur == QLatin1String("Tahsilat"))
            a[2] += h.value(3).toDouble();
        else if (tur == QLatin1String("Tediye"))
            a[3] += h.value(2).toDouble();
        // Other movements (an opening balance carried over) are neither sales nor payments.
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
    return b;
}

ResultTable alinanSiparisler(Store &store, const TSonucBilgisi &oturum, QDate tarih1, QDate tarih2)
{
    const erisim::Kullanici u = erisim::kullanici(store, oturum);
    // The empty table with its columns is built first, so invalid dates still return the expected
    // shape.
    ResultTable t = gecmis::siparisListesiTablosu(true);
    if (!tarih1.isValid() || !tarih2.isValid())
        return t;
    QVariantList params;
    // A cancelled order is no sale: it would swell the representative's total.
    const QString where = donemKosulu(u, QStringLiteral("o.tarih"), tarih1, tarih2, params) +
                          QStringLiteral(" AND o.durum <> %1").arg(int(Iptal));
    QSqlDatabase d = store.db();
    return gecmis::siparisListesi(d, std::move(t), where, params, true);
}

ResultTable enCokSatilanlar(Store &store, const TSonucBilgisi &oturum, QDate tarih1, QDate tarih2)
{
    const erisim::Kullanici u = erisim::kullanici(store, oturum);
    // The column order here fixes the indices 0 to 7 used by set below.
    ResultTable t = tablo({{"BARKOD", K::WideString, 50}, {"KOD", K::WideString, 50}, {"ADI", K::WideString, 100},
                           {"DEPARTMAN", K::WideString, 50}, {"MIKTAR", K::Double}, {"NETTUTAR", K::Double},
                           {"TLVERGI", K::Double}, {"TUTAR", K::Double}});
    if (!tarih1.isValid() || !tarih2.isValid())
        return t;
    QVariantList params;
    const QString where = donemKosulu(u, QStringLiteral("h.tarih"), tarih1, tarih2, params);
    QSqlDatabase d = store.db();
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
        // Lines are grouped by stock number; the text cells are overwritten with the same stock
        // fields on every line.
        Satir &s = stoklar[q.value(0).toInt()];
        s.metin = {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString()};
        // Each line goes through faturaSatiriHesapla, so its discounts and its VAT on net plus
        // masraf match the invoice.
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
    // Highest quantity first; a stable sort keeps equal quantities in stock-number order, as the
    // map yields them.
    std::stable_sort(sirali.begin(), sirali.end(), [](const Satir *a, const Satir *b) { return a->miktar > b->miktar; });
    for (const Satir *s : sirali) {
        const int r = t.appendRow();
        for (int i = 0; i < 4; ++i)
            t.set(r, i, s->metin[i]);
        t.set(r, 4, s->miktar);
        t.set(r, 5, s->net);
        t.set(r, 6, s->vergi);
        // The total is net plus VAT.
        t.set(r, 7, yuvarla2(s->net + s->vergi));
    }
    return t;
}

} // namespace server::raporlar
