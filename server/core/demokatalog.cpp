/*
 * Builds the demo parts catalogue. Each part draws a kind from a fixed table, then a brand, model
 * and variant. From these it builds the code, names, OEM numbers, barcode, prices, stock and
 * state, and stores them with one prepared INSERT. When pictures are asked for, it can also store
 * a picture. Every value comes from the one Zar in a fixed order, so adding, removing or
 * reordering a draw changes every part that follows for the same seed.
 */
#include "demokatalog.h"

#include "resimler.h"
#include "turkish.h"

#include <QColor>
#include <QDateTime>
#include <QImage>

#include <cmath>
#include <memory>

namespace server::demo {

namespace {

// One part kind. onek prefixes the stock code, sekil is handed to parcaResmi, and
// fiyatAlt..fiyatUst bound the list price. konumlar holds name variants, where an empty string
// adds nothing to the name.
struct ParcaTuru {
    const char *ad;
    const char *grup;
    const char *onek;
    int sekil;
    int fiyatAlt, fiyatUst;
    std::vector<const char *> konumlar;
};

// The table's index plus one becomes ozelkod (OK01…) and pkod (P1…), so reordering entries renames
// those codes.
const std::vector<ParcaTuru> &parcaTurleri()
{
    static const std::vector<ParcaTuru> list = {
        {"FREN BALATASI", "FREN SİSTEMİ", "FB", 0, 180, 1400, {"ÖN", "ARKA"}},
        {"FREN DİSKİ", "FREN SİSTEMİ", "FD", 0, 450, 2600, {"ÖN", "ARKA"}},
        {"FREN KALİPERİ", "FREN SİSTEMİ", "FK", 5, 1200, 4800, {"ÖN SOL", "ÖN SAĞ"}},
        {"YAĞ FİLTRESİ", "FİLTRE", "YF", 1, 60, 420, {""}},
        {"HAVA FİLTRESİ", "FİLTRE", "HF", 1, 90, 520, {""}},
        {"POLEN FİLTRESİ", "FİLTRE", "PF", 1, 70, 380, {"KARBONLU", ""}},
        {"YAKIT FİLTRESİ", "FİLTRE", "MF", 1, 110, 650, {""}},
        {"AMORTİSÖR", "SÜSPANSİYON", "AM", 2, 650, 3900, {"ÖN", "ARKA"}},
        {"ROTİL", "SÜSPANSİYON", "RT", 5, 150, 900, {"SOL", "SAĞ"}},
        {"SALINCAK", "SÜSPANSİYON", "SL", 5, 480, 2600, {"ÖN SOL ALT", "ÖN SAĞ ALT"}},
        {"Z ROT", "SÜSPANSİYON", "ZR", 2, 140, 780, {"ÖN", "ARKA"}},
        {"TRİGER SETİ", "MOTOR", "TS", 3, 900, 5200, {"DEVİRDAİMLİ", ""}},
        {"SU POMPASI", "MOTOR", "SP", 5, 520, 2900, {""}},
        {"TERMOSTAT", "MOTOR", "TR", 5, 140, 760, {""}},
        {"SİLİNDİR KAPAK CONTASI", "MOTOR", "SC", 5, 240, 1500, {""}},
        {"BUJİ", "ELEKTRİK", "BJ", 4, 45, 420, {"İRİDYUM", "PLATİN", ""}},
        {"ALTERNATÖR", "ELEKTRİK", "AL", 5, 2600, 9800, {"90A", "120A"}},
        {"MARŞ MOTORU", "ELEKTRİK", "MM", 5, 2100, 8200, {""}},
        {"FAR AMPULÜ", "ELEKTRİK", "FA", 4, 35, 340, {"H4", "H7", "H1"}},
        {"DEBRİYAJ SETİ", "ŞANZIMAN", "DS", 3, 1600, 7400, {"RULMANLI", ""}},
        {"VOLANT", "ŞANZIMAN", "VL", 0, 3800, 14500, {"ÇİFT KÜTLE", ""}},
        {"RADYATÖR", "SOĞUTMA", "RD", 1, 1100, 4800, {"KLİMALI", "KLİMASIZ"}},
        {"FAN MOTORU", "SOĞUTMA", "FN", 0, 950, 3600, {""}},
        {"DIŞ DİKİZ AYNASI", "KAPORTA", "DA", 5, 420, 2200, {"SOL", "SAĞ"}},
        {"SİLECEK SÜPÜRGESİ", "KAPORTA", "SS", 4, 90, 480, {"ÖN", "ARKA"}},
    };
    return list;
}


// Indexed by the brand's index in markalar, so it needs at least as many colours as there are
// brands. There are ten of each.
const std::vector<QColor> &markaRenkleri()
{
    static const std::vector<QColor> list = {
        QColor(0x1F, 0x5F, 0xA8), QColor(0xB8, 0x3B, 0x2E), QColor(0x2E, 0x8B, 0x57), QColor(0xC7, 0x7D, 0x1A),
        QColor(0x6A, 0x3D, 0x9A), QColor(0x17, 0x7E, 0x89), QColor(0x8C, 0x56, 0x3B), QColor(0x4B, 0x55, 0x63),
        QColor(0xA8, 0x32, 0x6E), QColor(0x3C, 0x6E, 0x1F),
    };
    return list;
}

const std::vector<QString> &modeller()
{
    static const std::vector<QString> list = {
        QStringLiteral("DOBLO 1.3 MJET"),   QStringLiteral("LINEA 1.4"),        QStringLiteral("EGEA 1.6 MJET"),
        QStringLiteral("CLIO IV 1.5 DCI"),  QStringLiteral("MEGANE III 1.5"),   QStringLiteral("FLUENCE 1.6"),
        QStringLiteral("CORSA D 1.3 CDTI"), QStringLiteral("ASTRA J 1.6"),      QStringLiteral("FOCUS III 1.6 TDCI"),
        QStringLiteral("FIESTA 1.4"),       QStringLiteral("TRANSIT 2.2 TDCI"), QStringLiteral("CONNECT 1.8"),
        QStringLiteral("GOLF VII 1.6 TDI"), QStringLiteral("PASSAT B7 2.0"),    QStringLiteral("CADDY 1.6 TDI"),
        QStringLiteral("C-ELYSEE 1.6 HDI"), QStringLiteral("PARTNER 1.6 HDI"),  QStringLiteral("301 1.6"),
        QStringLiteral("ACCENT BLUE 1.6"),  QStringLiteral("I20 1.4"),          QStringLiteral("COROLLA 1.4 D4D"),
        QStringLiteral("YARIS 1.33"),       QStringLiteral("CIVIC 1.6 I-VTEC"), QStringLiteral("SANDERO 1.5 DCI"),
    };
    return list;
}

// Fixed prefix "869", nine random digits, then an EAN-13 style check digit weighted 1,3,1,3… from
// the left. A weighted sum of 87 gives (10-7)%10 = 3, and a sum of 90 gives 0.
QString barkodUret(Zar &z)
{
    QString digits = QStringLiteral("869");
    for (int i = 0; i < 9; ++i)
        digits += QChar(u'0' + z.aralik(0, 9));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits[i].unicode() - u'0') * (i % 2 ? 3 : 1);
    return digits + QChar(u'0' + (10 - sum % 10) % 10);
}

// Picks one of four OEM number layouts; each layout uses a different number of draws.
QString oemUret(Zar &z)
{
    switch (z.aralik(0, 3)) {
    case 0: return QStringLiteral("%1 %2 %3").arg(z.aralik(1000, 9999)).arg(z.aralik(100, 999)).arg(z.aralik(100, 999));
    case 1: return QStringLiteral("%1%2").arg(z.aralik(10, 99)).arg(z.aralik(1000000, 9999999));
    case 2: return QStringLiteral("%1.%2.%3").arg(z.aralik(10, 99)).arg(z.aralik(100, 999)).arg(z.aralik(100, 999));
    default: return QStringLiteral("%1 %2 %3 %4").arg(z.aralik(10, 99)).arg(z.aralik(10, 99)).arg(z.aralik(1, 9)).arg(z.aralik(100, 999));
    }
}

} // namespace

const std::vector<QString> &markalar()
{
    static const std::vector<QString> list = {
        QStringLiteral("KOLTEK"),         QStringLiteral("ANADOLU PARÇA"), QStringLiteral("MARMARA OTO"),
        QStringLiteral("EGE FREN"),       QStringLiteral("TRAKYA FİLTRE"), QStringLiteral("BOĞAZİÇİ"),
        QStringLiteral("YILDIZ SANAYİ"),  QStringLiteral("KARTAL OTO"),    QStringLiteral("ATLAS PARÇA"),
        QStringLiteral("ÇINAR OTOMOTİV"),
    };
    return list;
}


// Rounds to the nearest half: 123.26 → 246.52 → 247 → 123.5, and 123.24 → 246.48 → 246 → 123.0.
double fiyatYuvarla(double v) { return std::round(v * 2.0) / 2.0; }

// QTime::addSecs wraps past midnight, so saniye of 86400 or more folds back into the same day. The
// output is ISO, in the form yyyy-MM-ddTHH:mm:ss.
QString tarihYazi(const QDate &d, int saniye) { return QDateTime(d, QTime(0, 0).addSecs(saniye)).toString(Qt::ISODate); }

void katalog(QSqlDatabase &d, Zar &z, int parcaSayisi, bool resimler, std::vector<int> &stoklar)
{
    Hazir stok(d, QStringLiteral(
                      "INSERT INTO stoklar (kod, barkodno, adi, digeradi, marka, model, anagrup, ozelkod, birim, oem1,"
                      " oem2, oem3, oem4, oemno, ureticikodu, finishkod, dpkod, pkod, kdv, fiyat1, fiyat2, kampfiyat,"
                      " yeni, durum, kalan, verilensiparis, arama) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                      " ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING stokno"));
    // Prepared only with resimler; the null pointer is what the picture step checks.
    std::unique_ptr<Hazir> resim;
    if (resimler)
        resim = std::make_unique<Hazir>(d, QStringLiteral("INSERT INTO stok_resimleri (stokno, veri) VALUES (?, ?)"));
    const auto &turler = parcaTurleri();
    // One drawing per kind and brand, reused with the code written in: drawing stays cheap.
    for (int i = 0; i < parcaSayisi; ++i) {
        // ti is kept for ozelkod and pkod as well as for the table lookup.
        const int ti = z.aralik(0, int(turler.size()) - 1);
        const ParcaTuru &tur = turler[size_t(ti)];
        const int mi = z.aralik(0, int(markalar().size()) - 1);
        const QString marka = markalar()[size_t(mi)];
        const QString model = z.sec(modeller());
        const QString konum = QString::fromUtf8(z.sec(tur.konumlar));
        // The five digits are 10000 + (i*7 % 90000) + i/90000. For i=3 that is 10021, giving
        // "FB-10021"; for i=12858, 90006 % 90000 = 6, giving 10006.
        const QString kod = QStringLiteral("%1-%2").arg(QLatin1String(tur.onek)).arg(10000 + i * 7 % 90000 + i / 90000, 5, 10, QLatin1Char('0'));
        // For example "FREN BALATASI ÖN DOBLO 1.3 MJET". An empty variant adds no space, so no
        // double space appears.
        const QString adi = QStringLiteral("%1%2 %3").arg(QString::fromUtf8(tur.ad), konum.isEmpty() ? QString() : u' ' + konum, model);
        // The first word of the model, such as "DOBLO", followed by the kind's name passed through
        // turkceKucuk.
        const QString digerAdi = QStringLiteral("%1 %2").arg(model.section(u' ', 0, 0), turkceKucuk(QString::fromUtf8(tur.ad)));
        QStringList oem;
        // Draws one to four OEM numbers and fills the rest with empty strings, so oem always has
        // four entries for the oem[0..3] uses below.
        const int oemSayisi = z.aralik(1, 4);
        for (int k = 0; k < 4; ++k)
            oem << (k < oemSayisi ? oemUret(z) : QString());
        const QString barkod = barkodUret(z);
        // The first two letters of the brand plus six digits.
        const QString uretici = QStringLiteral("%1%2").arg(marka.left(2)).arg(z.aralik(100000, 999999));
        // Uniform between the kind's bounds. For example, 180 + 0.5*1220 = 790, and fiyat2 =
        // 790*0.94 = 742.6, which rounds to 742.5.
        const double fiyat1 = fiyatYuvarla(tur.fiyatAlt + z.oran() * (tur.fiyatUst - tur.fiyatAlt));
        const double fiyat2 = fiyatYuvarla(fiyat1 * 0.94);
        // About 7% of parts get a campaign price of 70–85% of fiyat1; the rest store 0.
        const double kamp = z.olasilik(0.07) ? fiyatYuvarla(fiyat1 * (0.70 + 0.15 * z.oran())) : 0.0;
        const int yeni = z.olasilik(0.05) ? 1 : 0;
        // About 78% of parts are in stock with 1..240 units. Parts with no stock draw a durum from
        // the list, where 0 appears twice and so comes up twice as often.
        double kalan = z.olasilik(0.78) ? z.aralik(1, 240) : 0;
        int durum = 1;
        if (kalan == 0)
            durum = z.sec(std::vector<int>{0, 0, 2, 3, 4, 5});
        // Only KAPORTA parts reach the 20% draw for a KDV of 10. Because of short-circuiting,
        // other kinds use no draw here.
        const int kdv = tur.grup == std::string("KAPORTA") && z.olasilik(0.2) ? 10 : 20;
        const QString finish = QStringLiteral("F%1").arg(z.aralik(1000, 9999));
        // aramaAnahtari receives every text field in the first list and the code-like fields in
        // the second.
        const QString arama = aramaAnahtari({kod, adi, digerAdi, marka, model, oem.join(u' '), uretici, barkod, finish},
                                            {kod, oem[0], oem[1], oem[2], oem[3], barkod, uretici});
        // Values follow the INSERT's column order, and the stock number comes back through
        // RETURNING. Braced lists evaluate left to right, so the DP draw comes before the
        // verilensiparis draws. That draw gives a quarter of parts 5–60 and the rest 0.
        const int stokno = stok.id({kod, barkod, adi, digerAdi, marka, model, QString::fromUtf8(tur.grup),
                                    QStringLiteral("OK%1").arg(ti + 1, 2, 10, QLatin1Char('0')), QStringLiteral("ADET"),
                                    oem[0], oem[1], oem[2], oem[3], oem[0], uretici, finish,
                                    QStringLiteral("DP%1").arg(z.aralik(10, 99)), QStringLiteral("P%1").arg(ti + 1),
                                    kdv, fiyat1, fiyat2, kamp, yeni, durum, kalan, double(z.aralik(0, 3) == 0 ? z.aralik(5, 60) : 0),
                                    arama});
        // Numbers are appended in insertion order after anything the caller already had in
        // stoklar.
        stoklar.push_back(stokno);
        // The olasilik draw happens only when pictures are on, so the same seed yields a different
        // catalogue from the second part onward depending on resimler. About 88% of parts get a
        // picture.
        if (resim && !z.olasilik(0.12)) {
            // The picture uses the part's brand colour, through the same mi index as the brand
            // name.
            const QImage img = parcaResmi(tur.sekil, kod, marka, markaRenkleri()[size_t(mi)]);
            resim->calistir({stokno, jpegYaz(img, 70)});
        }
    }
}

} // namespace server::demo
