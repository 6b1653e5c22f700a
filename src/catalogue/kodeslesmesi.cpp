/*
 * Folds codes into a comparable form, finds the rows of a stock search that equal a code, and
 * builds the cart calls that add a part or raise its line. SepeteKoyCagrisi ties these together:
 * SepetSatiriBul looks for the part in the cart dataset, and either SepetSatiriGuncelleCagrisi or
 * SepeteEkleCagrisi is then sent on the proxy the caller has already opened. Each call sends a
 * copy of the session record and reads the record its dataset is positioned on, so the caller must
 * position `liste` or `sepet` first.
 */
#include "kodeslesmesi.h"

#include "aramakutusu.h"

#include "platform/dataset/clientdataset.h"
#include "remote/records/baglantiu.h"
#include "remote/tservermethods1client.h"

namespace katalog {

QString KoduSadelestir(const QString &kod)
{
    // Turkish letters are folded before upper-casing. "yf-1 23" becomes "YF-1 23" and then "YF123"
    // once the separators are dropped below.
    const QString katli = TurkceHarfleriKatla(kod).toUpper();
    QString out;
    out.reserve(katli.size());
    for (const QChar c : katli)
        if (!c.isSpace() && c != u'-' && c != u'.' && c != u'/' && c != u'_')
            out.append(c);
    return out;
}

QList<int> TamEslesenSatirlar(const data::ClientDataSet &liste, const QString &kod, KodAlanlari alanlar)
{
    static const char *const hepsi[] = {"BARKOD", "BARKOD_BARKODNO", "OEMNO", "OEM1", "OEM2", "OEM3", "OEM4",
                                        "URETICIKODU", "FINISHKOD", "PKOD", "DPKOD"};
    const QString aranan = KoduSadelestir(kod);
    QList<int> satirlar;
    // A code made only of separators, such as "--", folds to empty and matches nothing. An
    // inactive list also returns no rows.
    if (aranan.isEmpty() || !liste.Active())
        return satirlar;
    // Barkod mode takes the first two names of `hepsi`, so BARKOD and BARKOD_BARKODNO must stay
    // first in that table.
    const int alanSayisi = alanlar == KodAlanlari::Barkod ? 2 : int(std::size(hepsi));
    QList<int> kolonlar;
    for (int i = 0; i < alanSayisi; ++i) {
        // FieldIndex gives a negative index for a column the result lacks, and that column is left
        // out of the comparison.
        const int k = liste.FieldIndex(QString::fromLatin1(hepsi[i]));
        if (k >= 0)
            kolonlar.append(k);
    }
    const int n = liste.RecordCount();
    // Rows are scanned in order, and the break lists each row once even when several of its
    // columns match. The result is therefore ascending and free of duplicates.
    for (int r = 0; r < n; ++r)
        for (const int k : kolonlar)
            if (!liste.isNull(r, k) && KoduSadelestir(liste.textValue(r, k)) == aranan) {
                satirlar.append(r);
                break;
            }
    return satirlar;
}

int SepeteEkleCagrisi(TServerMethods1Client &proxy, const TSonucBilgisi &sbilgi, const data::ClientDataSet &liste,
                      double miktar)
{
    TSonucBilgisi kopya;
    kopya.Kopyala(sbilgi);
    // Read before the call: a missing field stops the send before anything reaches the server.
    auto sayi = [&](const char *f) { return liste.FieldByName(QString::fromLatin1(f)).AsFloat(); };
    auto tam = [&](const char *f) { return liste.FieldByName(QString::fromLatin1(f)).AsInteger(); };
    auto yazi = [&](const char *f) { return liste.FieldByName(QString::fromLatin1(f)).AsString(); };
    const int stokno = tam("STOK_STOKNO");
    const QString barkod = yazi("BARKOD");
    const QString adi = yazi("ADI");
    // KDV is read as an integer and widened to double, so a fractional rate in the row would be
    // cut off.
    const double kdv = tam("KDV");
    const double fiyat = sayi("FIYAT");
    const double ind1 = sayi("IND1");
    const int k = tam("K");
    const double ind2 = sayi("IND2");
    const double ind3 = sayi("IND3");
    const double ind4 = sayi("IND4");
    // The CARINO and Sirano arguments come from the original record, while the copy is passed as
    // the record argument.
    return proxy.SepetEkle2(kopya, sbilgi.CARINO, stokno, barkod, adi, miktar, kdv, fiyat, ind1, sbilgi.Sirano, k,
                            ind2, ind3, ind4);
}

int SepetSatiriBul(const data::ClientDataSet &sepet, int stokno)
{
    // -1 both when the cart was never loaded (inactive) and when no line has that STOKNO.
    return sepet.Active() ? sepet.FindRow(QStringLiteral("STOKNO"), stokno) : -1;
}

int SepetSatiriGuncelleCagrisi(TServerMethods1Client &proxy, const TSonucBilgisi &sbilgi,
                               const data::ClientDataSet &sepet, double miktar, double fiyat)
{
    TSonucBilgisi kopya;
    kopya.Kopyala(sbilgi);
    // A column the cart lacks is sent as 0 or empty, as the change dialog always did.
    auto alan = [&](const char *f) { return sepet.FindField(QString::fromLatin1(f)); };
    auto sayi = [&](const char *f) { const data::Field *a = alan(f); return a ? a->AsFloat() : 0.0; };
    auto yazi = [&](const char *f) { const data::Field *a = alan(f); return a ? a->AsString() : QString(); };
    // SIRANO alone is read with FieldByName, so a cart without it throws before the call is sent.
    const int sirano = sepet.FieldByName(QStringLiteral("SIRANO")).AsInteger();
    const QString barkod = yazi("BARKOD");
    const QString adi = yazi("STOKADI");
    const data::Field *kdvAlani = alan("KDV");
    const double kdv = kdvAlani ? kdvAlani->AsInteger() : 0;
    const double ind1 = sayi("INDIRIMORANI1");
    const double ind2 = sayi("INDIRIMORANI2");
    const double ind3 = sayi("INDIRIMORANI3");
    const double ind4 = sayi("INDIRIMORANI4");
    // The stock number is sent as 0; the line is identified by `sirano` from the cart.
    return proxy.SepetGuncelle2(kopya, sbilgi.CARINO, 0, barkod, adi, miktar, kdv, fiyat, ind1, sbilgi.Sirano, sirano,
                                ind2, ind3, ind4);
}

SepeteKoyma SepeteKoyCagrisi(TServerMethods1Client &proxy, const TSonucBilgisi &sbilgi, data::ClientDataSet &sepet,
                             const data::ClientDataSet &liste, int stokno, double miktar)
{
    SepeteKoyma k;
    const int satir = SepetSatiriBul(sepet, stokno);
    if (satir >= 0) {
        // The update call reads the cart's current line, so it must be positioned on the part's
        // line first.
        sepet.MoveTo(satir);
        k.artirildi = true;
        // For example, the cart holds 3 and one more is scanned: onceki is 3, yeni is 4, and the
        // update is sent at the line's BIRIMFIYAT.
        k.onceki = sepet.FieldByName(QStringLiteral("MIKTAR")).AsFloat();
        k.yeni = k.onceki + miktar;
        const double fiyat = sepet.FieldByName(QStringLiteral("BIRIMFIYAT")).AsFloat();
        k.cevap = SepetSatiriGuncelleCagrisi(proxy, sbilgi, sepet, k.yeni, fiyat);
    } else {
        // For a new line, onceki stays 0 and the price comes from the list row.
        k.yeni = miktar;
        k.cevap = SepeteEkleCagrisi(proxy, sbilgi, liste, miktar);
    }
    return k;
}

} // namespace katalog
