/*
 * Builds the column and view settings of the customer grid and the two report grids from compact
 * tables. Each table row gives a field, its visibility and width. kolonlar turns the rows into
 * grid columns, prefixes each name with the view's name, offers every column in the column
 * chooser, and gives the numeric kind to the fields listed in kSayisal. The windows set these
 * columns on a DataGrid before binding its dataset.
 */
#include "satiskolonlari.h"

#include "platform/widgets/theme.h"

#include <initializer_list>

namespace satis {

namespace {

// Field, visible, width (0: the grid's default).
struct Tanim {
    const char *alan;
    bool gorunur;
    int genislik;
};

// The fields shown as numbers in any of the three grids. A field not in this list keeps the kind
// that grid::Column starts with, so a new numeric field has to be added here.
constexpr const char *kSayisal[] = {"TLBAKIYE", "SEPET", "INDIRIM", "VADE", "ALINDI", "ONAYLANDI", "GORULDU",
                                    "HAZIRLANDI", "PARCALIHAZIRLANDI", "VERGI", "NETTUTAR", "TUTAR", "KURTL",
                                    "MIKTAR", "TLVERGI", "IDNO"};

QList<grid::Column> kolonlar(const char *gorunum, std::initializer_list<Tanim> tanimlar)
{
    QList<grid::Column> out;
    for (const Tanim &t : tanimlar) {
        grid::Column c;
        c.field = QLatin1String(t.alan);
        // The name joins view and field. For example, "cxGrid1DBTableView1" and "CARIKOD" give
        // "cxGrid1DBTableView1CARIKOD". Names stay distinct within a grid as long as each field
        // appears only once in its table.
        c.name = QLatin1String(gorunum) + c.field;
        c.visible = t.gorunur;
        c.width = t.genislik;
        c.chooser = true;
        // Each column is matched against all 16 names. Only a match changes the kind.
        for (const char *s : kSayisal)
            if (c.field == QLatin1String(s))
                c.kind = grid::number();
        out.append(c);
    }
    return out;
}

} // namespace

QList<grid::Column> cariKolonlari()
{
    // The order here is the grid's column order. SATICISI and the state counts from ALINDI to
    // PARCALIHAZIRLANDI are visible with width 0, so they take the grid's default width.
    return kolonlar("cxGrid1DBTableView1",
                    {{"CARINO", false, 84},         {"CARIKOD", true, 204},         {"CARIADI", true, 404},
                     {"SATICISI", true, 0},         {"TLBAKIYE", true, 84},         {"DURUM", true, 90},
                     {"OZELKOD", false, 204},       {"KOD1", false, 404},           {"KOD2", false, 404},
                     {"KOD3", false, 404},          {"KOD4", false, 404},           {"KOD5", false, 404},
                     {"TEL1", false, 204},          {"TEL2", false, 204},           {"ILCE", false, 204},
                     {"IL", false, 244},            {"GSM", false, 204},            {"SEPET", true, 84},
                     {"YETKILI", false, 404},       {"INDIRIM", false, 84},         {"VADE", false, 84},
                     {"VADEKONTROLGUN", false, 84}, {"VADEKONTROLAY", false, 84},   {"VERGIDAIRESI", false, 204},
                     {"VERGINO", false, 204},       {"ADRES1", false, 404},         {"ADRES2", false, 404},
                     {"ANAGRUP", false, 204},       {"ALTGRUP", false, 204},        {"FAX1", false, 204},
                     {"FAX2", false, 204},          {"EMAIL", false, 404},          {"ALINDI", true, 0},
                     {"ONAYLANDI", true, 0},        {"GORULDU", true, 0},           {"HAZIRLANDI", true, 0},
                     {"PARCALIHAZIRLANDI", true, 0}});
}

grid::ViewOptions cariSecenekleri()
{
    grid::ViewOptions o;
    o.incrementalSearch = true;
    o.footer = true;
    o.columnChooser = true;
    o.rowHeight = 32;
    return o;
}

grid::Styles cariStilleri()
{
    grid::Styles s;
    s.font = widgets::programFontPx(15);
    s.headerFont = widgets::arialFontPx(13, true);
    return s;
}

QList<grid::Column> siparisRaporuKolonlari()
{
    // SATICIADI is hidden because Traporform groups this grid by it. TUTAR and TARIH feed the
    // footer and group summaries set there.
    return kolonlar("cxGrid1DBTableView1",
                    {{"SATICIADI", false, 68}, {"TARIH", true, 90},   {"IDNO", false, 42},     {"VERGI", true, 120},
                     {"NETTUTAR", true, 114},  {"TUTAR", true, 114},  {"CARINO", false, 46},   {"KUR", false, 28},
                     {"KURTL", false, 41},     {"VERENIDNO", false, 69}, {"KARGO", true, 90}, {"TESLIM", true, 52},
                     {"VEREN", true, 130},     {"CARIKOD", true, 136}, {"CARIADI", true, 415}, {"DURUM", true, 119},
                     {"KARGOADI", true, 158}});
}

QList<grid::Column> stokRaporuKolonlari()
{
    return kolonlar("cxGridDBTableView1", {{"BARKOD", true, 200},
                                           {"KOD", true, 133},
                                           {"ADI", true, 317},
                                           {"DEPARTMAN", true, 94},
                                           {"MIKTAR", true, 86},
                                           {"NETTUTAR", true, 120},
                                           {"TLVERGI", true, 113},
                                           {"TUTAR", true, 150}});
}

// Both report grids share these options. Unlike cariSecenekleri, there is no incremental search or
// row height here; only the indicator width is set.
grid::ViewOptions raporSecenekleri()
{
    grid::ViewOptions o;
    o.footer = true;
    o.columnChooser = true;
    o.indicatorWidth = 12;
    return o;
}

} // namespace satis
