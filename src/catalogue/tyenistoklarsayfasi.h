#pragma once
// The new-stock tab ("Yeni Stoklar"): the list of YenilerVer2 in the grid cxGrid6.

#include "tstoksekmesi.h"

class TYeniStoklarSayfasi : public TStokSekmesi {
    Q_OBJECT
public:
    explicit TYeniStoklarSayfasi(const TStokSekmesiBaglam &baglam, QWidget *parent = nullptr);

    void RolDuzeniUygula(int musteriTipi) override;

    // Worker: YenilerVer2 with the session's CARINO into `veri`; true when the connection
    // failed; kayitSayisi is the count of the rows put in (-1 until then).
    static bool YeniStoklariYukle(TSQLConnection &klon, const TSonucBilgisi &sbilgi, data::ClientDataSet &veri,
                                    int &kayitSayisi);
};
