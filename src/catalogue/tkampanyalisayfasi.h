#pragma once
// The campaign-stock tab ("Kampanyalı Stoklar"): the list of KampanyaliVer2 in cxkampanyali.

#include "tstoksekmesi.h"

class TKampanyaliSayfasi : public TStokSekmesi {
    Q_OBJECT
public:
    explicit TKampanyaliSayfasi(const TStokSekmesiBaglam &baglam, QWidget *parent = nullptr);

    // Worker: KampanyaliVer2 with CARINO and MusteriTipi into `veri`; true when the connection
    // failed; kayitSayisi is the count of the rows put in (-1 until then).
    static bool KampanyaliStoklariYukle(TSQLConnection &klon, const TSonucBilgisi &sbilgi, data::ClientDataSet &veri,
                                    int &kayitSayisi);
};
