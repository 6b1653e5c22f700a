// Reading order lists: text layouts, encodings, quantities, .xlsx workbooks (written here with
// libxlsxwriter or put together by hand with libzip), broken files, and the failed lines written
// back to a workbook.

#include "ordering/siparislistesi.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>
#include <zip.h>

using namespace siparis;

namespace {

// "2:ABC=2,5(2.5)" per line: line number, code, quantity as written, quantity read or "!".
QString ozet(const OkunanListe &l)
{
    // Each line read becomes one entry; a valid quantity is printed with 'g' and 15 significant
    // digits, so 2.5 shows as "2.5" and 1000 as "1000", while an invalid one shows "!" whatever
    // number is stored.
    QStringList p;
    for (const ListeSatiri &s : l.satirlar)
        p << QString::number(s.satirNo) + ":" + s.kod + "=" + s.miktarYazisi + "("
                 + (s.miktarGecerli ? QString::number(s.miktar, 'g', 15) : QString("!")) + ")";
    return p.join(" | ");
}

using Parcalar = QList<std::pair<QString, QByteArray>>;

// A zip archive of the given parts, made with libzip.
QByteArray zipYap(const Parcalar &parcalar)
{
    // The temporary directory and the archive in it are deleted when dir goes out of scope, so the
    // archive bytes are read back before the function returns.
    QTemporaryDir dir;
    const QByteArray yol = QFile::encodeName(dir.filePath("a.zip"));
    int hata = 0;
    zip_t *z = zip_open(yol.constData(), ZIP_CREATE | ZIP_TRUNCATE, &hata);
    if (!z)
        return {};
    for (const auto &[ad, icerik] : parcalar) {
        // With freep 0, libzip neither copies nor frees the buffer and reads it only at zip_close,
        // so every icerik must stay alive until then; parcalar is held by reference for the whole
        // function.
        zip_source_t *s = zip_source_buffer(z, icerik.constData(), static_cast<zip_uint64_t>(icerik.size()), 0);
        // Part names are stored as UTF-8 with the matching flag, so names beyond ASCII keep their
        // bytes.
        zip_file_add(z, ad.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
    }
    // The archive is written only at zip_close; if that fails, zip_discard frees the still-open
    // handle without writing, and an empty array comes back.
    if (zip_close(z) != 0) {
        zip_discard(z);
        return {};
    }
    QFile f(dir.filePath("a.zip"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Package relationships that name xl/workbook.xml as the main document, used by elYapimiKitap.
const QByteArray kIliskiler =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
    "</Relationships>";

// A workbook whose first sheet (by the workbook's order) is stored as sheet2.xml, with a decoy
// sheet1.xml that must not be read, and shared strings "Kod", "Miktar" under a name of its own.
Parcalar elYapimiKitap(const QByteArray &sayfa)
{
    // "Liste" (rId9) is listed before "Eski" (rId1), so a reader must take the first sheet in
    // document order, not the lowest sheetId or sheet1.xml.
    const QByteArray kitap =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Liste\" sheetId=\"2\" r:id=\"rId9\"/><sheet name=\"Eski\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
        "</workbook>";
    // rId9's Target is absolute ("/xl/...") while rId1 and rId3 are relative to xl/, so both forms
    // must resolve; the shared strings are reachable only through rId3's relationship type.
    const QByteArray kitapIliskileri =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"ortak/metinler.xml\"/>"
        "</Relationships>";
    // Index 0 is "Kod" and index 1 is "Miktar"; t="s" cells in the sheet refer to these indices.
    const QByteArray metinler =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>Kod</t></si><si><t>Miktar</t></si></sst>";
    // The decoy's only text is YANLIS-SAYFA, so that text in a result means the wrong sheet was
    // read.
    const QByteArray yem =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>YANLIS-SAYFA</t></is></c></row></sheetData></worksheet>";
    // The decoy sits at the standard sheet1.xml path, so a reader that goes there without
    // following the relationships fails the test.
    return {{"_rels/.rels", kIliskiler},
            {"xl/workbook.xml", kitap},
            {"xl/_rels/workbook.xml.rels", kitapIliskileri},
            {"xl/worksheets/sheet1.xml", yem},
            {"xl/worksheets/sheet2.xml", sayfa},
            {"xl/ortak/metinler.xml", metinler}};
}

// Wraps raw row markup in a minimal worksheet with the main namespace and a sheetData element.
QByteArray sayfaXml(const QByteArray &satirlar)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
           + satirlar + "</sheetData></worksheet>";
}

// An unreadable file gives empty bytes instead of stopping the test.
QByteArray dosyaBaytlari(const QString &yol)
{
    QFile f(yol);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSiparisListesi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void metin_data();
    void metin();
    void miktar_data();
    void miktar();
    void kodlama_data();
    void kodlama();
    void xlsxKutuphaneyleYazilan();
    void xlsxElYapimi();
    void hatalilarGeriOkunur();
    void hatalilarYazilamaz();
    void bozukXlsx_data();
    void bozukXlsx();
    void dosyaOku();
};

// Columns: the text given to MetniOku, whether a header line must be detected, and the ozet
// summary of the lines read.
void TestSiparisListesi::metin_data()
{
    QTest::addColumn<QString>("girdi");
    QTest::addColumn<bool>("baslik");
    QTest::addColumn<QString>("beklenen");

    // With tab as the separator, "DEF 2" stays one code with its space and "2,5" is read with a
    // decimal comma.
    QTest::newRow("sekme, ondalık virgül") << "ABC-1\t2,5\nDEF 2\t3\n" << false << "1:ABC-1=2,5(2.5) | 2:DEF 2=3(3)";
    // A dot followed by three digits is read as a thousands group, so "1.000" gives 1000; the CR
    // of CRLF does not stay on the quantity.
    QTest::newRow("noktalı virgül, CRLF") << "ABC;2,5\r\nDEF;1.000\r\n" << false << "1:ABC=2,5(2.5) | 2:DEF=1.000(1000)";
    QTest::newRow("virgül") << "ABC,2\nDEF,10\n" << false << "1:ABC=2(2) | 2:DEF=10(10)";
    // Although comma is the separator, "DEF,2,5" still yields code DEF and the quantity written
    // "2,5", read as 2.5.
    QTest::newRow("virgül, tırnaksız ondalık virgül") << "ABC,2\nDEF,2,5\nGHI,1\n" << false << "1:ABC=2(2) | 2:DEF=2,5(2.5) | 3:GHI=1(1)";
    // A third column of prices is dropped and the quantity comes from the second field.
    QTest::newRow("virgül, kod miktar fiyat") << "ABC,2,150\nDEF,3,75\n" << false << "1:ABC=2(2) | 2:DEF=3(3)";
    QTest::newRow("sep= satırı") << "sep=,\r\nABC;1,2\r\nDEF;X,3\r\n" << false << "2:ABC;1=2(2) | 3:DEF;X=3(3)";
    QTest::newRow("yalnız CR, boş satırlar") << "A;1\r\r  \rB;2\r" << false << "1:A=1(1) | 4:B=2(2)";
    // Columns are found by header name: "Stok Kodu" in the fourth column gives the code and
    // "Miktar" the quantity, and numbering continues after the header at 2.
    QTest::newRow("başlık, fazla sütun, başka sıra")
        << "Açıklama;Miktar;Fiyat;Stok Kodu\nFren balatası;4;120,50;FB-100\nDisk;1;900;FD-2\n" << true
        << "2:FB-100=4(4) | 3:FD-2=1(1)";
    QTest::newRow("başlık büyük harf, aksansız") << "PARCA NO\tADET\nX1\t2\n" << true << "2:X1=2(2)";
    QTest::newRow("başlık İngilizce") << "Quantity,Code\n5,Z-9\n" << true << "2:Z-9=5(5)";
    QTest::newRow("başlık Türkçe büyük İ") << "ÜRÜN KODU;MİKTARI\nQ;3\n" << true << "2:Q=3(3)";
    QTest::newRow("boş stok kodunda barkod")
        << "Barkod;Stok Kodu;OEM;Miktar\n8690000000012;;;3\n8690000000029;SK-1;;1\n;;1234;2\n" << true
        << "2:8690000000012=3(3) | 3:SK-1=1(1) | 4:1234=2(2)";
    // A header counts when its word is part of a longer title such as "Sipariş Miktarı"; "Ürün
    // Kodu (Stok)" wins over "Müşteri Kodu" as the code column.
    QTest::newRow("başlık adın parçası") << "Açıklama;Sipariş Miktarı;Müşteri Kodu;Ürün Kodu (Stok)\nBalata;3;M-1;FB-1\n" << true
                                         << "2:FB-1=3(3)";
    // Codes that merely begin like header words ("OEM", "ADET") do not make the first line a
    // header.
    QTest::newRow("adı andıran kodlar başlık değil") << "OEM-5521;2\nADETLI-1;3\n" << false << "1:OEM-5521=2(2) | 2:ADETLI-1=3(3)";
    QTest::newRow("başlık üstünde başlık satırları") << "SİPARİŞ LİSTESİ\n\nTarih:;12.03.2026\nAdet;Açıklama;Kod\n2;x;A\n" << true
                                                    << "5:A=2(2)";
    // Once a data line has been read, a later "Kod;Miktar" line is plain data with an invalid
    // quantity.
    QTest::newRow("veri satırının altında başlık aranmaz") << "A;1;x\nKod;Miktar\n" << false << "1:A=1(1) | 2:Kod=Miktar(!)";
    QTest::newRow("yalnız miktar başlığı") << "Adet;Parça\n2;ABC\n" << true << "2:ABC=2(2)";
    // Quoted fields may hold the separator, and a doubled quote inside quotes becomes one quote.
    QTest::newRow("tırnaklı alanlar") << "\"AB;C\";\"2,5\"\n\"X \"\"Y\"\"\";1\n" << false
                                      << "1:AB;C=2,5(2.5) | 2:X \"Y\"=1(1)";
    // The newline inside quotes stays in the field, but the line count still advances past it, so
    // B is numbered 4.
    QTest::newRow("tırnakta satır sonu") << "Kod;Miktar;Not\nA;1;\"iki\nsatır\"\nB;2\n" << true << "2:A=1(1) | 4:B=2(2)";
    QTest::newRow("kapanmayan tırnak satırı yutmaz") << "\"ABC;2\nDEF;3\n" << false << "1:ABC;2=(!) | 2:DEF=3(3)";
    // A line holding only a code is kept, with an empty, invalid quantity.
    QTest::newRow("yalnız kod") << "ABC\nDEF;2\n" << false << "1:ABC=(!) | 2:DEF=2(2)";
    // A quantity without a code is kept, while a line of only separators produces nothing.
    QTest::newRow("kodsuz miktar kalır") << "Kod;Miktar\n;4\n;;\n" << true << "2:=4(4)";
    // Zero, negatives, words, exponents, inf, nan, repeated decimal commas and empty text all give
    // an invalid quantity, but the written text is kept.
    QTest::newRow("kötü miktarlar") << "A;0\nB;-1\nC;iki\nD;1e3\nE;inf\nF;nan\nG;1,2,3\nH;\n" << false
                                    << "1:A=0(!) | 2:B=-1(!) | 3:C=iki(!) | 4:D=1e3(!) | 5:E=inf(!) | 6:F=nan(!) | 7:G=1,2,3(!) | 8:H=(!)";
    // A leading U+FEFF is ignored, so the header is still recognised.
    QTest::newRow("BOM karakteri") << QString(QChar(0xFEFF)) + "Kod\tMiktar\nA\t1" << true << "2:A=1(1)";
    QTest::newRow("boş") << "\n\n" << false << "";
}

void TestSiparisListesi::metin()
{
    QFETCH(QString, girdi);
    QFETCH(bool, baslik);
    QFETCH(QString, beklenen);
    const OkunanListe l = MetniOku(girdi);
    QCOMPARE(ozet(l), beklenen);
    QCOMPARE(l.baslikVardi, baslik);
}

// Columns: the text given to MiktarOku, whether it is accepted, and the value expected when it is.
void TestSiparisListesi::miktar_data()
{
    QTest::addColumn<QString>("yazi");
    QTest::addColumn<bool>("okundu");
    QTest::addColumn<double>("deger");

    QTest::newRow("tam") << "2" << true << 2.0;
    QTest::newRow("virgül") << "2,5" << true << 2.5;
    QTest::newRow("nokta") << "2.5" << true << 2.5;
    // A lone dot before exactly three digits is a thousands mark (1000), whereas "0.250" with a
    // leading zero and "12.50" with two digits are decimals.
    QTest::newRow("binlik nokta") << "1.000" << true << 1000.0;
    QTest::newRow("sıfırla başlayan nokta") << "0.250" << true << 0.25;
    QTest::newRow("iki ondalık nokta") << "12.50" << true << 12.5;
    // When both marks appear, the later one is the decimal mark: "1.000,5" and "1,000.5" both give
    // 1000.5.
    QTest::newRow("Türkçe") << "1.000,5" << true << 1000.5;
    QTest::newRow("İngilizce") << "1,000.5" << true << 1000.5;
    QTest::newRow("çok binlik") << "1.000.000" << true << 1000000.0;
    // Ordinary and no-break spaces between digits are treated as group separators.
    QTest::newRow("boşluklu") << " 1 000 " << true << 1000.0;
    QTest::newRow("bölünmez boşluk") << QString("1") + QChar(0x00A0) + "500,25" << true << 1500.25;
    // Unlike the dot, a lone comma before three digits stays a decimal comma, so "1,000" is 1.
    QTest::newRow("tek virgül binlik sayılmaz") << "1,000" << true << 1.0;
    // MiktarOku accepts negatives; the "kötü miktarlar" row shows that a list line still marks
    // them invalid.
    QTest::newRow("eksi") << "-3" << true << -3.0;
    // Unit text after the number is dropped, but text with no number at all is rejected.
    QTest::newRow("birimli") << "2 Adet" << true << 2.0;
    QTest::newRow("birimli ondalık") << "1,5ad." << true << 1.5;
    QTest::newRow("yalnız birim") << "adet" << false << 0.0;
    QTest::newRow("yanlış gruplar") << "1.00.0" << false << 0.0;
    QTest::newRow("iki ondalık") << "1,5,5.2" << false << 0.0;
    QTest::newRow("üs") << "1e3" << false << 0.0;
    QTest::newRow("sonsuz") << "inf" << false << 0.0;
    // 400 digits are rejected rather than read as a huge double.
    QTest::newRow("çok uzun") << QString(400, '9') << false << 0.0;
    QTest::newRow("yalnız virgül") << "," << false << 0.0;
    QTest::newRow("virgülle biten") << "2," << false << 0.0;
    QTest::newRow("boş") << "" << false << 0.0;
}

void TestSiparisListesi::miktar()
{
    QFETCH(QString, yazi);
    QFETCH(bool, okundu);
    QFETCH(double, deger);
    // d starts at a sentinel and is compared only on success, so these rows leave open what
    // MiktarOku puts in d on failure.
    double d = -12345;
    QCOMPARE(MiktarOku(yazi, d), okundu);
    if (okundu)
        QCOMPARE(d, deger);
}

void TestSiparisListesi::kodlama_data()
{
    QTest::addColumn<QByteArray>("bayt");

    // The same text, in six byte forms, must decode to the same two lines with its Turkish letters
    // intact.
    const QString metin = "Ürün Kodu;Miktar\r\nŞĞÜİ-1;2,5\r\nışçö;1\r\n";
    const QByteArray utf8 = metin.toUtf8();
    QTest::newRow("UTF-8") << utf8;
    QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF") + utf8;
    // The encoders are built without the BOM flag, so the BOM rows prepend it by hand and the last
    // UTF-16 row has none at all.
    QStringEncoder le(QStringConverter::Utf16LE);
    QStringEncoder be(QStringConverter::Utf16BE);
    QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFE") + QByteArray(le.encode(metin));
    QTest::newRow("UTF-16BE") << QByteArray("\xFE\xFF") + QByteArray(be.encode(metin));
    QTest::newRow("UTF-16LE, BOM'suz") << QByteArray(le.encode(metin));
    // The same text in single-byte Windows-1254, with no marker of its encoding.
    QTest::newRow("Windows-1254") << QByteArray("\xDCr\xFCn Kodu;Miktar\r\n\xDE\xD0\xDC\xDD-1;2,5\r\n\xFD\xFE\xE7\xF6;1\r\n");
}

void TestSiparisListesi::kodlama()
{
    QFETCH(QByteArray, bayt);
    // CsvOku takes raw bytes, unlike MetniOku, so it has to settle the encoding before splitting
    // lines.
    const OkunanListe l = CsvOku(bayt);
    QVERIFY(l.baslikVardi);
    QCOMPARE(ozet(l), "2:ŞĞÜİ-1=2,5(2.5) | 3:ışçö=1(1)");
}

// A workbook as a spreadsheet program writes it: shared strings (one of them in rich-text runs),
// numbers (a barcode, 1E+3, 2.5), a formula's text, a boolean, a second sheet that is not read.
void TestSiparisListesi::xlsxKutuphaneyleYazilan()
{
    QTemporaryDir dir;
    const QString yol = dir.filePath("liste.xlsx");
    // libxlsxwriter writes the file only at workbook_close, which also frees the handle.
    lxw_workbook *wb = workbook_new(QFile::encodeName(yol).constData());
    QVERIFY(wb);
    // The first added sheet is the one read; the second holds a decoy string.
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sipariş");
    lxw_worksheet *ikinci = workbook_add_worksheet(wb, "Diğer");
    worksheet_write_string(ikinci, 0, 0, "YANLIS-SAYFA", nullptr);
    // Row 0 is the header, with Adet in column B and Barkod in column D; Barkod supplies the code.
    worksheet_write_string(ws, 0, 0, "Açıklama", nullptr);
    worksheet_write_string(ws, 0, 1, "Adet", nullptr);
    worksheet_write_string(ws, 0, 3, "Barkod", nullptr);
    worksheet_write_string(ws, 1, 0, "Balata", nullptr);
    // 1e3 stored as a number must read as "1000", and the barcode 8690000000012 must come back
    // without an exponent or a fraction.
    worksheet_write_number(ws, 1, 1, 1e3, nullptr);
    worksheet_write_number(ws, 1, 3, 8690000000012.0, nullptr);
    worksheet_write_number(ws, 2, 1, 2.5, nullptr);
    lxw_format *kalin = workbook_add_format(wb);
    format_set_bold(kalin);
    // The tuple's string field is a non-const char pointer, so writable arrays hold the bold "ŞK-"
    // and plain "77" runs, which the reader must join into "ŞK-77".
    char parca1[] = "ŞK-";
    char parca2[] = "77";
    lxw_rich_string_tuple r1 = {kalin, parca1};
    lxw_rich_string_tuple r2 = {nullptr, parca2};
    // The run list ends with a null pointer.
    lxw_rich_string_tuple *zengin[] = {&r1, &r2, nullptr};
    worksheet_write_rich_string(ws, 2, 3, zengin, nullptr);
    // Sheet row 4 (index 3) is left empty and produces nothing, so this line is numbered 5.
    worksheet_write_string(ws, 4, 1, "2,5", nullptr);
    // The reader takes the cached result "F-1"; the formula itself is not evaluated.
    worksheet_write_formula_str(ws, 4, 3, "=\"F\"&\"-1\"", nullptr, "F-1");
    // A true boolean comes back as "DOĞRU", which is not a quantity.
    worksheet_write_boolean(ws, 5, 1, 1, nullptr);
    worksheet_write_string(ws, 5, 3, "B", nullptr);
    // -2 is an invalid quantity, and the number 123.5 used as a code is written with a decimal
    // comma, "123,5".
    worksheet_write_number(ws, 6, 1, -2, nullptr);
    worksheet_write_number(ws, 6, 3, 123.5, nullptr);
    QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

    const OkunanListe l = XlsxOku(dosyaBaytlari(yol));
    QVERIFY(l.baslikVardi);
    QCOMPARE(ozet(l), "2:8690000000012=1000(1000) | 3:ŞK-77=2,5(2.5) | 5:F-1=2,5(2.5) | 6:B=DOĞRU(!) | 7:123,5=-2(!)");
}

// Inline strings, cells and rows without a reference, element prefixes, the first sheet and the
// shared strings found through the workbook's relationships.
void TestSiparisListesi::xlsxElYapimi()
{
    // The first row uses shared strings 0 and 1 as the header; the second joins runs "AB " (kept
    // by xml:space) and "C" and drops the rPh reading; the r="7" row lists B7 before A7, so cells
    // are placed by reference; rows without r continue at 8 and 9, and an error cell's "#N/A"
    // stays as invalid text.
    const QByteArray sayfa =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<x:row><x:c t=\"s\"><x:v>0</x:v></x:c><x:c t=\"s\"><x:v>1</x:v></x:c></x:row>"
        "<x:row><x:c t=\"inlineStr\"><x:is><x:r><x:t xml:space=\"preserve\">AB </x:t></x:r><x:r><x:t>C</x:t></x:r>"
        "<x:rPh><x:t>okunuş</x:t></x:rPh></x:is></x:c><x:c><x:v>1E+3</x:v></x:c></x:row>"
        "<x:row r=\"7\"><x:c r=\"B7\"><x:v>4</x:v></x:c><x:c r=\"A7\" t=\"inlineStr\"><x:is><x:t>D</x:t></x:is></x:c></x:row>"
        "<x:row><x:c t=\"inlineStr\"><x:is><x:t>E</x:t></x:is></x:c><x:c t=\"e\"><x:v>#N/A</x:v></x:c></x:row>"
        "<x:row><x:c><x:v>8.690000000012E+12</x:v></x:c><x:c><x:v>0.5</x:v></x:c></x:row>"
        "</x:sheetData></x:worksheet>";
    // 8.690000000012E+12 must come back as 8690000000012 and the number 0.5 as the text "0,5".
    const OkunanListe l = XlsxOku(zipYap(elYapimiKitap(sayfa)));
    QVERIFY(l.baslikVardi);
    QCOMPARE(ozet(l), "2:AB C=1000(1000) | 7:D=4(4) | 8:E=#N/A(!) | 9:8690000000012=0,5(0.5)");

    // No relationships at all: the usual first sheet's name.
    const OkunanListe yedek = XlsxOku(zipYap({{"xl/worksheets/sheet1.xml", sayfaXml("<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>Z</t></is></c></row>")}}));
    // With only sheet1.xml and no relationships or shared strings, the row takes number 3 from
    // r="3" and a lone code cell gives an empty, invalid quantity.
    QCOMPARE(ozet(yedek), "3:Z=(!)");
}

void TestSiparisListesi::hatalilarGeriOkunur()
{
    QTemporaryDir dir;
    const QString yol = dir.filePath("hatalılar.xlsx");
    // Each entry holds line number, code, quantity text and result; the leading zero of the first
    // code must survive as text.
    const QList<HataliSatir> satirlar{{3, "08690000000012", "2,5", "Bulunamadı"},
                                      {7, "ŞĞÜ-1", "iki", "Miktar geçersiz"},
                                      {9, "X", "", "Birden çok parça: A, B"}};
    HatalilariXlsxYaz(yol, satirlar);
    // After a successful write, no ".part" file may remain beside the target.
    QVERIFY(!QFile::exists(yol + ".part"));
    // The written header row makes baslikVardi true, and the entries come back as rows 2 to 4 in
    // order, not at their line numbers 3, 7 and 9.
    const OkunanListe l = DosyaOku(yol);
    QVERIFY(l.baslikVardi);
    QCOMPARE(ozet(l), "2:08690000000012=2,5(2.5) | 3:ŞĞÜ-1=iki(!) | 4:X=(!)");

    // The line numbers and results are there too, as a person sees them.
    const QByteArray bayt = dosyaBaytlari(yol);
    zip_error_t e;
    // With freep 0 the bytes stay owned by bayt; once zip_open_from_source succeeds, the archive
    // owns the source, and zip_discard releases both without writing.
    zip_source_t *s = zip_source_buffer_create(bayt.constData(), static_cast<zip_uint64_t>(bayt.size()), 0, &e);
    zip_t *z = zip_open_from_source(s, ZIP_RDONLY, &e);
    QVERIFY(z);
    zip_stat_t st;
    QCOMPARE(zip_stat(z, "xl/sharedStrings.xml", 0, &st), 0);
    // The buffer is sized from zip_stat's uncompressed size, so one zip_fread reads the whole
    // part.
    QByteArray paylasilan(static_cast<qsizetype>(st.size), '\0');
    zip_file_t *f = zip_fopen(z, "xl/sharedStrings.xml", 0);
    QCOMPARE(zip_fread(f, paylasilan.data(), st.size), static_cast<zip_int64_t>(st.size));
    zip_fclose(f);
    zip_discard(z);
    // Headers and result texts are shared strings, so they are looked for in that part's raw XML.
    for (const char *metin : {"Satır", "Sonuç", "Birden çok parça: A, B"})
        QVERIFY2(paylasilan.contains(metin), metin);
}

void TestSiparisListesi::hatalilarYazilamaz()
{
    QTemporaryDir dir;
    // The parent folders do not exist, so writing must throw ListeHatasi and leave no file at the
    // path.
    const QString yol = dir.filePath("yok/klasor/h.xlsx");
    try {
        HatalilariXlsxYaz(yol, {{1, "A", "1", "Bulunamadı"}});
        QFAIL("no error");
    } catch (const ListeHatasi &h) {
        QVERIFY2(h.mesaj.startsWith("Dosya yazılamadı"), qPrintable(h.mesaj));
    }
    QVERIFY(!QFile::exists(yol));
}

void TestSiparisListesi::bozukXlsx_data()
{
    QTest::addColumn<QByteArray>("bayt");
    QTest::addColumn<QString>("neden");

    // The intact workbook is checked first, so "yarım", which keeps only its first half, fails on
    // truncation alone.
    const QByteArray iyi = zipYap(elYapimiKitap(sayfaXml("<row><c t=\"inlineStr\"><is><t>A</t></is></c><c><v>1</v></c></row>")));
    QVERIFY(XlsxOku(iyi).satirlar.size() == 1);
    // Expected message parts after the common "Dosya okunamadı: " prefix.
    const QString degil = "bir Excel (.xlsx) dosyası değil ya da bozuk.";
    const QString sayfasiz = "dosyada çalışma sayfası bulunamadı.";
    QTest::newRow("zip değil") << QByteArray("Kod;Miktar\nA;1\n") << degil;
    QTest::newRow("boş") << QByteArray() << degil;
    QTest::newRow("yarım") << iyi.left(iyi.size() / 2) << degil;
    QTest::newRow("sayfasız zip") << zipYap({{"benioku.txt", "merhaba"}}) << sayfasiz;
    // An archive holding an OpenDocument mimetype part is reported by that name.
    QTest::newRow("OpenDocument") << zipYap({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}}) << "OpenDocument";
    // The v element is closed by a c end tag, so the sheet XML is malformed.
    QTest::newRow("bozuk XML") << zipYap({{"xl/worksheets/sheet1.xml", sayfaXml("<row><c><v>1</c></row>")}})
                               << "xl/worksheets/sheet1.xml bozuk";
    QTest::newRow("paylaşılan metin yok") << zipYap({{"xl/worksheets/sheet1.xml", sayfaXml("<row><c t=\"s\"><v>5</v></c></row>")}})
                                          << "paylaşılan metin";
    // The four-letter column in ZZZZ1 must be rejected as a cell address.
    QTest::newRow("hücre adresi bozuk") << zipYap({{"xl/worksheets/sheet1.xml", sayfaXml("<row><c r=\"ZZZZ1\"><v>1</v></c></row>")}})
                                        << "hücre adresi";
    QTest::newRow("satır numarası bozuk") << zipYap({{"xl/worksheets/sheet1.xml", sayfaXml("<row r=\"-4\"><c><v>1</v></c></row>")}})
                                          << "satır numarası";
    // 65 MB of blanks pack into a few kilobytes.
    QTest::newRow("zip bombası") << zipYap({{"xl/worksheets/sheet1.xml", sayfaXml(QByteArray(65 * 1024 * 1024, ' '))}})
                                 << "sheet1.xml çok büyük";
}

void TestSiparisListesi::bozukXlsx()
{
    QFETCH(QByteArray, bayt);
    QFETCH(QString, neden);
    try {
        const OkunanListe l = XlsxOku(bayt);
        // Any successful read fails the row and reports how many lines came back.
        QFAIL(qPrintable("read " + QString::number(l.satirlar.size()) + " lines"));
    } catch (const ListeHatasi &h) {
        QVERIFY2(h.mesaj.startsWith("Dosya okunamadı: ") && h.mesaj.contains(neden), qPrintable(h.mesaj));
    }
}

void TestSiparisListesi::dosyaOku()
{
    QTemporaryDir dir;
    // Writes the bytes under a name in the temporary folder and returns the path even if writing
    // failed.
    auto yaz = [&dir](const QString &ad, const QByteArray &bayt) {
        QFile f(dir.filePath(ad));
        if (f.open(QIODevice::WriteOnly))
            f.write(bayt);
        return dir.filePath(ad);
    };
    QCOMPARE(ozet(DosyaOku(yaz("liste.csv", "A;1\nB;2,5\n"))), "1:A=1(1) | 2:B=2,5(2.5)");
    // An ".xls" name holding tab-separated text is read as text rather than rejected.
    QCOMPARE(ozet(DosyaOku(yaz("web.xls", "Kod\tAdet\nA\t1\n"))), "2:A=1(1)");
    // A workbook under a text name is still a workbook.
    const QByteArray kitap = zipYap({{"xl/worksheets/sheet1.xml", sayfaXml("<row><c t=\"inlineStr\"><is><t>W</t></is></c><c><v>2</v></c></row>")}});
    // Content decides over the name: zip bytes under ".csv" are read as a workbook.
    QCOMPARE(ozet(DosyaOku(yaz("kitap.csv", kitap))), "1:W=2(2)");

    // An ".xls" starting with the given eight bytes plus padding, a missing path and an empty
    // ".xlsx" must each throw ListeHatasi with the read-failure prefix.
    for (const QString &yol : {yaz("eski.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(512, '\0')),
                               dir.filePath("olmayan.csv"), yaz("bos.xlsx", QByteArray())}) {
        try {
            DosyaOku(yol);
            QFAIL(qPrintable(yol));
        } catch (const ListeHatasi &h) {
            QVERIFY2(h.mesaj.startsWith("Dosya okunamadı: "), qPrintable(h.mesaj));
        }
    }
}

// QTEST_GUILESS_MAIN builds a main that runs every test slot under a QCoreApplication, with no
// GUI.
QTEST_GUILESS_MAIN(TestSiparisListesi)
#include "tst_siparislistesi.moc"
