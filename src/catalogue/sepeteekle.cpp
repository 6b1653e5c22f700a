/*
 * Fills the add-to-cart dialog from a stock row or the change dialog from a cart line, and carries
 * out the double-click on a stock row. StokSatiriniAc positions the list on the part and hands the
 * line to the cart's change dialog when the cart holds it; otherwise it falls through to
 * SatiriSepeteEkle. That function starts the picture fetch, fills the dialog, and installs the
 * confirm hook that sends the line through SepeteSatirGonder before the modal dialog closes.
 */
#include "sepeteekle.h"

#include "tstokayarinti.h"

#include "platform/dataset/clientdataset.h"
#include "platform/services/services.h"
#include "remote/records/baglantiu.h"
#include "session/ortak.h"

#include <QLabel>
#include <QSpinBox>

namespace katalog {

namespace {

// FieldByName throws for a missing field, and this is how EklemeIcinDoldur fails on an incomplete
// row.
double sayi(const data::ClientDataSet &ds, const char *field)
{
    return ds.FieldByName(QString::fromLatin1(field)).AsFloat();
}

QString yazi(const data::ClientDataSet &ds, const char *field)
{
    return ds.FieldByName(QString::fromLatin1(field)).AsString();
}

void fiyatlariDoldur(Tstokayarinti &d, const data::ClientDataSet &ds, bool kampanya, const QString &indirimBasligi)
{
    d.birimfiyat->setValue(sayi(ds, "FIYAT"));
    d.kdvdahiltutar->setValue(sayi(ds, "KDVDAHIL"));
    d.indtutar->setValue(sayi(ds, "NETFIYAT"));
    // The VAT-inclusive price is also kept outside the spin box, in the dialog's own field.
    d.kdvlifiyat = sayi(ds, "KDVDAHIL");
    d.Label2->setText(kampanya ? QStringLiteral("Kampanyalı Fiyat:") : QStringLiteral("Fiyat:"));
    d.indirimoran->setText(indirimBasligi + yazi(ds, "INDIRIMYAZI"));
}

} // namespace

void EklemeIcinDoldur(Tstokayarinti &d, StokKaynagi kaynak, const data::ClientDataSet &ds, int musteriTipi)
{
    d.barkod->setText(yazi(ds, "BARKOD"));
    d.adi->setText(yazi(ds, "ADI"));
    d.marka->setText(yazi(ds, "MARKA"));
    d.finishkod->setText(yazi(ds, "FINISHKOD"));
    d.model->setText(yazi(ds, "MODEL"));
    // Customer types 1 and 2 may edit the unit price, but never on campaign rows.
    const bool temsilci = musteriTipi == 1 || musteriTipi == 2;
    if (temsilci && kaynak != StokKaynagi::Kampanyali)
        d.birimfiyat->setReadOnly(false);

    const QString kampanyali = QStringLiteral("Kampanyalı ");
    switch (kaynak) {
    case StokKaynagi::StokListesi: {
        // A K of 0 fills normal prices and a positive K fills campaign prices. For example, K = -1
        // leaves every price field as built.
        const int k = ds.FieldByName(QStringLiteral("K")).AsInteger();
        if (k == 0)
            fiyatlariDoldur(d, ds, false, QStringLiteral("İndirim: %"));
        else if (k > 0)
            fiyatlariDoldur(d, ds, true, kampanyali);
        break; // a negative flag fills no price
    }
    case StokKaynagi::YeniStoklar: {
        fiyatlariDoldur(d, ds, false, QStringLiteral("İndirim:  % "));
        // For example, NETFIYAT 100 with KDV 20 gives 120.00. A positive K then refills the fields
        // and puts KDVDAHIL back.
        d.kdvdahiltutar->setValue(IkiHaneYuvarla(sayi(ds, "NETFIYAT") * (1 + sayi(ds, "KDV") / 100)));
        if (ds.FieldByName(QStringLiteral("K")).AsInteger() > 0)
            fiyatlariDoldur(d, ds, true, kampanyali);
        break;
    }
    case StokKaynagi::Kampanyali:
        fiyatlariDoldur(d, ds, true, kampanyali);
        break;
    }
}

void DegistirmeIcinDoldur(Tstokayarinti &d, const data::ClientDataSet &sepet)
{
    d.barkod->setText(yazi(sepet, "BARKOD"));
    d.adi->setText(yazi(sepet, "STOKADI"));
    d.marka->setText(yazi(sepet, "MARKA"));
    d.finishkod->setText(yazi(sepet, "FINISHKOD"));
    d.model->setText(yazi(sepet, "MODEL"));
    // For example, NETBIRIMFIYAT 50 with KDV 18 gives 59.00. This computed value, not a stored
    // one, fills both the spin box and kdvlifiyat.
    const double kdvli = IkiHaneYuvarla(sayi(sepet, "NETBIRIMFIYAT") * (sayi(sepet, "KDV") / 100 + 1));
    d.birimfiyat->setValue(sayi(sepet, "BIRIMFIYAT"));
    d.indtutar->setValue(sayi(sepet, "NETBIRIMFIYAT"));
    d.kdvdahiltutar->setValue(kdvli);
    d.kdvlifiyat = kdvli;
    d.MiktarYaz(sayi(sepet, "MIKTAR"));
}

void SatiriSepeteEkle(const TKatalogBaglam &b, StokKaynagi kaynak, data::ClientDataSet &liste)
{
    HataGostererek([&] {
        // The fetch starts before the dialog is built so that both happen at once. `resim`
        // outlives the dialog inside this lambda.
        StokResmi resim(b.bagc, liste.FieldByName(QStringLiteral("STOK_STOKNO")).AsInteger(), b.anaPencere);
        Tstokayarinti d(b.anaPencere);
        resim.goster(d);
        EklemeIcinDoldur(d, kaynak, liste, b.sbilgi.MusteriTipi);
        // Sent before the dialog closes: a line that was not added leaves it open as typed.
        d.onayla = [&] {
            bool eklendi = false;
            // An error is shown here and leaves `eklendi` false, so the dialog stays open with
            // what was typed.
            HataGostererek([&] { eklendi = SepeteSatirGonder(b, liste, d.miktar()); });
            return eklendi;
        };
        services::current().execModal(d);
    });
}

void StokSatiriniAc(const TKatalogBaglam &b, StokKaynagi kaynak, data::ClientDataSet &liste, int stokno)
{
    try {
        // Locate leaves `liste` positioned on the part, which SatiriSepeteEkle and the send rely
        // on.
        if (!liste.Active() || !liste.Locate(QStringLiteral("STOK_STOKNO"), stokno))
            return;
        if (b.sepet) {
            data::ClientDataSet &sepet = b.sepet->sepetVerisi();
            // A cart that was never loaded is loaded first, so that a part already in it opens the
            // change dialog.
            if (!sepet.Active())
                b.sepet->SepetiYukle();
            // The FindField check keeps Locate from running on a cart dataset without a STOKNO
            // column.
            if (sepet.Active() && sepet.FindField(QStringLiteral("STOKNO"))
                && sepet.Locate(QStringLiteral("STOKNO"), stokno)) {
                // Locate has already positioned `sepet` on the line, as SepetSatiriDegistir
                // requires.
                b.sepet->SepetSatiriDegistir(sepet.FieldByName(QStringLiteral("SIRANO")).AsInteger());
                return;
            }
        }
    } catch (const std::exception &e) {
        // After a lookup error no dialog is opened.
        HataGoster(e);
        return;
    }
    // Reached when there is no cart interface, when the cart could not be loaded, or when the cart
    // does not hold the part.
    SatiriSepeteEkle(b, kaynak, liste);
}

} // namespace katalog
