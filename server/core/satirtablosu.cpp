/*
 * Defines the columns that cart and order line tables share and fills one row of them from a Satir
 * and a query row. satirTablosu makes the table. satirYaz then writes to it by column name and by
 * the stock block's position in the query. Callers set what satirYaz leaves out: SEC, and the
 * order-only columns at the end. Amounts are computed here rather than read, so the cart and the
 * order history derive them the same way.
 */
#include "satirtablosu.h"

#include "ortak.h"

#include <cmath>

namespace server {

namespace {
using K = ColumnKind;
}

ResultTable satirTablosu(bool siparis)
{
    ResultTable t;
    // SEC exists only for the cart and is column 0 there. Callers rely on that when they set it by
    // index.
    if (!siparis)
        t.addColumn(QStringLiteral("SEC"), K::Int32);
    for (const Kol &k : {
             Kol{"VERILISTARIHI", K::DateTime}, {"SIRANO", K::Int32}, {"SIPARISNO", K::Int32}, {"CARINO", K::Int32},
             {"TARIH", K::DateTime}, {"AKTAR", K::Int32}, {"STOKNO", K::Int32}, {"BARKOD", K::WideString, 40},
             {"FINISHKOD", K::WideString, 40}, {"OEMNO", K::WideString, 40}, {"STOKADI", K::WideString, 100},
             {"MIKTAR", K::Double}, {"BIRIMFIYAT", K::Double}, {"TUTAR", K::Double},
             {"INDIRIMYAZI", K::WideString, 30}, {"INDIRIMORANI1", K::Double}, {"INDIRIMORANI2", K::Double},
             {"INDIRIMORANI3", K::Double}, {"INDIRIMORANI4", K::Double}, {"INDIRIMTUTAR", K::Double},
             {"NETBIRIMFIYAT", K::Double}, {"KDV", K::Int32}, {"VERGITUTARI", K::Double}, {"NETTUTAR", K::Double},
             {"KUR", K::WideString, 5}, {"KURTL", K::Double}, {"VERENIDNO", K::Int32}, {"SAAT", K::WideString, 8},
             {"TESLIMID", K::Int32}, {"KARGOID", K::Int32}, {"ACIKLAMA", K::WideString, 200}, {"IDNO", K::Int32},
             {"VERENSIRANO", K::Int32}, {"VEREN", K::WideString, 50}, {"CARIKOD", K::WideString, 25},
             {"CARIADI", K::WideString, 100}, {"OEM1", K::WideString, 40}, {"OEM2", K::WideString, 40},
             {"OEM3", K::WideString, 40}, {"OEM4", K::WideString, 40}, {"STOK_STOKNO", K::Int32},
             {"URETICIKODU", K::WideString, 40}, {"DIGERADI", K::WideString, 100}, {"DPKOD", K::WideString, 40},
             {"MARKA", K::WideString, 40}, {"MODEL", K::WideString, 60}, {"ANAGRUP", K::WideString, 40},
             {"OZELKOD", K::WideString, 40}, {"PKOD", K::WideString, 40}, {"DURUM", K::Int32}, {"KALAN", K::Double}})
        t.addColumn(QString::fromLatin1(k.ad), k.tur, k.boy);
    // The order-only columns go after the shared ones, so the shared columns keep the same
    // positions in both layouts.
    if (siparis)
        for (const Kol &k : {Kol{"TESLIM", K::WideString, 50}, {"KARGO", K::WideString, 50}, {"TESLIMEDILEN", K::Double},
                             {"ELDEKI", K::Double}, {"STOKHAR_NO", K::Int32}, {"ILKFIYAT", K::Double},
                             {"ALINANSIPARIS", K::Double}, {"VERILENSIPARIS", K::Double}})
            t.addColumn(QString::fromLatin1(k.ad), k.tur, k.boy);
    return t;
}

// MIKTAR shows s.miktar, while every amount is computed from s.adet. SIPARISNO and IDNO both get
// s.idno, VERENIDNO and VERENSIRANO both get s.veren, and the currency is fixed as TL at rate 1.
void satirYaz(ResultTable &t, int r, const Satir &s, const QSqlQuery &q, int stokAlani)
{
    auto set = [&](const char *name, const QVariant &v) { t.set(r, QString::fromLatin1(name), v); };
    auto stok = [&](int i) { return q.value(stokAlani + i); };
    // adet 3 at fiyat 10.00 gives TUTAR 30.00. If netFiyat returns 9.00, NETTUTAR is 27.00 and
    // INDIRIMTUTAR is 30.00 - 27.00 = 3.00.
    const double tutar = yuvarla2(s.adet * s.fiyat);
    const double netBirim = netFiyat(s.fiyat, s.isk);
    // VERGITUTARI comes from this rounded net: 27.00 at kdv 20 gives 5.40.
    const double net = yuvarla2(s.adet * netBirim);
    set("VERILISTARIHI", s.tarih);
    set("SIRANO", s.sirano);
    set("SIPARISNO", s.idno);
    set("CARINO", s.carino);
    set("TARIH", s.tarih);
    set("AKTAR", 0);
    set("STOKNO", s.stokno);
    set("BARKOD", s.barkod);
    set("STOKADI", s.stokadi);
    set("MIKTAR", s.miktar);
    set("BIRIMFIYAT", s.fiyat);
    set("TUTAR", tutar);
    set("INDIRIMYAZI", iskontoYazi(s.isk));
    for (int i = 0; i < 4; ++i)
        t.set(r, QStringLiteral("INDIRIMORANI%1").arg(i + 1), s.isk[size_t(i)]);
    set("INDIRIMTUTAR", yuvarla2(tutar - net));
    set("NETBIRIMFIYAT", netBirim);
    set("KDV", int(std::lround(s.kdv)));
    set("VERGITUTARI", yuvarla2(net * s.kdv / 100.0));
    set("NETTUTAR", net);
    set("KUR", QStringLiteral("TL"));
    set("KURTL", 1.0);
    set("VERENIDNO", s.veren);
    set("SAAT", s.tarih.time().toString(QStringLiteral("HH:mm")));
    set("TESLIMID", s.teslimid);
    set("KARGOID", s.kargoid);
    set("ACIKLAMA", s.aciklama);
    set("IDNO", s.idno);
    set("VERENSIRANO", s.veren);
    set("VEREN", s.verenAdi);
    set("CARIKOD", s.carikod);
    set("CARIADI", s.cariadi);
    set("STOK_STOKNO", s.stokno);
    // These follow the first 14 fields of kSatirStokAlanlari in order. Fields 14 (durum) and 15
    // (kalan) feed DURUM and KALAN, so adding a stock field means changing both lists and the
    // count 14.
    const char *const stokKolonlari[] = {"FINISHKOD", "OEMNO", "OEM1", "OEM2", "OEM3", "OEM4", "URETICIKODU",
                                         "DIGERADI", "DPKOD", "MARKA", "MODEL", "ANAGRUP", "OZELKOD", "PKOD"};
    for (int i = 0; i < 14; ++i)
        set(stokKolonlari[i], stok(i));
    set("DURUM", stokDurumu(stok(14).toInt(), stok(15).toDouble()));
    set("KALAN", stok(15));
}

} // namespace server
