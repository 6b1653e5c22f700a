#include "mobilstokunit.h"

using records::FieldDef;

std::span<const FieldDef<TMobilCariBilgisi>> TMobilCariBilgisi::fieldDefs()
{
    using R = TMobilCariBilgisi;
    static const FieldDef<R> defs[] = {
        {"FBILGISAYARID", &R::BILGISAYARID},
        {"FSEHIR", &R::SEHIR},
        {"FFAX1", &R::FAX1},
        {"FSATICIMAIL", &R::SATICIMAIL},
        {"FSATICIADI", &R::SATICIADI},
        {"FCARIADI", &R::CARIADI},
        {"FEMAIL", &R::EMAIL},
        {"FVERGIDAIRESI", &R::VERGIDAIRESI},
        {"FYETKILI", &R::YETKILI},
        {"FAltGrup", &R::AltGrup},
        {"FTEL2", &R::TEL2},
        {"FSIFRE", &R::SIFRE},
        {"FGSM", &R::GSM},
        {"FTEL1", &R::TEL1},
        {"FADRES2", &R::ADRES2},
        {"FTLBORC", &R::TLBORC},
        {"FTLALACAK", &R::TLALACAK},
        {"FADRES1", &R::ADRES1},
        {"FULKE", &R::ULKE},
        {"FAnaGrup", &R::AnaGrup},
        {"FCARINO", &R::CARINO},
        {"FTLBAKIYE", &R::TLBAKIYE},
        {"FVERGINO", &R::VERGINO},
        {"FMAIL", &R::MAIL},
        {"FOzelKod", &R::OzelKod},
        {"FKULLANICIADI", &R::KULLANICIADI},
        {"FSATICITELEFON", &R::SATICITELEFON},
        {"FCARIKOD", &R::CARIKOD},
        {"FFAX2", &R::FAX2},
        {"FILCE", &R::ILCE},
    };
    return defs;
}

std::span<const FieldDef<TAcilisEkran>> TAcilisEkran::fieldDefs()
{
    using R = TAcilisEkran;
    static const FieldDef<R> defs[] = {
        {"FSiraNo", &R::SiraNo},
        {"FResim", &R::Resim},
        {"FBaslik", &R::Baslik},
        {"FArama", &R::Arama},
    };
    return defs;
}

QByteArray TAcilisEkran::ResimBytes() const
{
    if (Resim.isEmpty() || Resim.size() % 2 != 0)
        return {};
    const QByteArray text = Resim.toLatin1();
    for (char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return {};
    }
    return QByteArray::fromHex(text);
}
