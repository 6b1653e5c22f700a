/*
 * Holds the field tables of the account card and the opening-screen item, and HexCoz, which turns
 * an item's picture text into bytes. HexCoz takes the text two digits at a time, and hexDegeri
 * gives the value of each digit or throws EConvertError for any other character.
 */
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
    // TAcilisEkranlariki has no table; records.cpp writes its list of these items by hand.
    static const FieldDef<R> defs[] = {
        {"FSiraNo", &R::SiraNo},
        {"FResim", &R::Resim},
        {"FBaslik", &R::Baslik},
        {"FArama", &R::Arama},
    };
    return defs;
}

namespace {

int hexDegeri(const QString &metin, qsizetype i)
{
    const char16_t u = metin.at(i).unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    // The message quotes the pair that holds the bad digit, since i - i % 2 steps back to the
    // pair's even start: a bad digit at index 5 quotes characters 4 and 5.
    throw EConvertError(QStringLiteral("'%1' geçerli bir onaltılık sayı değil").arg(metin.mid(i - i % 2, 2)));
}

} // namespace

QByteArray HexCoz(const QString &metin)
{
    QByteArray sonuc;
    // Room for one byte per pair plus one for an odd last digit: 5 digits reserve 3 bytes.
    sonuc.reserve((metin.size() + 1) / 2);
    qsizetype i = 0;
    // i + 1 < size keeps both digits of a pair in range; the first digit times 16 plus the second
    // gives the byte, so "1f" gives 31.
    for (; i + 1 < metin.size(); i += 2)
        sonuc.append(char(hexDegeri(metin, i) * 16 + hexDegeri(metin, i + 1)));
    // With an odd count, one digit is left and becomes a byte of its own value: "abc" gives 0xAB
    // and then 0x0C. Empty text gives empty bytes.
    if (i < metin.size())
        sonuc.append(char(hexDegeri(metin, i)));
    return sonuc;
}
