#pragma once
// Records of the group "baglantiu": the session record, an order's footer and the
// order counts per state. Members are the properties (wire names carry an F prefix).

#include "recordfields.h"

#include <span>

class TSonucBilgisi {
public:
    TSonucBilgisi() = default; // Create: MusteriTipi 1, Version 1, the rest empty
    void Kopyala(const TSonucBilgisi &source) { *this = source; }

    QString BILGISAYARID;
    QString SaticiMail;
    int Sirano = 0;
    QString CariAdi;
    QString SIFRE;
    int SaticiNo = 0;
    int CARINO = 0;
    int AKTIF = 0;
    QString Kullanicimail;
    QString ADI;
    QString SaticiTelefon;
    QString carikod;
    bool Varmi = false;
    QString SaticiAdi;
    QString BilgiSayarAdi;
    QString Disip;
    QString Icip;
    QString BilgisayarKullanici;
    int MusteriTipi = 1;
    int Version = 1;

    static constexpr const char *group() { return "baglantiu"; }
    static std::string typeName() { return "baglantiu.TSonucBilgisi"; }
    static std::span<const records::FieldDef<TSonucBilgisi>> fieldDefs();
};

class TSiparisDipAyrinti {
public:
    TSiparisDipAyrinti() = default;
    void Kopyala(const TSiparisDipAyrinti &source) { *this = source; }

    QString SizinMesaj;
    QString Durumu;
    QString Veren;
    QString Kargo;
    QString BizimMesaj;
    QString TeslimCinsi;
    QString KargoCinsi;
    QString SaticiNotu;

    static std::string typeName() { return "baglantiu.TSiparisDipAyrinti"; }
    static std::span<const records::FieldDef<TSiparisDipAyrinti>> fieldDefs();
};

class TTusSonuclari {
public:
    TTusSonuclari() = default; // Create: all six counts 0
    void Kopyala(const TTusSonuclari &source) { *this = source; }

    int Alindi = 0;
    int Onaylandi = 0;
    int ParcaliHazirlandi = 0;
    int SevkEdildi = 0;
    int Hazirlandi = 0;
    int Goruldu = 0;

    static std::string typeName() { return "baglantiu.TTusSonuclari"; }
    static std::span<const records::FieldDef<TTusSonuclari>> fieldDefs();
};
