/*
 * Declares the grid columns, view options and styles of the three stock views: the stock list, the
 * new stocks and the campaign list. Each column list is built from tables of Tanim rows that kolon
 * turns into grid::Column values. Named columns are then changed in place: some become numbers,
 * some become picture columns drawn from static image lists, and one is centred. bul throws
 * std::logic_error for a field missing from the table, so a field dropped from a table must also
 * be dropped from these lookups. Only the stock list adds a hidden price-summary column, drawn
 * from the same lines fiyatBilgisiSatirlari gives.
 */
#include "stokkolonlari.h"

#include "platform/dataset/formatfloat.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/theme.h"

#include <QPainter>

#include <span>
#include <stdexcept>

namespace katalog {

namespace {

using grid::Column;
using grid::Kind;
using grid::ValuePicture;

// The image lists the grids draw from; they live as long as the program.
const widgets::ImageList &durumListesi()
{
    // A function-local static is built once on first use and then shared by every grid that asks
    // for it.
    static const widgets::ImageList list = widgets::stateImages();
    return list;
}

const widgets::ImageList &bayrakListesi() // cxImageList2
{
    static const widgets::ImageList list = widgets::flagImages();
    return list;
}

const widgets::ImageList &resimListesi() // resim
{
    static const widgets::ImageList list = widgets::pictureMarkImages();
    return list;
}

Kind resimVar()
{
    // Each triple maps a cell value to an image index and a text. A RESIM of 1 shows image 0
    // ("Var"); 0 shows no image, since the index is -1.
    return grid::statePicture(resimListesi(), {{1, 0, QStringLiteral("Var")}, {0, -1, QStringLiteral("Yok")}});
}

// Y and K: 0 → flag off, 1 → flag on; `varsayilan` for other values (-1: nothing).
Kind bayrak(int varsayilan)
{
    // With bayrak(0), a value such as 2 draws the off flag. With bayrak(-1) it draws nothing.
    return grid::statePicture(bayrakListesi(), {{0, 0, QStringLiteral("Hayır")}, {1, 1, QStringLiteral("Evet")}},
                              varsayilan);
}

// The new-stock K column: the flag for 1, nothing for 0.
Kind yalnizKampanyaBayragi()
{
    // Unlike bayrak, the value 0 maps to index -1 here, so only campaign rows show a flag.
    return grid::statePicture(bayrakListesi(), {{1, 1, QStringLiteral("Evet")}, {0, -1, QStringLiteral("Hayır")}});
}

struct Tanim {
    const char *field;
    const char *caption; // nullptr: the field name
    int weight;
    bool visible;
    bool chooser;
};

// Builds a column named prefix + field; text columns are word-wrapped when `sarili`.
Column kolon(const QString &prefix, const Tanim &t, bool sarili)
{
    Column c;
    // Field names are plain ASCII and read as Latin-1. Captions carry Turkish letters and are read
    // as UTF-8.
    c.field = QString::fromLatin1(t.field);
    // For example, prefix "cxGrid1DBTableView1" and field ADI give the name
    // "cxGrid1DBTableView1ADI".
    c.name = prefix + c.field;
    // A null caption leaves the column's own default caption.
    if (t.caption)
        c.caption = QString::fromUtf8(t.caption);
    c.weight = t.weight;
    c.visible = t.visible;
    c.chooser = t.chooser;
    // Every column starts as text; the callers then turn numbers and pictures into other kinds.
    c.kind = sarili ? grid::wrappedText() : grid::text();
    return c;
}

void sayiYap(QList<Column> &cols, const QStringList &fields)
{
    // Every column whose field is in the list is changed, so a field declared twice becomes
    // numeric in both places.
    for (Column &c : cols)
        if (fields.contains(c.field))
            c.kind = grid::number();
}

Column &bul(QList<Column> &cols, const QString &field)
{
    for (Column &c : cols)
        if (c.field == field)
            return c;
    // Thrown while the column list is being built, which happens before any grid uses it.
    throw std::logic_error("column not declared");
}

void ortala(QList<Column> &cols, const QString &field)
{
    bul(cols, field).align = Qt::AlignCenter;
}

QString fiyatYazi(const QVariant &v)
{
    // An invalid value gives empty text after the label rather than "0.00".
    return v.isValid() ? data::FormatFloat(QStringLiteral("#,###,##0.00"), v.toDouble()) : QString();
}

FiyatBilgisiDegerleri degerler(const grid::CellContext &ctx)
{
    // The order matches the fields of FiyatBilgisiDegerleri: list price, campaign price, net
    // price, and price with VAT.
    return {ctx.value(QStringLiteral("LISTEFIYAT1")), ctx.value(QStringLiteral("KAMPFIYAT")),
            ctx.value(QStringLiteral("NETFIYAT")), ctx.value(QStringLiteral("KDVDAHIL"))};
}

void fiyatBilgisiCiz(QPainter &p, const grid::CellContext &ctx)
{
    p.fillRect(ctx.rect, ctx.background);
    p.setFont(ctx.font);
    p.setPen(ctx.textColor);
    // A 10-pixel margin is kept on each side; the text is right-aligned and wraps when the cell is
    // narrow.
    const QRect alan = ctx.rect.adjusted(10, 0, -10, 0);
    // The lines are joined with '\n' here, while fiyatBilgisiMetni joins with "\r\n".
    p.drawText(alan, Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap,
               fiyatBilgisiSatirlari(degerler(ctx)).join(QLatin1Char('\n')));
}

grid::ViewOptions ortakSecenekler()
{
    // These options are shared by all three views; each view then sets its own row height.
    grid::ViewOptions o;
    o.rowSelect = true;
    o.incrementalSearch = true;
    o.columnChooser = true;
    o.filterButtons = true;
    o.headerHeight = 40;
    o.footer = true;
    o.gridLines = true;
    return o;
}

} // namespace

grid::Kind durumResmi()
{
    // DURUM values 0 to 5 each map to an image index and a status text.
    return grid::statePicture(durumListesi(), {
                                                  {0, 4, QStringLiteral("Yok")},
                                                  {1, 0, QStringLiteral("Var")},
                                                  {2, 8, QStringLiteral("Telefon Açınız")},
                                                  {3, 2, QStringLiteral("Yolda")},
                                                  {4, 1, QStringLiteral("Özel Sipariş")},
                                                  {5, 5, QStringLiteral("Tedarik Sürecinde")},
                                              });
}

QStringList fiyatBilgisiSatirlari(const FiyatBilgisiDegerleri &d)
{
    QStringList lines;
    lines << QStringLiteral("Liste Fiyatı: ") + fiyatYazi(d.liste);
    // A zero or missing campaign price drops that line, leaving three lines instead of four.
    if (d.kampanya.isValid() && d.kampanya.toDouble() > 0)
        lines << QStringLiteral("Kampanyalı Fiyat: ") + fiyatYazi(d.kampanya);
    lines << QStringLiteral("NetFiyat: ") + fiyatYazi(d.net);
    lines << QStringLiteral("KDV li Fiyat: ") + fiyatYazi(d.kdvDahil);
    return lines;
}

QString fiyatBilgisiMetni(const FiyatBilgisiDegerleri &d)
{
    QString text;
    for (const QString &line : fiyatBilgisiSatirlari(d))
        text += line + QStringLiteral("\r\n");
    return text;
}

QStringList genisFiyatKolonlari()
{
    // These four fields are the ones the price summary reads from each row.
    return {QStringLiteral("LISTEFIYAT1"), QStringLiteral("KAMPFIYAT"), QStringLiteral("NETFIYAT"),
            QStringLiteral("KDVDAHIL")};
}

QList<grid::Column> stokListesiKolonlari()
{
    // The order of the table is the order of the columns in the grid.
    static const Tanim tanimlar[] = {
        {"DURUM", "Durum", 1, true, true},
        {"OEM1", "Oem1", 2, false, true},
        {"OEM2", "Oem2", 2, false, true},
        {"OEM3", "Oem3", 2, false, true},
        {"BARKOD", "Barkod", 2, true, true},
        {"ADI", "Açıklama", 4, true, true},
        {"OEM4", "Oem4", 2, false, true},
        {"STOK_STOKNO", nullptr, 1, false, false},
        {"FINISHKOD", "Finish Kod", 2, false, true},
        {"URETICIKODU", "Üretici Kod", 2, false, true},
        {"RESIM", "Resim", 1, true, true},
        {"BARKOD_BARKODNO", nullptr, 1, false, false},
        {"DIGERADI", "Diğer Adı", 3, false, true},
        {"DPKOD", nullptr, 2, false, false},
        {"OEMNO", "Oem No", 2, false, true},
        {"BIRIM", "Birim", 1, false, true},
        {"MARKA", "Marka", 2, true, true},
        {"MODEL", "Model", 2, true, true},
        {"ANAGRUP", "Ana Grup", 2, false, true},
        {"OZELKOD", "Özel Kod", 2, false, true},
        {"KALAN", nullptr, 1, false, false},
        {"PKOD", nullptr, 1, false, false},
        {"KDV", nullptr, 1, false, true},
        {"ALINANSIPARIS", nullptr, 1, false, false},
        {"VERILENSIPARIS", nullptr, 1, false, false},
        {"LISTEFIYAT1", "Liste Fiyatı", 2, true, true},
        {"KAMPFIYAT", "Kampanyalı Fiyat", 2, true, true},
        {"FIYAT", "Liste Fiyatı", 2, false, true},
        {"Y", "Yeni", 1, true, true},
        {"K", "Kampanyalı", 1, true, true},
        {"INDIRIMYAZI", "İndirim Oran", 2, true, true},
        {"NETFIYAT", "Net Fiyatı", 2, true, true},
        {"KDVDAHIL", "KDV Dahil Fiyat", 3, true, true},
    };
    const QString prefix = QStringLiteral("cxGrid1DBTableView1");
    QList<Column> cols;
    for (const Tanim &t : tanimlar)
        cols << kolon(prefix, t, true);
    // The four summary prices and FIYAT become number columns.
    sayiYap(cols, genisFiyatKolonlari() << QStringLiteral("FIYAT"));
    bul(cols, QStringLiteral("DURUM")).kind = durumResmi();
    bul(cols, QStringLiteral("RESIM")).kind = resimVar();
    bul(cols, QStringLiteral("Y")).kind = bayrak(0);
    // Y and K differ in their fallback: Y draws the off flag for other values, K draws nothing.
    bul(cols, QStringLiteral("K")).kind = bayrak(-1);
    Column &stokno = bul(cols, QStringLiteral("STOK_STOKNO"));
    // The stock number stays in the view, hidden, but can neither take focus nor be filtered.
    stokno.focusable = false;
    stokno.filterable = false;
    ortala(cols, QStringLiteral("INDIRIMYAZI"));

    // The summary column has no field of its own; its painter and text read the row's other fields
    // through the cell context.
    Column fiyat;
    fiyat.name = QString::fromLatin1(kFiyatBilgisi);
    fiyat.caption = QStringLiteral("Fiyat Bilgisi");
    fiyat.weight = 2;
    fiyat.visible = false;
    // The first function paints the cell. The second gives the same four or three lines as plain
    // text.
    fiyat.kind = grid::custom(fiyatBilgisiCiz, [](const grid::CellContext &ctx) {
        return fiyatBilgisiSatirlari(degerler(ctx)).join(QLatin1Char('\n'));
    });
    // Appended last, after all the Tanim columns.
    cols << fiyat;
    return cols;
}

namespace {

// The columns the new-stock and campaign views share: the head up to STOK_STOKNO and the
// middle from FINISHKOD to VERILENSIPARIS.
const Tanim kListeBasi[] = {
    {"OEM1", "Oem1", 2, false, true},   {"OEM2", "Oem2", 2, false, true},     {"OEM3", "Oem3", 2, false, true},
    {"BARKOD", "Barkod", 2, true, true}, {"ADI", "Açıklama", 3, true, true}, {"OEM4", "Oem4", 2, false, true},
    {"STOK_STOKNO", nullptr, 1, false, false},
};
// Here FINISHKOD and BIRIM are visible at the start, unlike in the stock list.
const Tanim kListeOrtasi[] = {
    {"FINISHKOD", "Finish Kod", 2, true, true},
    {"URETICIKODU", "Üretici Kod", 2, false, true},
    {"BARKOD_BARKODNO", nullptr, 1, false, false},
    {"DIGERADI", "Diğer Adı", 3, false, true},
    {"DPKOD", nullptr, 2, false, false},
    {"OEMNO", "Oem No", 2, false, true},
    {"BIRIM", "Birim", 1, true, true},
    {"MARKA", "Marka", 2, true, true},
    {"MODEL", "Model", 2, true, true},
    {"ANAGRUP", "Ana Grup", 2, false, true},
    {"OZELKOD", "Özel Kod", 2, false, true},
    {"KALAN", nullptr, 1, false, false},
    {"PKOD", nullptr, 1, false, false},
    {"KDV", nullptr, 1, false, true},
    {"ALINANSIPARIS", nullptr, 1, false, false},
    {"VERILENSIPARIS", nullptr, 1, false, false},
};

QList<Column> listeKolonlari(const QString &prefix, bool sarili, std::initializer_list<Tanim> arasi,
                             std::initializer_list<Tanim> sonu)
{
    QList<Column> cols;
    // The four parts are joined in order: head, `arasi`, middle, `sonu`. The campaign view, for
    // example, puts RESIM between STOK_STOKNO and FINISHKOD.
    for (const auto &parca : {std::span<const Tanim>(kListeBasi), std::span<const Tanim>(arasi),
                              std::span<const Tanim>(kListeOrtasi), std::span<const Tanim>(sonu)})
        for (const Tanim &t : parca)
            cols << kolon(prefix, t, sarili);
    // INDIRIMYAZI must appear in `sonu`, or bul throws; both callers include it.
    ortala(cols, QStringLiteral("INDIRIMYAZI"));
    return cols;
}

} // namespace

QList<grid::Column> yeniStokKolonlari()
{
    // The new-stock view has no extra columns between the head and the middle, and its text does
    // not wrap.
    QList<Column> cols = listeKolonlari(QStringLiteral("cxGridDBTableView5"), false, {},
                                        {
                                            {"FIYAT", "Liste Fiyatı2", 2, false, true},
                                            {"K", "Kampanyalı", 1, true, true},
                                            {"LISTEFIYAT1", "Liste Fiyatı", 2, true, true},
                                            {"KAMPFIYAT", "Kampanyalı Fiyatı", 2, true, true},
                                            {"INDIRIMYAZI", "Indirim Oran", 2, true, true},
                                            {"INDIRIM", "İndirim Oran", 1, false, false},
                                            {"NETFIYAT", "Net Fiyatı", 2, true, true},
                                            {"KDVDAHIL", "KDV Dahil Fiyat", 2, true, true},
                                        });
    // INDIRIM is made numeric even though it is hidden and cannot be chosen.
    sayiYap(cols, {QStringLiteral("FIYAT"), QStringLiteral("LISTEFIYAT1"), QStringLiteral("KAMPFIYAT"),
                   QStringLiteral("INDIRIM"), QStringLiteral("NETFIYAT"), QStringLiteral("KDVDAHIL")});
    // In the new-stock view, K shows a flag only for campaign rows.
    bul(cols, QStringLiteral("K")).kind = yalnizKampanyaBayragi();
    return cols;
}

QList<grid::Column> kampanyaliKolonlari()
{
    // The campaign view wraps its text and puts its picture mark right after the head.
    QList<Column> cols = listeKolonlari(QStringLiteral("cxGridDBTableViewkampanyali"), true,
                                        {{"RESIM", "Resim", 1, true, true}},
                                        {
                                            {"ESKIFIYAT", "Liste Fiyatı", 2, true, true},
                                            {"FIYAT", "Kampanyalı Fiyatı", 2, true, true},
                                            {"Y", "Yeni", 1, true, true},
                                            {"K", "Kampanyalı", 1, true, true},
                                            {"INDIRIM", "İndirim Oran", 1, false, false},
                                            {"INDIRIMYAZI", "İndirim Oran", 2, true, true},
                                            {"NETFIYAT", "Net Fiyatı", 2, true, true},
                                            {"KDVDAHIL", "KDV Dahil Fiyat", 2, true, true},
                                            {"DURUM", "Durum", 1, true, true},
                                        });
    sayiYap(cols, {QStringLiteral("ESKIFIYAT"), QStringLiteral("FIYAT"), QStringLiteral("INDIRIM"),
                   QStringLiteral("NETFIYAT"), QStringLiteral("KDVDAHIL")});
    // The campaign view puts DURUM as its last column, not its first as in the stock list.
    bul(cols, QStringLiteral("DURUM")).kind = durumResmi();
    bul(cols, QStringLiteral("RESIM")).kind = resimVar();
    bul(cols, QStringLiteral("Y")).kind = bayrak(0);
    bul(cols, QStringLiteral("K")).kind = bayrak(-1);
    return cols;
}

grid::ViewOptions stokListesiSecenekleri()
{
    grid::ViewOptions o = ortakSecenekler();
    // The stock list has a narrow row indicator and rows of 50 pixels, taller than the 40 of the
    // other two views.
    o.indicatorWidth = 5;
    o.rowHeight = 50;
    return o;
}

grid::Styles stokListesiStilleri()
{
    grid::Styles s; // #EFEFEF background and even rows, white odd rows, navy header
    s.font = widgets::arialFontPx(13);
    s.headerFont = widgets::arialFontPx(13, true);
    return s;
}

grid::ViewOptions yeniStokSecenekleri()
{
    grid::ViewOptions o = ortakSecenekler();
    o.rowHeight = 40;
    return o;
}

grid::Styles yeniStokStilleri()
{
    grid::Styles s;
    // These two assignments swap the default stripes described above.
    s.evenRow = Qt::white;
    s.oddRow = QColor(0xEF, 0xEF, 0xEF);
    // The program font is used for the cells and Arial bold for the header.
    s.font = widgets::programFontPx(13);
    s.headerFont = widgets::arialFontPx(13, true);
    return s;
}

grid::ViewOptions kampanyaliSecenekleri()
{
    // The campaign view shares the new-stock options, with rows of 40 pixels.
    return yeniStokSecenekleri();
}

grid::Styles kampanyaliStilleri()
{
    grid::Styles s;
    // A smaller 11-pixel body font, keeping the default colours.
    s.font = widgets::arialFontPx(11);
    s.headerFont = widgets::arialFontPx(13, true);
    return s;
}

} // namespace katalog
