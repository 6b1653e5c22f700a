/*
 * Gives each record of the group its field table, which pairs a wire name carrying the F prefix
 * with the member it reads and writes. fieldsToJson writes the JSON fields object in the table's
 * order, and fieldsFromJson reads the object back by the same names.
 */
#include "baglantiu.h"

using records::FieldDef;

std::span<const FieldDef<TSonucBilgisi>> TSonucBilgisi::fieldDefs()
{
    using R = TSonucBilgisi;
    // The table is a function-local static built on the first call, so the returned span stays
    // valid for the program's life. Its order, not the order of the members, sets the key order on
    // the wire.
    static const FieldDef<R> defs[] = {
        {"FBILGISAYARID", &R::BILGISAYARID},
        {"FSaticiMail", &R::SaticiMail},
        {"FSirano", &R::Sirano},
        {"FCariAdi", &R::CariAdi},
        {"FSIFRE", &R::SIFRE},
        {"FSaticiNo", &R::SaticiNo},
        {"FCARINO", &R::CARINO},
        {"FAKTIF", &R::AKTIF},
        {"FKullanicimail", &R::Kullanicimail},
        {"FADI", &R::ADI},
        {"FSaticiTelefon", &R::SaticiTelefon},
        {"Fcarikod", &R::carikod},
        {"FVarmi", &R::Varmi},
        {"FSaticiAdi", &R::SaticiAdi},
        {"FBilgiSayarAdi", &R::BilgiSayarAdi},
        {"FDisip", &R::Disip},
        {"FIcip", &R::Icip},
        {"FBilgisayarKullanici", &R::BilgisayarKullanici},
        {"FMusteriTipi", &R::MusteriTipi},
        {"FVersion", &R::Version},
    };
    return defs;
}

std::span<const FieldDef<TSiparisDipAyrinti>> TSiparisDipAyrinti::fieldDefs()
{
    using R = TSiparisDipAyrinti;
    // A member left out of a table would be neither written nor read; all eight members of this
    // record are listed.
    static const FieldDef<R> defs[] = {
        {"FSizinMesaj", &R::SizinMesaj},
        {"FDurumu", &R::Durumu},
        {"FVeren", &R::Veren},
        {"FKargo", &R::Kargo},
        {"FBizimMesaj", &R::BizimMesaj},
        {"FTeslimCinsi", &R::TeslimCinsi},
        {"FKargoCinsi", &R::KargoCinsi},
        {"FSaticiNotu", &R::SaticiNotu},
    };
    return defs;
}

std::span<const FieldDef<TTusSonuclari>> TTusSonuclari::fieldDefs()
{
    using R = TTusSonuclari;
    // A count missing from a received fields object keeps the constructor's 0, because
    // fieldsFromJson skips absent names.
    static const FieldDef<R> defs[] = {
        {"FAlindi", &R::Alindi},
        {"FOnaylandi", &R::Onaylandi},
        {"FParcaliHazirlandi", &R::ParcaliHazirlandi},
        {"FSevkEdildi", &R::SevkEdildi},
        {"FHazirlandi", &R::Hazirlandi},
        {"FGoruldu", &R::Goruldu},
    };
    return defs;
}
