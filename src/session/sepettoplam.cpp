/*
 * Computes the totals of a list of lines and formats amounts for display. SepetToplamiHesapla
 * walks the rows from First to Eof. It keeps running sums, rounded after each line, both overall
 * and per VAT rate, then derives net, VAT and grand total. The helper sayi turns a missing, null
 * or non-numeric field into 0, so an absent TUTAR or INDIRIMTUTAR column adds nothing.
 */
#include "sepettoplam.h"

#include "ortak.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/formatfloat.h"

#include <algorithm>
#include <vector>

namespace {

double sayi(const data::Field *f)
{
    if (!f || f->IsNull())
        return 0;
    try {
        return f->AsFloat();
    } catch (const data::DataSetError &) {
        return 0; // text that is no number counts as nothing
    }
}

} // namespace

TSepetToplam SepetToplamiHesapla(data::ClientDataSet &ds, ToplamSatirlari satirlar)
{
    // Lines of one VAT rate, summed the way the totals are.
    struct Oran {
        double oran;
        double ara = 0;
        double ind = 0;
    };
    const bool hepsi = satirlar == ToplamSatirlari::Hepsi;
    TSepetToplam t;
    std::vector<Oran> oranlar;
    if (ds.Active()) {
        const data::Field *sec = ds.FindField(QStringLiteral("SEC"));
        const data::Field *tutar = ds.FindField(QStringLiteral("TUTAR"));
        const data::Field *indirim = ds.FindField(QStringLiteral("INDIRIMTUTAR"));
        const data::Field *kdv = ds.FindField(QStringLiteral("KDV"));
        ds.First();
        while (!ds.Eof()) {
            // In marked mode a line counts only when SEC is exactly 1; if there is no SEC field,
            // no line counts.
            if (hepsi || (sec && !sec->IsNull() && sayi(sec) == 1.0)) {
                t.ara = IkiHaneYuvarla(t.ara + sayi(tutar));
                t.ind = IkiHaneYuvarla(t.ind + sayi(indirim));
                // A line without a rate counts at 20 %.
                const double oran = kdv && !kdv->IsNull() ? sayi(kdv) : 20.0;
                // Rates are matched by exact equality in a small vector searched in order, so each
                // distinct KDV value gets its own entry.
                auto o = std::find_if(oranlar.begin(), oranlar.end(), [&](const Oran &x) { return x.oran == oran; });
                if (o == oranlar.end())
                    o = oranlar.insert(oranlar.end(), Oran{oran});
                o->ara = IkiHaneYuvarla(o->ara + sayi(tutar));
                o->ind = IkiHaneYuvarla(o->ind + sayi(indirim));
            }
            ds.Next();
        }
    }
    t.net = IkiHaneYuvarla(t.ara - t.ind);
    // The VAT of each rate on that rate's net; with a single rate this is the net's VAT.
    for (const Oran &o : oranlar) {
        const double net = IkiHaneYuvarla(o.ara - o.ind);
        // The VAT is the rounded gross minus the net: a net of 100.00 at rate 20 gives 120.00 −
        // 100.00 = 20.00.
        const double vergi = IkiHaneYuvarla(net * ((100.0 + o.oran) / 100.0)) - net;
        // With one rate its VAT is taken as is; with several, the per-rate amounts are added and
        // the sum is rounded after each one.
        t.vergi = oranlar.size() == 1 ? vergi : IkiHaneYuvarla(t.vergi + vergi);
    }
    t.genel = IkiHaneYuvarla(t.net + t.vergi);
    return t;
}

QString TutarYazisi(double value)
{
    return data::FormatFloat(QStringLiteral("#,###,##0.00"), value);
}

QString GenelToplamYazisi(double value)
{
    return data::FormatFloat(QStringLiteral("#,###,##00.00"), value);
}
