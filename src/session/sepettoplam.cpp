#include "sepettoplam.h"

#include "ortak.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/formatfloat.h"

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
    const bool hepsi = satirlar == ToplamSatirlari::Hepsi;
    TSepetToplam t;
    if (ds.Active()) {
        const data::Field *sec = ds.FindField(QStringLiteral("SEC"));
        const data::Field *tutar = ds.FindField(QStringLiteral("TUTAR"));
        const data::Field *indirim = ds.FindField(QStringLiteral("INDIRIMTUTAR"));
        ds.First();
        while (!ds.Eof()) {
            if (hepsi || (sec && !sec->IsNull() && sayi(sec) == 1.0)) {
                t.ara = IkiHaneYuvarla(t.ara + sayi(tutar));
                t.ind = IkiHaneYuvarla(t.ind + sayi(indirim));
            }
            ds.Next();
        }
    }
    t.net = IkiHaneYuvarla(t.ara - t.ind);
    t.vergi = IkiHaneYuvarla(t.net * 1.2) - t.net;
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
