// Order lists in .xlsx workbooks: the first sheet read through libzip and QXmlStreamReader, and
// the lines that failed written back with libxlsxwriter.

#include "listetablosu.h"

#include <QFile>
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace siparis {

namespace {

// These are caps on a single read: a part may hold at most 64 MiB uncompressed, and the sheet may
// hold at most a million kept cells and a million shared strings. The row and column caps are the
// xlsx sheet limits.
constexpr qint64 kEnBuyukParca = 64LL * 1024 * 1024; // uncompressed bytes of one part
constexpr qsizetype kEnCokHucre = 1000000;           // cells of the sheet, and shared strings
constexpr int kEnCokSatir = 1048576;
constexpr int kEnCokSutun = 16384;

// Every read error goes through here and becomes a ListeHatasi carrying the reason after a fixed
// prefix.
[[noreturn]] void Hata(const QString &neden)
{
    throw ListeHatasi{QStringLiteral("Dosya okunamadı: %1").arg(neden)};
}

struct ZipKapat {
    // zip_discard closes the read-only archive without writing anything back.
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct ZipDosyaKapat {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

class Arsiv
{
public:
    explicit Arsiv(const QByteArray &bayt)
    {
        // The PK check rejects a non-zip file before libzip sees it. The buffer source is created
        // with freep 0, so it neither copies nor frees the bytes, and bayt must outlive the Arsiv.
        if (!bayt.startsWith("PK"))
            Hata(QStringLiteral("bir Excel (.xlsx) dosyası değil ya da bozuk."));
        zip_error_t hata;
        zip_error_init(&hata);
        zip_source_t *kaynak = zip_source_buffer_create(bayt.constData(), static_cast<zip_uint64_t>(bayt.size()), 0, &hata);
        if (!kaynak) {
            zip_error_fini(&hata);
            Hata(QStringLiteral("dosya belleğe alınamadı."));
        }
        zip_t *z = zip_open_from_source(kaynak, ZIP_RDONLY, &hata);
        zip_error_fini(&hata);
        if (!z) {
            // On open failure the archive never took the source, so it is freed here.
            zip_source_free(kaynak);
            Hata(QStringLiteral("bir Excel (.xlsx) dosyası değil ya da bozuk."));
        }
        m_zip.reset(z);
    }

    bool Var(const QString &ad) const { return Bul(ad) >= 0; }

    // The part's bytes, at most kEnBuyukParca of them.
    QByteArray Oku(const QString &ad) const
    {
        // Part names are matched ignoring case, so XL/Workbook.xml finds xl/workbook.xml.
        const zip_int64_t i = Bul(ad);
        if (i < 0)
            Hata(QStringLiteral("%1 bulunamadı.").arg(ad));
        std::unique_ptr<zip_file_t, ZipDosyaKapat> f(zip_fopen_index(m_zip.get(), static_cast<zip_uint64_t>(i), 0));
        if (!f)
            Hata(QStringLiteral("%1 açılamadı (şifreli ya da desteklenmeyen sıkıştırma).").arg(ad));
        QByteArray out;
        char tampon[65536];
        // The part is read in 64 KiB chunks, and the size is checked before each append, so a part
        // that inflates past the cap fails before being held whole.
        for (;;) {
            const zip_int64_t n = zip_fread(f.get(), tampon, sizeof tampon);
            // A negative count is a read error in the compressed data.
            if (n < 0)
                Hata(QStringLiteral("%1 bozuk.").arg(ad));
            if (n == 0)
                break;
            if (out.size() + n > kEnBuyukParca)
                Hata(QStringLiteral("%1 çok büyük.").arg(ad));
            out.append(tampon, static_cast<qsizetype>(n));
        }
        return out;
    }

private:
    zip_int64_t Bul(const QString &ad) const
    {
        const QByteArray a = ad.toUtf8();
        return zip_name_locate(m_zip.get(), a.constData(), ZIP_FL_NOCASE);
    }

    std::unique_ptr<zip_t, ZipKapat> m_zip;
};

void XmlKontrol(const QXmlStreamReader &x, const QString &parca)
{
    // Each XML reader loop is followed by this check, so malformed XML is reported with its part
    // and line instead of being read as a short document.
    if (x.hasError())
        Hata(QStringLiteral("%1 bozuk (satır %2).").arg(parca).arg(x.lineNumber()));
}

// "xl/workbook.xml" -> "xl/"
QString Klasor(const QString &parca)
{
    const qsizetype p = parca.lastIndexOf(QLatin1Char('/'));
    // A name with no slash lies at the package root, so its folder is empty.
    return p < 0 ? QString() : parca.left(p + 1);
}

// A relationship's target, relative to the folder of the part that owns it, as a part name.
QString HedefYolu(const QString &klasor, const QString &hedef)
{
    // A leading slash makes the target package-absolute. "." is dropped, and ".." removes one
    // folder but never goes above the root. For example, folder xl/ with target
    // ../docProps/app.xml gives docProps/app.xml, and /xl/worksheets/sheet1.xml gives
    // xl/worksheets/sheet1.xml.
    const QString tam = hedef.startsWith(QLatin1Char('/')) ? hedef.mid(1) : klasor + hedef;
    QStringList parcalar;
    for (const QString &p : tam.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            if (!parcalar.isEmpty())
                parcalar.removeLast();
            continue;
        }
        parcalar << p;
    }
    return parcalar.join(QLatin1Char('/'));
}

// The target of the relationship with the given id, or whose type ends with `turSonu`.
QString Iliski(const Arsiv &a, const QString &relsParcasi, const QString &id, const QString &turSonu)
{
    // A missing relationships part is not an error; the callers then fall back to default part
    // names.
    if (!a.Var(relsParcasi))
        return {};
    QXmlStreamReader x(a.Oku(relsParcasi));
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement || x.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes at = x.attributes();
        // External targets are skipped because they are not parts of the package.
        if (at.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        // When an id is given it is the only criterion; otherwise the first Relationship whose
        // Type ends with turSonu wins.
        const bool uyar = !id.isEmpty() ? at.value(QLatin1String("Id")) == id
                                        : at.value(QLatin1String("Type")).endsWith(turSonu);
        if (uyar)
            return at.value(QLatin1String("Target")).toString();
    }
    XmlKontrol(x, relsParcasi);
    return {};
}

QString IliskiDosyasi(const QString &parca)
{
    const qsizetype p = parca.lastIndexOf(QLatin1Char('/'));
    return Klasor(parca) + QStringLiteral("_rels/") + parca.mid(p + 1) + QStringLiteral(".rels");
}

// The first sheet's part: the workbook found from the package's relationships, its first
// <sheet>, that sheet's relationship; xl/worksheets/sheet1.xml when any of it is missing.
QString IlkSayfa(const Arsiv &a, QString &kitap)
{
    kitap = QStringLiteral("xl/workbook.xml");
    // The package relationships are resolved against an empty folder because _rels/.rels belongs
    // to the root.
    const QString ana = Iliski(a, QStringLiteral("_rels/.rels"), {}, QStringLiteral("/officeDocument"));
    if (!ana.isEmpty() && a.Var(HedefYolu({}, ana)))
        kitap = HedefYolu({}, ana);
    if (a.Var(kitap)) {
        QString id;
        QXmlStreamReader x(a.Oku(kitap));
        // Only the first sheet element is examined. If it has no namespaced id, the loop stops and
        // the fallback part name is used.
        while (!x.atEnd() && id.isEmpty()) {
            if (x.readNext() != QXmlStreamReader::StartElement || x.name() != QLatin1String("sheet"))
                continue;
            // The id attribute is matched by local name under any namespace, so the workbook's
            // prefix does not matter, but an unnamespaced id is ignored.
            for (const QXmlStreamAttribute &at : x.attributes())
                if (at.name() == QLatin1String("id") && !at.namespaceUri().isEmpty())
                    id = at.value().toString();
            if (id.isEmpty())
                break;
        }
        XmlKontrol(x, kitap);
        if (!id.isEmpty()) {
            const QString hedef = Iliski(a, IliskiDosyasi(kitap), id, {});
            if (!hedef.isEmpty()) {
                const QString sayfa = HedefYolu(Klasor(kitap), hedef);
                if (a.Var(sayfa))
                    return sayfa;
            }
        }
    }
    const QString yedek = QStringLiteral("xl/worksheets/sheet1.xml");
    if (a.Var(yedek))
        return yedek;
    // Before failing, an OpenDocument file is recognised by its mimetype part so the message can
    // tell the user how to resave it.
    if (a.Var(QStringLiteral("mimetype")) && a.Oku(QStringLiteral("mimetype")).contains("opendocument"))
        Hata(QStringLiteral("OpenDocument tablosu (.ods); Excel (.xlsx) ya da CSV olarak kaydedip yeniden deneyin."));
    Hata(QStringLiteral("dosyada çalışma sayfası bulunamadı."));
}

// The text of an <si> or <is>: its <t> and the <t> of its runs, phonetic hints left out.
QString ZenginMetin(QXmlStreamReader &x)
{
    // The opening element's name is remembered so the loop stops at its own end tag. fonetik
    // counts the open rPh elements, so any t inside them is skipped.
    const QString kapanis = x.name().toString();
    QString s;
    int fonetik = 0;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (x.name() == QLatin1String("rPh"))
                ++fonetik;
            else if (x.name() == QLatin1String("t") && fonetik == 0)
                s += x.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (t == QXmlStreamReader::EndElement) {
            if (x.name() == QLatin1String("rPh"))
                --fonetik;
            else if (x.name() == kapanis)
                break;
        }
    }
    return s;
}

QStringList PaylasilanMetinler(const Arsiv &a, const QString &kitap)
{
    QString parca = QStringLiteral("xl/sharedStrings.xml");
    // The default shared-strings part is replaced by the workbook's relationship target when that
    // part exists. A workbook with no shared strings gives an empty list, and any s cell then
    // fails as malformed.
    const QString hedef = Iliski(a, IliskiDosyasi(kitap), {}, QStringLiteral("/sharedStrings"));
    if (!hedef.isEmpty() && a.Var(HedefYolu(Klasor(kitap), hedef)))
        parca = HedefYolu(Klasor(kitap), hedef);
    QStringList liste;
    if (!a.Var(parca))
        return liste;
    QXmlStreamReader x(a.Oku(parca));
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("si")) {
            // The size is checked before the append, so the list never exceeds kEnCokHucre
            // entries.
            if (liste.size() >= kEnCokHucre)
                Hata(QStringLiteral("%1 çok büyük.").arg(parca));
            liste << ZenginMetin(x);
        }
    }
    XmlKontrol(x, parca);
    return liste;
}

// "C7" -> column 2, row 7 (row 0 when the reference has no digits).
bool HucreAdresi(QStringView r, int *sutun, int *satir)
{
    // At most four letters are read, and a fifth letter then fails in the digit loop. Letters add
    // up in base 26 from A=1, so C gives 3 and AA gives 27; the stored column is one less.
    qsizetype i = 0;
    int c = 0;
    for (; i < r.size() && i < 4; ++i) {
        const QChar ch = r[i].toUpper();
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z'))
            break;
        c = c * 26 + (ch.unicode() - 'A' + 1);
    }
    // A reference with no letters, or one past column 16384, is not an address.
    if (i == 0 || c > kEnCokSutun)
        return false;
    int s = 0;
    const qsizetype rakamBasi = i;
    for (; i < r.size(); ++i) {
        const QChar ch = r[i];
        // More than eight digits fails before the value can overflow an int.
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9') || i - rakamBasi >= 8)
            return false;
        s = s * 10 + (ch.unicode() - '0');
    }
    // Only an upper bound is checked here; a row of 0 tells the caller the reference gave no row
    // number.
    if (s > kEnCokSatir)
        return false;
    *sutun = c - 1;
    *satir = s;
    return true;
}

// A number as the digits a person would see in Excel: 8690000000012, 1000, "2,5".
QString SayiYazisi(double d, const QString &ham)
{
    // Whole values below 2^53 are printed as integers, so 8690000000012 does not turn into
    // exponent form.
    if (std::floor(d) == d && std::fabs(d) < 9007199254740992.0)
        return QString::number(static_cast<qint64>(d));
    // A larger whole value keeps the cell's raw text when that text is only digits with an
    // optional leading minus, so a long barcode is not rounded through the double.
    bool tamSayi = !ham.isEmpty();
    for (qsizetype i = 0; i < ham.size(); ++i)
        tamSayi = tamSayi && (ham[i].isDigit() || (i == 0 && ham[i] == QLatin1Char('-')));
    if (tamSayi)
        return ham;
    // Other numbers get 15 significant digits and a comma as the decimal mark, so 2.5 becomes 2,5.
    QString s = QString::number(d, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// The sheet XML is walked once, tracking the open row and a running column. A row without r takes
// the previous row's number plus one, unless its first addressed cell supplies one. A cell without
// r takes the next column.
QList<ic::TabloSatiri> SayfaHucreleri(const Arsiv &a, const QString &parca, const QStringList &metinler)
{
    QList<ic::TabloSatiri> tablo;
    qsizetype hucreler = 0;
    int oncekiSatir = 0;
    QXmlStreamReader x(a.Oku(parca));
    auto bozuk = [&](const QString &neden) {
        Hata(QStringLiteral("%1 bozuk (%2, satır %3).").arg(parca, neden).arg(x.lineNumber()));
    };
    ic::TabloSatiri satir;
    bool satirda = false;
    bool satirNoBelli = false;
    int sutun = -1;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("row") && satirda) {
            // A row whose cells were all dropped is left out, but its number still counts for the
            // next unnumbered row.
            if (!satir.hucreler.isEmpty())
                tablo << satir;
            oncekiSatir = satir.no;
            satirda = false;
            continue;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QLatin1String("row")) {
            satir = {};
            satirda = true;
            sutun = -1;
            const QStringView r = x.attributes().value(QLatin1String("r"));
            satirNoBelli = !r.isEmpty();
            if (satirNoBelli) {
                bool ok = false;
                satir.no = r.toInt(&ok);
                // A row number that is not an integer in 1 to 1048576 makes the sheet malformed.
                if (!ok || satir.no < 1 || satir.no > kEnCokSatir)
                    bozuk(QStringLiteral("satır numarası"));
            } else {
                satir.no = oncekiSatir + 1;
            }
            continue;
        }
        if (x.name() != QLatin1String("c") || !satirda)
            continue;

        const QXmlStreamAttributes at = x.attributes();
        const QStringView r = at.value(QLatin1String("r"));
        if (r.isEmpty()) {
            // sutun starts at -1 in each row, so the first unaddressed cell is column 0 and each
            // later one follows the previous cell.
            ++sutun;
        } else {
            int adresSatiri = 0;
            if (!HucreAdresi(r, &sutun, &adresSatiri))
                bozuk(QStringLiteral("hücre adresi"));
            // Only the first addressed cell can number an unnumbered row. For example, an
            // unnumbered row after row 4 starts as 5, and a first cell at B9 renumbers it 9.
            if (!satirNoBelli && adresSatiri > 0) {
                satir.no = adresSatiri;
                satirNoBelli = true;
            }
        }
        if (sutun >= kEnCokSutun)
            bozuk(QStringLiteral("sütun sayısı"));
        const QString tur = at.value(QLatin1String("t")).toString();
        QString v;
        bool vVar = false;
        QString satirIci;
        // The cell's children are read up to its own end tag: v is kept, is gives inline text, and
        // anything else, such as f, is skipped whole.
        while (!x.atEnd()) {
            const auto u = x.readNext();
            if (u == QXmlStreamReader::EndElement && x.name() == QLatin1String("c"))
                break;
            if (u != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == QLatin1String("v")) {
                v = x.readElementText(QXmlStreamReader::IncludeChildElements);
                vVar = true;
            } else if (x.name() == QLatin1String("is")) {
                satirIci = ZenginMetin(x);
            } else {
                x.skipCurrentElement();
            }
        }
        XmlKontrol(x, parca);

        ic::Hucre h;
        h.sutun = sutun;
        // inlineStr uses the is text even without a v; any other type with no v is dropped.
        if (tur == QLatin1String("inlineStr")) {
            h.yazi = satirIci;
        } else if (!vVar) {
            continue;
        } else if (tur == QLatin1String("s")) {
            bool ok = false;
            const qsizetype i = v.trimmed().toLongLong(&ok);
            // A shared-string index outside the list makes the sheet malformed rather than giving
            // an empty cell.
            if (!ok || i < 0 || i >= metinler.size())
                bozuk(QStringLiteral("paylaşılan metin"));
            h.yazi = metinler[i];
        } else if (tur == QLatin1String("b")) {
            // Booleans become the words DOĞRU and YANLIŞ.
            h.yazi = v.trimmed() == QLatin1String("1") ? QStringLiteral("DOĞRU") : QStringLiteral("YANLIŞ");
        } else if (tur.isEmpty() || tur == QLatin1String("n")) {
            bool ok = false;
            const double d = v.trimmed().toDouble(&ok);
            // A value that does not parse, or is infinite or NaN, is kept as text instead of being
            // treated as a number.
            if (ok && std::isfinite(d)) {
                h.sayi = true;
                h.deger = d;
                h.yazi = SayiYazisi(d, v.trimmed());
            } else {
                h.yazi = v;
            }
        } else { // "str" (a formula's text), "e" (an error such as #N/A), "d" (an ISO date)
            h.yazi = v;
        }
        // Blank-looking cells are dropped before counting, so only kept cells count toward the
        // cap.
        if (h.yazi.trimmed().isEmpty())
            continue;
        if (++hucreler > kEnCokHucre)
            Hata(QStringLiteral("sayfada çok fazla hücre var."));
        satir.hucreler << h;
    }
    XmlKontrol(x, parca);
    return tablo;
}

struct KitapKapat {
    // workbook_close both writes and frees the workbook, so this deleter takes effect only when an
    // error unwinds before the explicit close.
    void operator()(lxw_workbook *wb) const { workbook_close(wb); }
};

} // namespace

OkunanListe XlsxOku(const QByteArray &bayt)
{
    // The Arsiv borrows bayt's data, which stays valid for the whole call. The workbook part
    // chosen by IlkSayfa is also used to find the shared strings.
    const Arsiv a(bayt);
    QString kitap;
    const QString sayfa = IlkSayfa(a, kitap);
    const QStringList metinler = PaylasilanMetinler(a, kitap);
    return ic::SatirlaraCevir(SayfaHucreleri(a, sayfa, metinler));
}

void HatalilariXlsxYaz(const QString &yol, const QList<HataliSatir> &satirlar)
{
    auto hata = [&yol](const QString &neden) {
        throw ListeHatasi{QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(yol, neden)};
    };
    if (yol.isEmpty())
        hata(QStringLiteral("dosya adı yok"));
    // One row is taken by the header, so at most LXW_ROW_MAX - 1 lines fit.
    if (satirlar.size() + 1 > static_cast<qsizetype>(LXW_ROW_MAX))
        hata(QStringLiteral("satır sayısı çok fazla"));

    // Written beside the target and moved over it only when complete.
    const QString yarim = yol + QStringLiteral(".part");
    // encodeName gives the path in the local 8-bit encoding that libxlsxwriter and std::rename
    // take.
    const QByteArray yarimAd = QFile::encodeName(yarim);
    struct Temizle {
        QString dosya;
        // The .part file is removed on every exit. After a successful rename it no longer exists
        // under that name, so the remove then does nothing.
        ~Temizle() { QFile::remove(dosya); }
    } temizle{yarim};
    std::unique_ptr<lxw_workbook, KitapKapat> kitap(workbook_new(yarimAd.constData()));
    if (!kitap)
        hata(QStringLiteral("çalışma kitabı oluşturulamadı"));
    lxw_workbook *wb = kitap.get();
    lxw_worksheet *ws = workbook_add_worksheet(wb, QStringLiteral("Hatalı Satırlar").toUtf8().constData());
    if (!ws)
        hata(QStringLiteral("sayfa oluşturulamadı"));
    lxw_format *kalin = workbook_add_format(wb);
    format_set_bold(kalin);

    // err keeps the first failing write. Once it is set, later writes are skipped, and it is
    // reported after the loop.
    lxw_error err = LXW_NO_ERROR;
    auto yaz = [&](lxw_row_t r, lxw_col_t c, const QString &s, lxw_format *f) {
        // Empty strings are not written, which leaves the cell blank. Text is cut to 32767
        // characters, the most one cell can hold.
        if (err == LXW_NO_ERROR && !s.isEmpty())
            err = worksheet_write_string(ws, r, c, s.left(32767).toUtf8().constData(), f);
    };
    yaz(0, 0, QStringLiteral("Satır"), kalin);
    yaz(0, 1, QStringLiteral("Kod"), kalin);
    yaz(0, 2, QStringLiteral("Miktar"), kalin);
    yaz(0, 3, QStringLiteral("Sonuç"), kalin);
    worksheet_set_column(ws, 0, 0, 8, nullptr);
    worksheet_set_column(ws, 1, 1, 24, nullptr);
    worksheet_set_column(ws, 2, 2, 10, nullptr);
    worksheet_set_column(ws, 3, 3, 60, nullptr);
    // Freezes the header row.
    worksheet_freeze_panes(ws, 1, 0);
    lxw_row_t r = 1;
    for (const HataliSatir &s : satirlar) {
        // A line number of zero or less leaves column A blank.
        if (err == LXW_NO_ERROR && s.satirNo > 0)
            err = worksheet_write_number(ws, r, 0, s.satirNo, nullptr);
        // Codes and quantities as text: a barcode keeps its digits, "2,5" stays as written.
        yaz(r, 1, s.kod, nullptr);
        yaz(r, 2, s.miktarYazisi, nullptr);
        yaz(r, 3, s.sonuc, nullptr);
        ++r;
    }
    if (err != LXW_NO_ERROR)
        hata(QString::fromUtf8(lxw_strerror(err)));
    // release hands the workbook to this explicit close so the deleter does not close it again.
    // The file is written here, so this close's error is checked too.
    const lxw_error kapandi = workbook_close(kitap.release());
    if (kapandi != LXW_NO_ERROR)
        hata(QString::fromUtf8(lxw_strerror(kapandi)));
    // If the rename fails, temizle removes the .part file and the target is left as it was.
    if (std::rename(yarimAd.constData(), QFile::encodeName(yol).constData()) != 0)
        hata(QStringLiteral("dosya taşınamadı"));
}

} // namespace siparis
