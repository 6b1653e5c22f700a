#pragma once
// Records of the group "mobilstokunit": an account card and the opening-screen items.

#include "recordfields.h"

#include <QList>
#include <span>

class TMobilCariBilgisi {
public:
    TMobilCariBilgisi() = default;
    void Kopyala(const TMobilCariBilgisi &source) { *this = source; }

    QString BILGISAYARID;
    QString SEHIR;
    QString FAX1;
    QString SATICIMAIL;
    QString SATICIADI;
    QString CARIADI;
    QString EMAIL;
    QString VERGIDAIRESI;
    QString YETKILI;
    QString AltGrup;
    QString TEL2;
    QString SIFRE;
    QString GSM;
    QString TEL1;
    QString ADRES2;
    double TLBORC = 0;
    double TLALACAK = 0;
    QString ADRES1;
    QString ULKE;
    QString AnaGrup;
    int CARINO = 0;
    double TLBAKIYE = 0;
    QString VERGINO;
    QString MAIL;
    QString OzelKod;
    QString KULLANICIADI;
    QString SATICITELEFON;
    QString CARIKOD;
    QString FAX2;
    QString ILCE;

    static std::string typeName() { return "mobilstokunit.TMobilCariBilgisi"; }
    static std::span<const records::FieldDef<TMobilCariBilgisi>> fieldDefs();
};

class TAcilisEkran {
public:
    TAcilisEkran() = default;

    int SiraNo = 0;
    QString Resim; // picture bytes as hexadecimal text; empty means no picture
    QString Baslik;
    QString Arama;

    // The picture bytes of Resim (empty when Resim is empty or not valid hexadecimal text).
    QByteArray ResimBytes() const;

    static std::string typeName() { return "mobilstokunit.TAcilisEkran"; }
    static std::span<const records::FieldDef<TAcilisEkran>> fieldDefs();
};

class TAcilisEkranlariki {
public:
    TAcilisEkranlariki() = default;

    const QList<TAcilisEkran> &Ekranlar() const { return FEkranlar; }
    void setEkranlar(QList<TAcilisEkran> value) { FEkranlar = std::move(value); }

    static std::string typeName() { return "mobilstokunit.TAcilisEkranlariki"; }

private:
    QList<TAcilisEkran> FEkranlar;
};
