/*
 * Builds the cart grid's column list from the constant table below, one grid::Column per row in
 * table order, so the table's order is the grid's column order. Each row's settings are copied
 * onto its column. A display kind is then picked by field name: SEC is a checkbox kept out of
 * searching, DURUM uses the catalogue's status image, INDIRIMYAZI is a label, fields listed in
 * `sayisal` are numbers, and any other field keeps the Column default. Each call builds a fresh
 * list and shares no state.
 */
#include "sepetkolonlari.h"

#include "catalogue/stokkolonlari.h"

namespace {

struct Tanim {
    const char *alan;
    const char *baslik; // nullptr: the field name
    bool gorunur;
    int agirlik;
    int genislik; // 0: the grid's default
    bool secici;
};

// Field, caption, visible, weight, width, offered in the column menu.
constexpr Tanim tanimlar[] = {
    {"SEC", "Seç", true, 1, 74, false},
    {"VERILISTARIHI", "Sipariş Tarihi", true, 1, 84, true},
    {"SIRANO", nullptr, false, 0, 84, false},
    {"SIPARISNO", "Sipariş No", false, 0, 84, true},
    {"CARINO", nullptr, false, 0, 84, false},
    {"TARIH", "Tarih", false, 1, 84, true},
    {"AKTAR", nullptr, false, 0, 84, false},
    {"STOKNO", nullptr, false, 0, 84, false},
    {"BARKOD", "Barkod", true, 2, 196, true},
    {"FINISHKOD", "FinishKod", true, 2, 169, true},
    {"OEMNO", "OEMNo", true, 2, 178, true},
    {"STOKADI", "Stok Açıklama", true, 3, 291, true},
    {"MIKTAR", "Miktar", true, 1, 84, true},
    {"BIRIMFIYAT", "Birim Fiyat", true, 1, 84, true},
    {"TUTAR", "Tutar", true, 1, 84, true},
    {"INDIRIMYAZI", "İndirim Oran", true, 2, 0, true},
    {"INDIRIMORANI1", "İndirim Oranı %", false, 1, 84, false},
    {"INDIRIMORANI2", nullptr, false, 1, 84, false},
    {"INDIRIMORANI3", nullptr, false, 1, 84, false},
    {"INDIRIMTUTAR", "İndirim Tutar", false, 1, 84, false},
    {"NETBIRIMFIYAT", "Net Fiyat", true, 1, 84, true},
    {"KDV", nullptr, true, 1, 84, true},
    {"VERGITUTARI", "Vergi Tutarı", true, 1, 84, true},
    {"NETTUTAR", "Net Tutar", true, 1, 84, true},
    {"KUR", "Kur", false, 1, 44, true},
    {"KURTL", nullptr, false, 1, 84, false},
    {"VERENIDNO", nullptr, false, 1, 84, false},
    {"SAAT", "Saat", false, 1, 84, true},
    {"TESLIMID", nullptr, false, 1, 84, false},
    {"KARGOID", nullptr, false, 1, 84, false},
    {"ACIKLAMA", "Açıklama", false, 1, 84, true},
    {"IDNO", nullptr, false, 1, 84, false},
    {"VERENSIRANO", nullptr, false, 1, 84, false},
    {"VEREN", "Veren", true, 1, 133, true},
    {"CARIKOD", "Cari Kod", false, 1, 204, false},
    {"CARIADI", "Cari Adı", false, 1, 404, false},
    {"OEM1", nullptr, false, 1, 244, true},
    {"OEM2", nullptr, false, 1, 244, true},
    {"OEM3", nullptr, false, 1, 244, true},
    {"OEM4", nullptr, false, 1, 244, true},
    {"STOK_STOKNO", nullptr, false, 1, 84, false},
    {"URETICIKODU", nullptr, false, 1, 404, false},
    {"DIGERADI", nullptr, false, 1, 404, true},
    {"DPKOD", nullptr, false, 1, 404, true},
    {"MARKA", "Marka", false, 1, 404, true},
    {"MODEL", "Model", false, 1, 404, true},
    {"ANAGRUP", "Ana Grup", false, 1, 404, true},
    {"OZELKOD", "Özel Kod", false, 1, 204, true},
    {"PKOD", nullptr, false, 1, 404, true},
    {"DURUM", "Durum", true, 1, 74, true},
    {"KALAN", "Kalan", false, 1, 74, false},
    {"INDIRIMORANI4", nullptr, false, 0, 0, true},
};

// Fields shown as numbers. The branches before the sayisalMi test in SepetKolonlari win, so
// listing SEC, DURUM or INDIRIMYAZI here would change nothing. INDIRIMYAZI stays a text label
// although it holds discount rates.
constexpr const char *sayisal[] = {"MIKTAR",        "BIRIMFIYAT",    "TUTAR",         "INDIRIMORANI1",
                                   "INDIRIMORANI2", "INDIRIMORANI3", "INDIRIMORANI4", "INDIRIMTUTAR",
                                   "NETBIRIMFIYAT", "KDV",           "VERGITUTARI",   "NETTUTAR",
                                   "KUR",           "KURTL",         "KALAN"};

// Linear, case-sensitive exact match, so "miktar" or "MIKTAR " gives false.
bool sayisalMi(const QString &alan)
{
    for (const char *s : sayisal)
        if (alan == QLatin1String(s))
            return true;
    return false;
}

} // namespace

QList<grid::Column> SepetKolonlari()
{
    QList<grid::Column> kolonlar;
    for (const Tanim &t : tanimlar) {
        grid::Column c;
        c.field = QLatin1String(t.alan);
        // The name is a fixed prefix plus the field, e.g. "BARKOD" becomes
        // "cxGridDBTableView1BARKOD", so field names must stay unique to keep names unique.
        c.name = QStringLiteral("cxGridDBTableView1") + c.field;
        // A null caption leaves c.caption empty; the caption is then not filled in here.
        if (t.baslik)
            c.caption = QString::fromUtf8(t.baslik);
        c.visible = t.gorunur;
        c.weight = t.agirlik;
        // Copied as is, including 0 for INDIRIMYAZI and INDIRIMORANI4.
        c.width = t.genislik;
        c.chooser = t.secici;
        // The field tests run in order and the first match sets the kind; a field matching none
        // keeps the default kind.
        if (c.field == QLatin1String("SEC")) {
            c.kind = grid::checkBox(1, 0);
            c.searchable = false;
        } else if (c.field == QLatin1String("DURUM")) {
            c.kind = katalog::durumResmi();
        } else if (c.field == QLatin1String("INDIRIMYAZI")) {
            c.kind = grid::label();
        } else if (sayisalMi(c.field)) {
            c.kind = grid::number();
        }
        kolonlar.append(c);
    }
    return kolonlar;
}
