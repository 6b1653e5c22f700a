/*
 * Computes the statement figures from a plain vector of Hareket, read once from the dataset by
 * HareketleriOku; the other functions take that vector and a date and keep no state. AcikKalemler
 * settles debits first-in, and Yaslandir sorts the open parts into buckets by due date.
 * EksikVadeler lists the invoice IDNOs whose due days the caller still has to supply to Yaslandir.
 * tarihSirasi gives the date order wherever order matters, so the vector itself keeps the
 * statement's order.
 */
#include "carianaliz.h"

#include "gecmisbaglam.h"

#include "platform/dataset/clientdataset.h"

#include <algorithm>
#include <numeric>

namespace analiz {

namespace {

// Amounts below half a kuruş are no open amount (sums of doubles leave dust).
constexpr double kEsik = 0.005;

// The movements' indexes in date order, the statement's order within a day.
std::vector<int> tarihSirasi(const std::vector<Hareket> &h)
{
    std::vector<int> s(h.size());
    std::iota(s.begin(), s.end(), 0);
    // stable_sort keeps the statement's order among equal dates, so movements on the same day are
    // settled and charted in read order. For example, dates {day 5, day 1, day 5} give {1, 0, 2}.
    std::stable_sort(s.begin(), s.end(), [&](int a, int b) { return h[size_t(a)].tarih < h[size_t(b)].tarih; });
    return s;
}

// The type comes from gecmis::HareketTuruBul, so the analysis follows the same rule as the
// document windows; "Tediye" counts as a collection.
bool faturaMi(const Hareket &h) { return gecmis::HareketTuruBul(h.turadi) == gecmis::HareketTuru::Fatura; }
bool odemeMi(const Hareket &h) { return gecmis::HareketTuruBul(h.turadi) == gecmis::HareketTuru::Tahsilat; }

} // namespace

std::vector<Hareket> HareketleriOku(const data::ClientDataSet &ekstre)
{
    std::vector<Hareket> out;
    if (!ekstre.Active())
        return out;
    const int tarih = ekstre.FieldIndex(QStringLiteral("TARIH"));
    const int turadi = ekstre.FieldIndex(QStringLiteral("TURADI"));
    const int evrak = ekstre.FieldIndex(QStringLiteral("EVRAK"));
    const int borc = ekstre.FieldIndex(QStringLiteral("BORC"));
    const int alacak = ekstre.FieldIndex(QStringLiteral("ALACAK"));
    const int idno = ekstre.FieldIndex(QStringLiteral("IDNO"));
    // Without a date, debit or credit column no movement can be placed or summed, so the result is
    // empty. The type, document and IDNO columns are optional and default to empty text or 0.
    if (tarih < 0 || borc < 0 || alacak < 0)
        return out;
    out.reserve(size_t(ekstre.RecordCount()));
    QDate onceki;
    for (int r = 0; r < ekstre.RecordCount(); ++r) {
        const QVariant t = ekstre.value(r, tarih);
        // The date column may hold a QDateTime or a QDate; only the day is kept.
        const QDate gun = t.typeId() == QMetaType::QDateTime ? t.toDateTime().date() : t.toDate();
        Hareket h;
        // An undated row takes the last valid date read: rows dated day 3, none, day 7 become day
        // 3, day 3, day 7. Rows before any valid date get an invalid date here and are fixed
        // below.
        h.tarih = gun.isValid() ? gun : onceki;
        h.turadi = turadi >= 0 ? ekstre.textValue(r, turadi) : QString();
        h.evrak = evrak >= 0 ? ekstre.textValue(r, evrak) : QString();
        h.borc = ekstre.realValue(r, borc);
        h.alacak = ekstre.realValue(r, alacak);
        h.idno = idno >= 0 ? ekstre.value(r, idno).toInt() : 0;
        out.push_back(h);
        if (gun.isValid())
            onceki = gun;
    }
    // Undated rows before the first dated one take its date.
    const auto ilk = std::find_if(out.begin(), out.end(), [](const Hareket &h) { return h.tarih.isValid(); });
    // When no row has a valid date, the rows read are all dropped.
    if (ilk == out.end())
        out.clear();
    else
        for (auto it = out.begin(); it != ilk; ++it)
            it->tarih = ilk->tarih;
    return out;
}

QString BakiyeTarafi(double bakiye)
{
    return bakiye > 0 ? QStringLiteral("B") : bakiye < 0 ? QStringLiteral("A") : QStringLiteral(" ");
}

double BakiyeHesapla(const std::vector<Hareket> &hareketler, const QDate &tarih)
{
    double toplam = 0;
    for (const Hareket &h : hareketler)
        if (h.tarih <= tarih)
            toplam += h.borc - h.alacak;
    return toplam;
}

std::vector<AcikKalem> AcikKalemler(const std::vector<Hareket> &hareketler, const QDate &tarih)
{
    // A negative amount on one side counts on the other (a corrected entry).
    double alacak = 0;
    // All credits up to the date are pooled first, whatever their order, and then consumed by the
    // debits oldest first. For example, debits of 100 (day 1) and 50 (day 5) against 120 of
    // credits close the first, then leave 30 open on day 5.
    for (const Hareket &h : hareketler)
        if (h.tarih <= tarih)
            alacak += std::max(h.alacak, 0.0) + std::max(-h.borc, 0.0);
    std::vector<AcikKalem> acik;
    for (int i : tarihSirasi(hareketler)) {
        const Hareket &h = hareketler[size_t(i)];
        // The indexes are in date order, so the first movement past the date ends the loop.
        if (h.tarih > tarih)
            break;
        double borc = std::max(h.borc, 0.0) + std::max(-h.alacak, 0.0);
        if (borc <= 0)
            continue;
        const double kapanan = std::min(borc, alacak);
        alacak -= kapanan;
        borc -= kapanan;
        // Remainders below kEsik, such as 0.001 left over by floating-point sums, are not listed.
        if (borc >= kEsik)
            acik.push_back({i, h.tarih, borc, faturaMi(h), h.idno});
    }
    return acik;
}

std::vector<int> EksikVadeler(const std::vector<AcikKalem> &acik, const std::map<int, int> &vadeler)
{
    std::vector<int> out;
    for (const AcikKalem &k : acik)
        if (k.fatura && k.idno > 0 && !vadeler.count(k.idno) && std::find(out.begin(), out.end(), k.idno) == out.end())
            out.push_back(k.idno);
    return out;
}

QString DilimAdi(int dilim)
{
    switch (dilim) {
    case VadesiGelmemis:
        return QStringLiteral("Vadesi gelmemiş");
    case Gun0_30:
        return QStringLiteral("0–30");
    case Gun31_60:
        return QStringLiteral("31–60");
    case Gun61_90:
        return QStringLiteral("61–90");
    case Gun90Ustu:
        return QStringLiteral("90+");
    default:
        return {};
    }
}

Dilim DilimBul(int gecikme)
{
    if (gecikme < 0)
        return VadesiGelmemis;
    if (gecikme <= 30)
        return Gun0_30;
    if (gecikme <= 60)
        return Gun31_60;
    if (gecikme <= 90)
        return Gun61_90;
    return Gun90Ustu;
}

Yaslandirma Yaslandir(const std::vector<Hareket> &hareketler, const QDate &tarih, const std::map<int, int> &vadeler)
{
    Yaslandirma y;
    y.bakiye = BakiyeHesapla(hareketler, tarih);
    // A balance below kEsik (zero or credit) leaves every bucket, acik and eksikVade at 0.
    if (y.bakiye < kEsik)
        return y;
    for (const AcikKalem &k : AcikKalemler(hareketler, tarih)) {
        QDate vade = k.tarih;
        if (k.fatura) {
            const auto it = vadeler.find(k.idno);
            if (it != vadeler.end())
                vade = k.tarih.addDays(std::max(it->second, 0));
            else
                ++y.eksikVade;
        }
        // daysTo counts the days from the due date to tarih. A due date 10 days after tarih gives
        // −10 (VadesiGelmemis); one 45 days before gives Gun31_60.
        y.dilimler[size_t(DilimBul(int(vade.daysTo(tarih))))] += k.tutar;
        y.acik += k.tutar;
    }
    return y;
}

std::vector<AylikSatir> AylikOzet(const std::vector<Hareket> &hareketler, const QDate &tarih)
{
    std::vector<AylikSatir> aylar;
    if (!tarih.isValid())
        return aylar;
    // The twelve rows run from the first of the month eleven months back to the first of tarih's
    // month. For example, a date in June gives July of the year before through June.
    const QDate son(tarih.year(), tarih.month(), 1);
    for (int i = 11; i >= 0; --i)
        aylar.push_back({son.addMonths(-i)});
    for (const Hareket &h : hareketler) {
        // Skipping movements before the first month and after tarih keeps the index below within
        // 0..11.
        if (h.tarih > tarih || h.tarih < aylar.front().ay)
            continue;
        const QDate &ilk = aylar.front().ay;
        // For example, with July of one year as the first month, a movement in February of the
        // next year gives 1*12 + 2 − 7 = 7.
        const int sira = (h.tarih.year() - ilk.year()) * 12 + h.tarih.month() - ilk.month();
        AylikSatir &s = aylar[size_t(sira)];
        // Invoices add debit less credit to purchases, and collections add credit less debit to
        // payments; movements of other types stay out of the table.
        if (faturaMi(h))
            s.alis += h.borc - h.alacak;
        else if (odemeMi(h))
            s.odeme += h.alacak - h.borc;
    }
    return aylar;
}

std::vector<BakiyeNoktasi> BakiyeSerisi(const std::vector<Hareket> &hareketler, const QDate &bas, const QDate &son)
{
    std::vector<BakiyeNoktasi> seri;
    if (!bas.isValid() || !son.isValid() || son < bas)
        return seri;
    double bakiye = 0;
    const std::vector<int> sira = tarihSirasi(hareketler);
    size_t i = 0;
    // Movements before bas, in date order, are summed into the opening balance.
    for (; i < sira.size() && hareketler[size_t(sira[i])].tarih < bas; ++i)
        bakiye += hareketler[size_t(sira[i])].borc - hareketler[size_t(sira[i])].alacak;
    seri.push_back({bas, bakiye});
    for (; i < sira.size(); ++i) {
        const Hareket &h = hareketler[size_t(sira[i])];
        if (h.tarih > son)
            break;
        bakiye += h.borc - h.alacak;
        // A later movement on the same day overwrites that day's point. The size check leaves the
        // opening point at bas untouched, so a movement dated bas gets a second point of its own.
        if (seri.back().tarih == h.tarih && seri.size() > 1)
            seri.back().bakiye = bakiye;
        else
            seri.push_back({h.tarih, bakiye});
    }
    // A closing point at son is added unless the last point already falls on son.
    if (seri.back().tarih < son)
        seri.push_back({son, bakiye});
    return seri;
}

} // namespace analiz
