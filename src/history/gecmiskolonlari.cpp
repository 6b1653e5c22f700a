/*
 * Builds the column lists of the history grids from compact tables of Tanim rows. kolonlar turns
 * each row into a grid::Column named after the view and the field, and picks the cell kind from
 * the field: a stock-state picture for DURUM, a label for INDIRIMYAZI and a number for fields in
 * kSayisal. The order-detail, order-line and balance lists all start from siparisSatiriKolonlari
 * and then drop or adjust columns by field through cikar and bul, so a change to that shared table
 * reaches all three. The statement, invoice, collection and previous-order lists have their own
 * tables. Two further functions give the grids' shared view options and fonts.
 */
#include "gecmiskolonlari.h"

#include "catalogue/stokkolonlari.h"
#include "platform/widgets/theme.h"

#include <initializer_list>

namespace gecmis {

namespace {

// Field, caption (nullptr: none, the header shows the field), visible, weight, width (0: the
// grid's default), offered in the column menu.
struct Tanim {
    // The field is read as UTF-8, so names with Turkish letters such as "Döviz Tutar" compare
    // correctly against the dataset's field.
    const char *alan;
    // The caption is read only when it is not null, and also as UTF-8.
    const char *baslik;
    // A hidden column is still in the list. It can be shown from the column menu only when secici
    // is true.
    bool gorunur;
    // The weight is copied as it stands; in these tables it ranges from 0 to 3, with 2 and 3 used
    // for the code and description columns of the shared order-line table.
    int agirlik;
    // In faturaKolonlari, every column from OZELKOD on has width 0, as do INDIRIMYAZI and
    // INDIRIMORANI4 in the shared table.
    int genislik;
    // False keeps key columns such as SIRANO, STOKNO and STOK_STOKNO out of the column menu even
    // though they exist in the grid.
    bool secici;
};

// Fields matched here get grid::number(). The match is exact text, so both "KURTL" and "KurTL",
// and both "TUTAR" and "Tutar", are listed: the collection table's fields are in mixed case.
constexpr const char *kSayisal[] = {
    "MIKTAR", "BIRIMFIYAT", "ILKFIYAT", "TUTAR", "INDIRIMORANI1", "INDIRIMORANI2", "INDIRIMORANI3",
    "INDIRIMORANI4", "INDIRIMTUTAR", "NETBIRIMFIYAT", "KDV", "VERGITUTARI", "NETTUTAR", "KURTL",
    "TESLIMEDILEN", "KALAN", "ELDEKI", "ALINANSIPARIS", "VERILENSIPARIS", "VERGI", "BORC", "ALACAK",
    "BAKIYE", "STOKHAR_MIKTAR", "STOKHAR_TLBIRIMFIYATI", "STOKHAR_TLTUTAR", "STOKHAR_INDIRIM1",
    "STOKHAR_INDIRIM2", "STOKHAR_TOPLAMINDIRIM", "STOKHAR_TOPLAMMASRAF", "STOKHAR_NETTLBIRIMFIYATI",
    "STOKHAR_NETTLTUTAR", "STOKHAR_TLVERGI", "Tutar", "KurTL", "Döviz Tutar"};

bool sayisal(const QString &alan)
{
    // A linear search that compares each entry as UTF-8 text, case-sensitively.
    for (const char *s : kSayisal)
        if (alan == QString::fromUtf8(s))
            return true;
    return false;
}

// gorunum prefixes each field to form the column name: "cxGridDBTableView1" with "MIKTAR" gives
// "cxGridDBTableView1MIKTAR". Columns keep the order of the rows.
QList<grid::Column> kolonlar(const char *gorunum, std::initializer_list<Tanim> tanimlar)
{
    QList<grid::Column> out;
    for (const Tanim &t : tanimlar) {
        grid::Column c;
        c.field = QString::fromUtf8(t.alan);
        // The view names are plain ASCII, so reading them as Latin-1 gives the same text.
        c.name = QString::fromLatin1(gorunum) + c.field;
        if (t.baslik)
            c.caption = QString::fromUtf8(t.baslik);
        c.visible = t.gorunur;
        c.weight = t.agirlik;
        c.width = t.genislik;
        c.chooser = t.secici;
        // The kind checks run in this order, so DURUM and INDIRIMYAZI never reach the numeric
        // test. A field matching none of them keeps grid::Column's default kind.
        if (c.field == QLatin1String("DURUM"))
            c.kind = katalog::durumResmi();
        else if (c.field == QLatin1String("INDIRIMYAZI"))
            c.kind = grid::label();
        else if (sayisal(c.field))
            c.kind = grid::number();
        out.append(c);
    }
    return out;
}

// Returns a reference to the first column with that field, so callers change it in place inside
// cols.
grid::Column &bul(QList<grid::Column> &cols, const char *alan)
{
    for (grid::Column &c : cols)
        if (c.field == QString::fromUtf8(alan))
            return c;
    return cols.last(); // every caller names a field of its table
}

// The order-line columns the detail, the order lines and the balances start from.
QList<grid::Column> siparisSatiriKolonlari(const char *gorunum)
{
    // The row order here is the grid's column order; the functions built on this table keep it,
    // because cikar only removes columns.
    return kolonlar(gorunum, {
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
                                 {"ILKFIYAT", "İlk Fiyat", false, 1, 84, false},
                                 {"TUTAR", "Tutar", true, 1, 84, true},
                                 {"INDIRIMYAZI", "İn.Oranı%", true, 2, 0, true},
                                 {"INDIRIMORANI1", "İn.Oranı%", false, 1, 84, true},
                                 {"INDIRIMORANI2", nullptr, false, 1, 84, true},
                                 {"INDIRIMORANI3", nullptr, false, 1, 84, true},
                                 {"INDIRIMORANI4", nullptr, false, 1, 0, true},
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
                                 {"TESLIM", nullptr, false, 0, 354, false},
                                 {"KARGO", nullptr, false, 0, 354, false},
                                 {"TESLIMEDILEN", "Teslim Edilen", true, 1, 74, true},
                                 {"KALAN", "Kalan Bakiye", true, 1, 74, true},
                                 {"STOKHAR_NO", nullptr, false, 1, 84, false},
                                 {"ELDEKI", "Eldeki", false, 1, 74, false},
                                 {"DURUM", "Durum", true, 1, 74, true},
                                 {"ALINANSIPARIS", nullptr, false, 1, 84, false},
                                 {"VERILENSIPARIS", nullptr, false, 1, 84, false},
                             });
}

// Every column whose field equals one of the names is removed; a name that matches nothing removes
// nothing.
void cikar(QList<grid::Column> &cols, std::initializer_list<const char *> alanlar)
{
    for (const char *a : alanlar)
        cols.removeIf([a](const grid::Column &c) { return c.field == QString::fromUtf8(a); });
}

} // namespace

QList<grid::Column> oncekiSiparisKolonlari()
{
    // Here IDNO is visible with the caption "Sipariş No" and offered in the menu, unlike the line
    // tables, where it is hidden.
    QList<grid::Column> cols = kolonlar("cxGridDBTableView2", {
                                                                  {"CARINO", nullptr, false, 1, 84, false},
                                                                  {"IDNO", "Sipariş No", true, 1, 74, true},
                                                                  {"TARIH", "Tarih", true, 1, 84, true},
                                                                  {"KUR", "Kur", false, 1, 44, false},
                                                                  {"KURTL", "Kur TL", false, 1, 84, false},
                                                                  {"VERENIDNO", nullptr, false, 1, 84, false},
                                                                  {"KARGO", "Kargo Türü", true, 1, 177, true},
                                                                  {"TESLIM", "Teslim", true, 1, 191, true},
                                                                  {"VEREN", "Veren", true, 1, 220, true},
                                                                  {"CARIKOD", "Cari Kod", false, 1, 204, true},
                                                                  {"CARIADI", "Cari Adı", false, 1, 404, true},
                                                                  {"VERGI", "Vergi Tutarı", true, 1, 109, true},
                                                                  {"NETTUTAR", "Net Tutar", true, 1, 104, true},
                                                                  {"TUTAR", "Tutar", true, 1, 106, true},
                                                                  {"DURUM", "Durum", true, 1, 704, true},
                                                                  {"KARGOADI", "Kargo Adı", true, 1, 354, true},
                                                                  {"VERENINNOTU", "Verenin Notu", true, 1, 3588, true},
                                                                  {"ALANNOTU", "Alanın Notu", true, 1, 3588, true},
                                                              });
    // The order state is text here, not a stock-state picture.
    bul(cols, "DURUM").kind = grid::text();
    // The two note columns are given the memo kind, overriding the default kind left by kolonlar,
    // since their widths of 3588 are meant for long text.
    bul(cols, "VERENINNOTU").kind = grid::memo();
    bul(cols, "ALANNOTU").kind = grid::memo();
    return cols;
}

QList<grid::Column> siparisAyrintiKolonlari()
{
    QList<grid::Column> cols = siparisSatiriKolonlari("cxGridDBTableView1");
    // Of the six columns removed, only DURUM was visible in the shared table, so the detail's
    // visible columns lose only the state picture.
    cikar(cols, {"ILKFIYAT", "STOKHAR_NO", "ELDEKI", "DURUM", "ALINANSIPARIS", "VERILENSIPARIS"});
    return cols;
}

QList<grid::Column> siparisHareketKolonlari()
{
    QList<grid::Column> cols = siparisSatiriKolonlari("cxGridDBTableView1");
    // Removing INDIRIMYAZI, the visible combined discount text, and showing INDIRIMORANI1 below
    // puts the first rate, as a number, under the same caption "İn.Oranı%".
    cikar(cols, {"INDIRIMYAZI", "INDIRIMORANI4"});
    grid::Column &ind1 = bul(cols, "INDIRIMORANI1");
    ind1.visible = true;
    // These columns stay in the grid but leave the column menu; SIPARISNO also stays hidden, as in
    // the shared table.
    for (const char *a : {"INDIRIMORANI2", "INDIRIMORANI3", "SIPARISNO"})
        bul(cols, a).chooser = false;
    return cols;
}

QList<grid::Column> bakiyeKolonlari()
{
    // The balances take the shared table unchanged, including DURUM as a state picture and the two
    // order-count columns the other lists drop.
    return siparisSatiriKolonlari("cxGridDBTableView1");
}

QList<grid::Column> ekstreKolonlari()
{
    // The statement grid has its own view name, so its column names differ from the other grids'
    // columns with the same fields.
    QList<grid::Column> cols = kolonlar("cxGridDBTableView4", {
                                                                  {"CARINO", nullptr, false, 1, 84, false},
                                                                  // wide enough for a date in the 15-pixel font
                                                                  {"TARIH", "Tarih", true, 1, 100, true},
                                                                  {"TURADI", "Tür Adı", true, 1, 244, true},
                                                                  {"EVRAK", "Evrak No", true, 1, 180, true},
                                                                  {"BORC", "Borç", true, 1, 130, true},
                                                                  {"ALACAK", "Alacak", true, 1, 130, true},
                                                                  {"KUR", "Kur", true, 1, 57, true},
                                                                  {"BAKIYE", "Bakiye", true, 1, 130, true},
                                                                  {"D", nullptr, true, 1, 51, true},
                                                                  {"IDNO", nullptr, false, 1, 84, false},
                                                                  {"ACIKLAMA", "Açıklama", true, 1, 404, true},
                                                              });
    // Label cells, vertically centred; amounts to the right, the side mark in the middle.
    for (grid::Column &c : cols) {
        // Every column becomes a label cell, which replaces the numeric kind that kolonlar gave
        // BORC, ALACAK and BAKIYE through kSayisal.
        c.kind = grid::label();
        c.align = Qt::AlignLeft | Qt::AlignVCenter;
    }
    // Only the alignment changes for the amounts; their kind stays a label.
    for (const char *a : {"BORC", "ALACAK", "BAKIYE"})
        bul(cols, a).align = Qt::AlignRight | Qt::AlignVCenter;
    // D has no caption, so its header shows the field name "D".
    bul(cols, "D").align = Qt::AlignCenter;
    return cols;
}

QList<grid::Column> faturaKolonlari()
{
    // The visible columns come first, with their own widths. From OZELKOD on, every column is
    // hidden with width 0. From STOKHAR_INDIRIM3 on, columns are also out of the menu, so the user
    // can add only OZELKOD through IRSALIYETIP2. Among these amounts, only fields listed in
    // kSayisal become numbers; the foreign-currency and further discount columns keep the default
    // kind.
    QList<grid::Column> cols = kolonlar("cxGridDBTableView1", {
        {"OEMNO", "Oem No", true, 1, 53, true},
        {"STOKADI", "Açıklama", true, 1, 62, true},
        {"FINISHKOD", "Finish Kod", true, 1, 68, true},
        {"MARKA", "Marka", true, 1, 45, true},
        {"MODEL", "Model", true, 1, 43, true},
        {"ANAGRUP", "Ana Grup", true, 1, 65, true},
        {"BIRIM", "Birim", true, 1, 36, true},
        {"STOKHAR_MIKTAR", "Miktar", true, 1, 46, true},
        {"STOKHAR_TLBIRIMFIYATI", "Birim Fiyat", true, 1, 71, true},
        {"STOKHAR_TLTUTAR", "Tutar", true, 1, 40, true},
        {"STOKHAR_INDIRIM1", "%İnd1 ", true, 1, 52, true},
        {"STOKHAR_INDIRIM2", "%İnd2", true, 1, 48, true},
        {"KDV", "Kdv", true, 1, 29, true},
        {"STOKHAR_TOPLAMINDIRIM", "İndirim Tutarı", true, 1, 91, true},
        {"STOKHAR_TOPLAMMASRAF", "Masraf Toplamı", true, 1, 102, true},
        {"STOKHAR_NETTLBIRIMFIYATI", "Net Birim Fiyat", true, 1, 97, true},
        {"STOKHAR_NETTLTUTAR", "Net Tutar", true, 1, 66, true},
        {"OZELKOD", "Özel Kod", false, 1, 0, true},
        {"BARKOD", "Barkod", false, 1, 0, true},
        {"STOKHAR_HAREKETTARIHI", "Tarih", false, 1, 0, true},
        {"STOKHAR_HAREKETTIPI2", "Türü", false, 1, 0, true},
        {"EVRAKNO", "Evrak No", false, 1, 0, true},
        {"STOKHAR_TLVERGI", "Vergi", false, 1, 0, true},
        {"IRSALIYEEVRAKNO", "İrsaliye No", false, 1, 0, true},
        {"STOKHAR_IRSTARIHI", "İrsaliye Tarihi", false, 1, 0, true},
        {"SATIRACIKLMASI", "Açıklama", false, 1, 0, true},
        {"STOKHAR_SAAT", "Saat", false, 1, 0, true},
        {"STOKHAR_VADE", "Vade(Gün)", false, 1, 0, true},
        {"SIPARISEVRAKNO", "Sipariş EvrakNo", false, 1, 0, true},
        {"SIPARISTARIHI", "Sipariş Tarihi", false, 1, 0, true},
        {"IRSALIYETIP2", "İrsaliye Tipi", false, 1, 0, true},
        {"STOKHAR_INDIRIM3", "%İnd3", false, 1, 0, false},
        {"STOKHAR_INDIRIM4", "%İnd4", false, 1, 0, false},
        {"STOKHAR_INDIRIM5", "%İnd5", false, 1, 0, false},
        {"STOKHAR_INDIRIM6", "%İnd6", false, 1, 0, false},
        {"STOKHAR_INDIRIM7", "%İnd7", false, 1, 0, false},
        {"STOKHAR_INDIRIM8", "%İnd8", false, 1, 0, false},
        {"STOKHAR_DOVIZBIRIMFIYATI", "Döviz Birim Fiyat", false, 1, 0, false},
        {"STOKHAR_DOVIZVERGI", "Döviz Vergi", false, 1, 0, false},
        {"STOKHAR_DOVIZTUTAR", "Döviz Tutar", false, 1, 0, false},
        {"STOKHAR_PARTI", "Parti", false, 1, 0, false},
        {"STOKHAR_BEDEN", "Beden", false, 1, 0, false},
        {"STOKHAR_RENK", "Renk", false, 1, 0, false},
        {"STOKHAR_MASRAF1", "%Masraf1", false, 1, 0, false},
        {"STOKHAR_MASRAF2", "%Masraf2", false, 1, 0, false},
        {"STOKHAR_DOVIZTOPLAMINDIRIM", "Döviz İndirim Tutar", false, 1, 0, false},
        {"STOKHAR_DOVIZTOPLAMMASRAF", "Döviz Masraf Tutarı", false, 1, 0, false},
        {"STOKHAR_NETDOVIZBIRIMFIYATI", "Net Döviz Birim Fiyat", false, 1, 0, false},
        {"STOKHAR_NETDOVIZTUTAR", "Net Döviz Tutar", false, 1, 0, false},
        {"STOKHAR_KURTL", "KurTL", false, 1, 0, false},
        {"SATICIADI", "Satıcısı", false, 1, 0, false},
        {"SIPARISTIPI", nullptr, false, 1, 0, false},
        {"IRSALIYETIPINO", nullptr, false, 1, 0, false},
        {"STOKCARIKOD", nullptr, false, 1, 0, false},
        {"SUBE_NO", nullptr, false, 1, 0, false},
        {"STOKHAR_CARINO", nullptr, false, 1, 0, false},
        {"KUR_KURSIMGE", nullptr, false, 1, 0, false},
        {"URETICIKODU", nullptr, false, 1, 0, false},
        {"DPKOD", nullptr, false, 1, 0, false},
        {"ENADI", nullptr, false, 1, 0, false},
        {"PKOD", nullptr, false, 1, 0, false},
        {"BELGENO", nullptr, false, 1, 0, false},
        {"IDNO", nullptr, false, 1, 0, false},
    });
    // The invoice list is returned as kolonlar built it, with no later changes.
    return cols;
}

QList<grid::Column> tahsilatKolonlari()
{
    // The collection table's fields are the visible names themselves, in mixed case and with
    // Turkish letters, so no row has a caption and each header shows its field. "Tutar", "KurTL"
    // and "Döviz Tutar" match kSayisal and become numbers; "Kur" and "Vade" do not.
    return kolonlar("cxGridDBTableView1", {
                                              {"Tarih", nullptr, true, 1, 74, true},
                                              {"Türü", nullptr, true, 1, 214, true},
                                              {"Cins", nullptr, true, 1, 179, true},
                                              {"Vade", nullptr, true, 1, 74, true},
                                              {"Tutar", nullptr, true, 1, 107, true},
                                              {"Açıklama", nullptr, true, 1, 354, true},
                                              {"EvrakNo", nullptr, false, 1, 123, true},
                                              {"Ref", nullptr, false, 1, 179, true},
                                              {"Saat", nullptr, false, 1, 39, true},
                                              {"Kur", nullptr, false, 1, 74, false},
                                              {"KurTL", nullptr, false, 1, 74, false},
                                              {"Döviz Tutar", nullptr, false, 1, 74, false},
                                          });
}

grid::ViewOptions gecmisSecenekleri()
{
    // Rows and headers are both 40 pixels high. columnChooser turns on the menu that each Tanim's
    // secici flag decides membership of.
    grid::ViewOptions o;
    o.incrementalSearch = true;
    o.rowHeight = 40;
    o.headerHeight = 40;
    o.footer = true;
    o.filterButtons = true;
    o.columnChooser = true;
    return o;
}

grid::Styles gecmisStilleri(int pikselBoyu)
{
    grid::Styles s;
    // Only the body font follows pikselBoyu; the header font is arialFontPx(13, true) whatever
    // size is passed.
    s.font = widgets::programFontPx(pikselBoyu);
    s.headerFont = widgets::arialFontPx(13, true);
    return s;
}

} // namespace gecmis
