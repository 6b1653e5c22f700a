#pragma once
// Money helpers: two-decimal rounding and the customer's price of a part.

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace server {

// Rounds to two decimals through the 15-significant-digit text of the value, halves away
// from zero: 0.125 -> 0.13, 1.005 -> 1.01, 2.675 -> 2.68, -0.125 -> -0.13.
double yuvarla2(double value);

// The four chained discount rates in percent.
using Iskontolar = std::array<double, 4>;

// Net unit price after the chained discounts, rounded to two decimals.
double netFiyat(double fiyat, const Iskontolar &isk);
// The chain as text: the non-zero rates joined by "+" ("25+10"), "0" when none.
QString iskontoYazi(const Iskontolar &isk);
// The combined discount in percent (25+10 -> 32.5).
double toplamIskonto(const Iskontolar &isk);

// One part's price for one customer.
struct StokFiyati {
    double liste = 0;     // the customer's list price
    double kampanya = 0;  // campaign price, 0 when the part is not on campaign for this customer
    int k = 0;            // campaign flag
    double fiyat = 0;     // unit price used for the cart: campaign price or list price
    Iskontolar isk{};     // discounts on fiyat (none on a campaign price)
    double net = 0;       // fiyat after discounts
    double kdvDahil = 0;  // net with VAT
    QString yazi;         // discount text shown to the customer
    double indirim = 0;   // combined discount in percent
};

// liste: the customer's list price; kamp: the part's campaign price (0 = none);
// campaignAllowed: false for customers who are not offered campaigns.
StokFiyati fiyatHesapla(double liste, double kamp, bool campaignAllowed, const Iskontolar &isk, double kdv);

} // namespace server

namespace server {

// One invoice line and the totals of an invoice: amounts before discounts, discounts, cost
// additions, tax base, VAT and grand total, each line rounded to two decimals.
struct FaturaSatiri {
    double miktar = 0;
    double fiyat = 0;
    double isk1 = 0;
    double isk2 = 0;
    double kdv = 0;
    double masraf = 0;
};
struct FaturaHesabi {
    double tutar = 0;    // miktar x fiyat
    double indirim = 0;  // discount amount
    double netBirim = 0; // unit price after discounts
    double net = 0;      // tutar - indirim
    double vergi = 0;    // VAT on net + masraf
};
FaturaHesabi faturaSatiriHesapla(const FaturaSatiri &s);

struct FaturaToplami {
    double toplam = 0;
    double toplamIndirim = 0;
    double masraf = 0;
    double matrah = 0;
    double kdvTutar = 0;
    double kdvDahil = 0;
};
FaturaToplami faturaToplami(const std::vector<FaturaSatiri> &satirlar);

// Money text with the Turkish separators: 1234.5 -> "1.234,50".
QString paraYazi(double value);

} // namespace server
