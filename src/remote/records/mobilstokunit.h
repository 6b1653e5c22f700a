#pragma once
// Records of the group "mobilstokunit": an account card and the opening-screen items.

#include "recordfields.h"

#include <QByteArray>
#include <QList>

#include <span>
#include <stdexcept>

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

    static std::string typeName() { return "mobilstokunit.TAcilisEkran"; }
    static std::span<const records::FieldDef<TAcilisEkran>> fieldDefs();
};

// A text that is no hexadecimal number.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The bytes of a picture sent as text (TAcilisEkran::Resim): two hexadecimal digits per byte, no
// separators; a single last digit is one byte of its own. Throws EConvertError on any other
// character.
QByteArray HexCoz(const QString &metin);

class TAcilisEkranlariki {
public:
    TAcilisEkranlariki() = default;

    const QList<TAcilisEkran> &Ekranlar() const { return FEkranlar; }
    void setEkranlar(QList<TAcilisEkran> value) { FEkranlar = std::move(value); }

    static std::string typeName() { return "mobilstokunit.TAcilisEkranlariki"; }

private:
    QList<TAcilisEkran> FEkranlar;
};
