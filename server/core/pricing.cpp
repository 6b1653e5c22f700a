/*
 * Rounds money to two decimals through its decimal text, and builds part prices, invoice lines and
 * invoice totals on that rounding. Net prices, combined discounts, line amounts and each running
 * total pass through yuvarla2, so the same value always rounds the same way. paraYazi formats an
 * already rounded amount with dot thousands and a comma before the cents.
 */
#include "pricing.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace server {

double yuvarla2(double value)
{
    if (!std::isfinite(value))
        return value;
    // At this size the 15-digit text keeps fewer than two decimals, so the value is returned
    // unchanged.
    if (std::fabs(value) >= 1e13)
        return value;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    if (std::strchr(buf, 'e')) // below 1e-4: rounds to zero
        return 0.0;
    const char *p = buf;
    const bool negative = (*p == '-');
    if (negative)
        ++p;
    long long whole = 0;
    while (*p >= '0' && *p <= '9')
        whole = whole * 10 + (*p++ - '0');
    int frac[3] = {0, 0, 0};
    if (*p == '.') {
        ++p;
        for (int i = 0; i < 3 && *p >= '0' && *p <= '9'; ++i)
            frac[i] = *p++ - '0';
    }
    // Only the third decimal decides the rounding, and later digits are ignored: "2.675" gives
    // whole 2 and digits 6, 7, 5, so 267 cents, and the 5 raises it to 268, which is 2.68.
    long long cents = whole * 100 + frac[0] * 10 + frac[1];
    if (frac[2] >= 5)
        ++cents;
    const double r = double(cents) / 100.0;
    // The magnitude is rounded before the sign is applied, which makes halves go away from zero:
    // -0.125 becomes -0.13.
    return negative ? -r : r;
}

double netFiyat(double fiyat, const Iskontolar &isk)
{
    double net = fiyat;
    // Rates chain multiplicatively and rounding happens only once, at the end: 100 with 25 and 10
    // gives 100 × 0.75 × 0.9 = 67.5.
    for (double r : isk)
        net *= (1.0 - r / 100.0);
    return yuvarla2(net);
}

static QString oranYazi(double r)
{
    return QString::number(r, 'g', 6);
}

QString iskontoYazi(const Iskontolar &isk)
{
    QStringList parts;
    for (double r : isk)
        if (r != 0)
            parts << oranYazi(r);
    return parts.isEmpty() ? QStringLiteral("0") : parts.join(u'+');
}

double toplamIskonto(const Iskontolar &isk)
{
    double kalan = 1.0;
    for (double r : isk)
        kalan *= (1.0 - r / 100.0);
    return yuvarla2((1.0 - kalan) * 100.0);
}

StokFiyati fiyatHesapla(double liste, double kamp, bool campaignAllowed, const Iskontolar &isk, double kdv)
{
    StokFiyati f;
    f.liste = liste;
    // A campaign price replaces the discount chain, and its percent is measured against the list
    // price: list 200 and campaign 150 give 25 and the text "%25". A zero list price gives 0.
    if (campaignAllowed && kamp > 0) {
        f.kampanya = kamp;
        f.k = 1;
        f.fiyat = kamp;
        f.isk = {0, 0, 0, 0};
        f.net = yuvarla2(kamp);
        f.indirim = liste > 0 ? yuvarla2((1.0 - kamp / liste) * 100.0) : 0.0;
        f.yazi = QStringLiteral("%") + QString::number(std::lround(f.indirim));
    } else {
        f.fiyat = liste;
        f.isk = isk;
        f.net = netFiyat(liste, isk);
        f.indirim = toplamIskonto(isk);
        f.yazi = iskontoYazi(isk);
    }
    f.kdvDahil = yuvarla2(f.net * (1.0 + kdv / 100.0));
    return f;
}

} // namespace server

namespace server {

FaturaHesabi faturaSatiriHesapla(const FaturaSatiri &s)
{
    FaturaHesabi h;
    h.tutar = yuvarla2(s.miktar * s.fiyat);
    // Only the first two discount rates of a line take part.
    h.netBirim = netFiyat(s.fiyat, {s.isk1, s.isk2, 0, 0});
    h.net = yuvarla2(s.miktar * h.netBirim);
    // The discount is the difference of the two rounded amounts, so tutar minus indirim equals net
    // exactly.
    h.indirim = yuvarla2(h.tutar - h.net);
    // The cost addition is taxed with the net: net 100, masraf 10 and kdv 20 give 22.
    h.vergi = yuvarla2((h.net + s.masraf) * s.kdv / 100.0);
    return h;
}

FaturaToplami faturaToplami(const std::vector<FaturaSatiri> &satirlar)
{
    FaturaToplami t;
    for (const FaturaSatiri &s : satirlar) {
        const FaturaHesabi h = faturaSatiriHesapla(s);
        // Each sum is rounded at every step, so the totals are sums of rounded line values.
        t.toplam = yuvarla2(t.toplam + h.tutar);
        t.toplamIndirim = yuvarla2(t.toplamIndirim + h.indirim);
        t.masraf = yuvarla2(t.masraf + s.masraf);
        t.kdvTutar = yuvarla2(t.kdvTutar + h.vergi);
    }
    t.matrah = yuvarla2(t.toplam - t.toplamIndirim + t.masraf);
    t.kdvDahil = yuvarla2(t.matrah + t.kdvTutar);
    return t;
}

QString paraYazi(double value)
{
    const double v = yuvarla2(value);
    const bool negative = v < 0 && v != 0.0;
    const qint64 cents = qint64(std::llround(std::fabs(v) * 100.0));
    QString whole = QString::number(cents / 100);
    // Dots go in every three digits from the right: 1234567 becomes "1.234.567".
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, u'.');
    return (negative ? QStringLiteral("-") : QString()) + whole + u',' +
           QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

} // namespace server
