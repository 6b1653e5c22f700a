/*
 * Checks a soak run's orders against what its clients expected and counts each kind of damage into
 * a DenetimSonucu. denetle reads the orders and order lines of the accounts whose carikod starts
 * with the run's prefix, then matches them by note to the expected orders. It then checks for
 * orphans across the whole order-line table, for cart lines ordered more than once or still in the
 * cart, and for the expected marks. Line lists are sorted before comparing, so the order in which
 * rows are read doesn't matter.
 */
#include "denetim.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace soak {

namespace {

using Satir = std::tuple<int, int, double>; // cart line, part, quantity

// Tuples sort by cart line, then part, then quantity.
std::vector<Satir> sirali(std::vector<Satir> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Both lists must be sorted the same way; quantities within 1e-6 of each other count as equal.
bool ayni(const std::vector<Satir> &a, const std::vector<Satir> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::get<0>(a[i]) != std::get<0>(b[i]) || std::get<1>(a[i]) != std::get<1>(b[i]) ||
            std::fabs(std::get<2>(a[i]) - std::get<2>(b[i])) > 1e-6)
            return false;
    return true;
}

} // namespace

void DenetimSonucu::not_(const QString &s)
{
    // Messages stop at 20, while the counters keep counting.
    if (ayrintilar.size() < 20)
        ayrintilar << s;
}

DenetimSonucu denetle(server::Store &store, const Beklenenler &b)
{
    using server::run;
    DenetimSonucu r;
    QSqlDatabase d = store.db();
    const QString hesaplar = QStringLiteral("(SELECT carino FROM cariler WHERE carikod LIKE ?)");
    // The prefix plus % makes a LIKE pattern, so every account whose code starts with the prefix
    // belongs to the run.
    const QString desen = b.carikodOnEki + u'%';

    // The run's orders by note, and their lines.
    std::map<QString, std::vector<int>> notlar;
    std::map<int, std::vector<Satir>> satirlar;
    // One query at a time: PostgreSQL's driver drops the rest of a query's rows when the
    // connection runs another one before they were read.
    {
        QSqlQuery q = run(d, QStringLiteral("SELECT idno, aciklama FROM siparisler WHERE carino IN ") + hesaplar, {desen});
        while (q.next()) {
            notlar[q.value(1).toString()].push_back(q.value(0).toInt());
            // Touching the map creates an empty entry, so an order with no lines still shows up
            // for the orphan check.
            satirlar[q.value(0).toInt()];
        }
    }
    {
        QSqlQuery q = run(d,
                          QStringLiteral("SELECT l.idno, l.sepetsirano, l.stokno, l.miktar FROM siparis_satirlari l"
                                         " JOIN siparisler o ON o.idno = l.idno WHERE o.carino IN ") + hesaplar,
                          {desen});
        while (q.next())
            satirlar[q.value(0).toInt()].emplace_back(q.value(1).toInt(), q.value(2).toInt(), q.value(3).toDouble());
    }

    std::set<QString> bilinen;
    for (const BeklenenSiparis &s : b.siparisler) {
        bilinen.insert(s.notu);
        std::vector<Satir> beklenen;
        for (const BeklenenSatir &l : s.satirlar)
            beklenen.emplace_back(l.sepetSirano, l.stokno, l.miktar);
        beklenen = sirali(beklenen);
        const auto it = notlar.find(s.notu);
        const std::vector<int> bulunan = it == notlar.end() ? std::vector<int>{} : it->second;
        // Counted before any check, so each expected order adds to exactly one of onaylanan and
        // belirsiz.
        if (s.onaylandi)
            ++r.onaylanan;
        else
            ++r.belirsiz;
        // A note found more than once is counted as a double, and its lines aren't compared.
        if (bulunan.size() > 1) {
            ++r.cift;
            r.not_(QStringLiteral("order \"%1\" found %2 times").arg(s.notu).arg(bulunan.size()));
            continue;
        }
        if (bulunan.empty()) {
            // A missing unanswered order is not a fault; only an acknowledged one counts as lost.
            if (s.onaylandi) {
                ++r.kayip;
                r.not_(QStringLiteral("acknowledged order \"%1\" not found").arg(s.notu));
            }
            continue;
        }
        if (!s.onaylandi)
            ++r.belirsizBulunan;
        // Only the first order with the note is compared; satirlar already holds an entry for it
        // from the first query.
        if (ayni(sirali(satirlar[bulunan.front()]), beklenen)) {
            if (s.onaylandi)
                ++r.butun;
        } else {
            ++r.bozuk;
            r.not_(QStringLiteral("order \"%1\" (%2) has %3 lines, %4 expected, or other ones")
                       .arg(s.notu)
                       .arg(bulunan.front())
                       .arg(satirlar[bulunan.front()].size())
                       .arg(beklenen.size()));
        }
    }
    for (const auto &[notu, idler] : notlar)
        if (!bilinen.count(notu)) {
            // Every order under an unexpected note counts; for example, two such orders add 2.
            r.cift += int(idler.size());
            r.not_(QStringLiteral("order \"%1\" was placed by nobody").arg(notu));
        }

    // Orders without lines (the run's), lines without an order (anyone's).
    for (const auto &[idno, l] : satirlar)
        if (l.empty()) {
            ++r.yetim;
            r.not_(QStringLiteral("order %1 has no lines").arg(idno));
        }
    {
        // This count covers the whole table, not only the run's accounts.
        const int n = server::scalar(d, QStringLiteral("SELECT COUNT(*) FROM siparis_satirlari l"
                                                       " LEFT JOIN siparisler o ON o.idno = l.idno WHERE o.idno IS NULL"))
                          .toInt();
        if (n > 0) {
            r.yetim += n;
            r.not_(QStringLiteral("%1 order lines without their order").arg(n));
        }
    }

    // A cart line becomes one order line and leaves the cart.
    std::map<int, int> siparisteki; // cart line -> order lines made of it
    for (const auto &[idno, l] : satirlar)
        for (const Satir &s : l)
            ++siparisteki[std::get<0>(s)];
    // A cart line used in n order lines adds n-1; for example, 3 lines add 2.
    for (const auto &[sepetSirano, n] : siparisteki)
        if (n > 1) {
            r.cift += n - 1;
            r.not_(QStringLiteral("cart line %1 was ordered %2 times").arg(sepetSirano).arg(n));
        }
    std::map<int, int> sepettekiler; // cart line -> mark
    {
        QSqlQuery q = run(d, QStringLiteral("SELECT sirano, sec FROM sepet WHERE carino IN ") + hesaplar, {desen});
        while (q.next())
            sepettekiler[q.value(0).toInt()] = q.value(1).toInt();
    }
    for (const auto &[sirano, sec] : sepettekiler)
        if (siparisteki.count(sirano)) {
            ++r.cift;
            r.not_(QStringLiteral("cart line %1 was ordered and is still in the cart").arg(sirano));
        }

    // Marks: as last set, and a line the client still counts is in the cart or in an order.
    for (const auto &[sirano, sec] : b.isaretler) {
        const auto it = sepettekiler.find(sirano);
        // A line gone from the cart is fine only when an order holds it.
        if (it == sepettekiler.end()) {
            if (!siparisteki.count(sirano)) {
                ++r.isaretHatasi;
                r.not_(QStringLiteral("cart line %1 vanished without an order").arg(sirano));
            }
        } else if (it->second != sec) {
            ++r.isaretHatasi;
            r.not_(QStringLiteral("cart line %1 is marked %2, was set to %3").arg(sirano).arg(it->second).arg(sec));
        }
    }
    return r;
}

} // namespace soak
