// Order lists from text and CSV: separator guess, quoted fields, header names, quantities with
// Turkish or English separators, and the encodings a shop's files come in.

#include "listetablosu.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <array>
#include <cmath>

namespace siparis {

namespace {

constexpr qint64 kEnBuyukDosya = 64LL * 1024 * 1024;

// ---- header names ----

// Lower case, Turkish and other accents dropped, only letters and digits: "Parça No." -> "parcano".
QString BaslikSadelestir(const QString &s)
{
    const QString ayrik = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(ayrik.size());
    for (QChar ch : ayrik) {
        if (ch.category() == QChar::Mark_NonSpacing)
            continue;
        if (ch == QChar(0x0131)) // dotless i
            ch = QLatin1Char('i');
        if (ch.isLetterOrNumber())
            out += ch.toLower();
    }
    return out;
}

// Code columns in the order they are preferred when a row has more than one filled:
// stock codes, then barcodes (unique), then OEM numbers (often shared by several parts).
int KodOnceligi(const QString &ad)
{
    static const QStringList stok{QStringLiteral("kod"),        QStringLiteral("kodu"),
                                  QStringLiteral("stokkodu"),   QStringLiteral("stokkod"),
                                  QStringLiteral("urunkodu"),   QStringLiteral("urunkod"),
                                  QStringLiteral("parcano"),    QStringLiteral("parcakodu"),
                                  QStringLiteral("parcanumarasi"), QStringLiteral("malzemekodu"),
                                  QStringLiteral("code"),       QStringLiteral("stockcode"),
                                  QStringLiteral("productcode"), QStringLiteral("itemcode"),
                                  QStringLiteral("partno"),     QStringLiteral("partnumber"),
                                  QStringLiteral("sku")};
    static const QStringList barkod{QStringLiteral("barkod"), QStringLiteral("barkodno"),
                                    QStringLiteral("barcode"), QStringLiteral("ean")};
    static const QStringList oem{QStringLiteral("oem"), QStringLiteral("oemno"), QStringLiteral("oemkodu"),
                                 QStringLiteral("oemnumarasi"), QStringLiteral("oemnumber")};
    if (stok.contains(ad))
        return 0;
    if (barkod.contains(ad))
        return 1;
    if (oem.contains(ad))
        return 2;
    return -1;
}

bool MiktarBasligi(const QString &ad)
{
    static const QStringList adlar{QStringLiteral("miktar"), QStringLiteral("miktari"), QStringLiteral("adet"),
                                   QStringLiteral("adedi"), QStringLiteral("qty"), QStringLiteral("quantity")};
    return adlar.contains(ad);
}

const ic::Hucre *HucreBul(const ic::TabloSatiri &s, int sutun)
{
    for (const ic::Hucre &h : s.hucreler)
        if (h.sutun == sutun)
            return &h;
    return nullptr;
}

QString HucreYazisi(const ic::TabloSatiri &s, int sutun)
{
    const ic::Hucre *h = HucreBul(s, sutun);
    return h ? h->yazi.trimmed() : QString();
}

bool BosSatir(const ic::TabloSatiri &s)
{
    for (const ic::Hucre &h : s.hucreler)
        if (!h.yazi.trimmed().isEmpty())
            return false;
    return true;
}

// ---- separated text ----

bool SatirSonu(QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); }

// The separator that appears (outside quotes) on the most of the first non-blank lines; on a tie
// tab before semicolon before comma, so "ABC;2,5" is semicolon-separated.
QChar AyiriciTahmin(const QString &metin)
{
    std::array<int, 3> sayac{0, 0, 0};
    const std::array<QChar, 3> adaylar{QLatin1Char('\t'), QLatin1Char(';'), QLatin1Char(',')};
    int satirlar = 0;
    qsizetype i = 0;
    while (i < metin.size() && satirlar < 200) {
        std::array<bool, 3> var{false, false, false};
        bool tirnak = false;
        bool dolu = false;
        for (; i < metin.size() && !SatirSonu(metin[i]); ++i) {
            const QChar c = metin[i];
            if (c == QLatin1Char('"'))
                tirnak = !tirnak;
            else if (!tirnak)
                for (size_t k = 0; k < adaylar.size(); ++k)
                    var[k] = var[k] || c == adaylar[k];
            dolu = dolu || !c.isSpace();
        }
        while (i < metin.size() && SatirSonu(metin[i]))
            ++i;
        if (!dolu)
            continue;
        ++satirlar;
        for (size_t k = 0; k < adaylar.size(); ++k)
            sayac[k] += var[k] ? 1 : 0;
    }
    size_t en = 0;
    for (size_t k = 1; k < adaylar.size(); ++k)
        if (sayac[k] > sayac[en])
            en = k;
    return adaylar[en];
}

// Splits into rows of fields. A quoted field ("a ""b"" c") may hold the separator and, when
// `cokSatirli`, line breaks; `bitmemis` tells whether the text ended inside quotes.
QList<ic::TabloSatiri> Bol(const QString &metin, QChar ayirici, bool cokSatirli, bool *bitmemis)
{
    QList<ic::TabloSatiri> tablo;
    ic::TabloSatiri satir;
    QString alan;
    int satirNo = 1;
    satir.no = 1;
    bool tirnakta = false;
    bool alanBasi = true;
    auto alaniBitir = [&] {
        ic::Hucre h;
        h.sutun = static_cast<int>(satir.hucreler.size());
        h.yazi = alan.trimmed();
        satir.hucreler << h;
        alan.clear();
        alanBasi = true;
    };
    auto satiriBitir = [&] {
        alaniBitir();
        tablo << satir;
        satir = {};
        satir.no = satirNo;
    };
    const qsizetype n = metin.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = metin[i];
        const bool kirilma = SatirSonu(c);
        if (kirilma && c == QLatin1Char('\r') && i + 1 < n && metin[i + 1] == QLatin1Char('\n'))
            ++i;
        if (tirnakta) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && metin[i + 1] == QLatin1Char('"')) {
                    alan += c;
                    ++i;
                } else {
                    tirnakta = false;
                }
            } else if (kirilma) {
                ++satirNo;
                if (cokSatirli) {
                    alan += QLatin1Char('\n');
                } else {
                    tirnakta = false;
                    satiriBitir();
                }
            } else {
                alan += c;
            }
            continue;
        }
        if (kirilma) {
            ++satirNo;
            satiriBitir();
        } else if (c == ayirici) {
            alaniBitir();
        } else if (c == QLatin1Char('"') && alanBasi && alan.trimmed().isEmpty()) {
            alan.clear();
            tirnakta = true;
            alanBasi = false;
        } else {
            alan += c;
            alanBasi = alanBasi && c.isSpace();
        }
    }
    if (bitmemis)
        *bitmemis = tirnakta;
    satiriBitir();
    return tablo;
}

// Windows-1254 bytes 0x80-0x9F; 0xA0-0xFF are Latin-1 but for the six Turkish letters.
QString Cp1254Coz(const QByteArray &bayt)
{
    static constexpr std::array<char16_t, 32> ust{
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0xFFFD, 0x0178};
    QString out;
    out.reserve(bayt.size());
    for (char ch : bayt) {
        const auto b = static_cast<unsigned char>(ch);
        char16_t u = b;
        if (b >= 0x80 && b < 0xA0)
            u = ust[b - 0x80];
        else if (b == 0xD0)
            u = 0x011E; // Ğ
        else if (b == 0xDD)
            u = 0x0130; // İ
        else if (b == 0xDE)
            u = 0x015E; // Ş
        else if (b == 0xF0)
            u = 0x011F; // ğ
        else if (b == 0xFD)
            u = 0x0131; // ı
        else if (b == 0xFE)
            u = 0x015F; // ş
        out += QChar(u);
    }
    return out;
}

QString Coz(QStringConverter::Encoding kod, QByteArrayView bayt)
{
    QStringDecoder d(kod, QStringConverter::Flag::Stateless);
    return d.decode(bayt);
}

// Digits with thousands separators: the first group 1-3 digits, every other exactly 3.
bool Gruplu(const QString &s, QChar ayirici, QString *rakamlar)
{
    const QStringList gruplar = s.split(ayirici);
    for (qsizetype i = 0; i < gruplar.size(); ++i) {
        const qsizetype n = gruplar[i].size();
        if (i == 0 ? (n < 1 || n > 3) : n != 3)
            return false;
    }
    *rakamlar = gruplar.join(QString());
    return true;
}

// A header row: the code columns (in the order they are tried) and the quantity column (-1 when
// not named). Names are matched whole first, then as a part of a longer name ("Sipariş Miktarı")
// but only in a row without numbers, so that a first line "OEM-5521;2" stays a line.
bool BaslikCoz(const ic::TabloSatiri &satir, QList<int> &kodSutunlari, int &miktarSutunu)
{
    static const QStringList kodParcalari{QStringLiteral("stokkod"),   QStringLiteral("urunkod"),
                                          QStringLiteral("parcakod"),  QStringLiteral("parcano"),
                                          QStringLiteral("partno"),    QStringLiteral("partnumber"),
                                          QStringLiteral("stockcode"), QStringLiteral("productcode"),
                                          QStringLiteral("itemcode"),  QStringLiteral("barkod"),
                                          QStringLiteral("barcode"),   QStringLiteral("oem")};
    static const QStringList miktarParcalari{QStringLiteral("miktar"), QStringLiteral("adet"), QStringLiteral("adedi"),
                                             QStringLiteral("quantity"), QStringLiteral("qty")};
    std::array<QList<int>, 3> kodlar;
    std::array<QList<int>, 3> kismiKodlar;
    int miktar = -1;
    int kismiMiktar = -1;
    for (const ic::Hucre &h : satir.hucreler) {
        if (h.sayi)
            continue;
        const QString ad = BaslikSadelestir(h.yazi);
        if (ad.isEmpty())
            continue;
        const int oncelik = KodOnceligi(ad);
        if (oncelik >= 0) {
            kodlar[static_cast<size_t>(oncelik)] << h.sutun;
            continue;
        }
        if (MiktarBasligi(ad)) {
            if (miktar < 0)
                miktar = h.sutun;
            continue;
        }
        bool kodGibi = false;
        for (const QString &p : kodParcalari) {
            if (ad.contains(p)) {
                const int o = p.startsWith(QLatin1String("bar")) ? 1 : p == QLatin1String("oem") ? 2 : 0;
                kismiKodlar[static_cast<size_t>(o)] << h.sutun;
                kodGibi = true;
                break;
            }
        }
        if (!kodGibi && kismiMiktar < 0)
            for (const QString &p : miktarParcalari)
                if (ad.contains(p)) {
                    kismiMiktar = h.sutun;
                    break;
                }
    }
    bool sayiVar = false;
    for (const ic::Hucre &h : satir.hucreler) {
        double d = 0;
        sayiVar = sayiVar || h.sayi || MiktarOku(h.yazi, d);
    }
    if (sayiVar) {
        kismiKodlar = {};
        kismiMiktar = -1;
    }
    QList<int> hepsi = kodlar[0] + kodlar[1] + kodlar[2];
    if (hepsi.isEmpty())
        hepsi = kismiKodlar[0] + kismiKodlar[1] + kismiKodlar[2];
    if (miktar < 0)
        miktar = kismiMiktar;
    if (hepsi.isEmpty() && miktar < 0)
        return false;
    miktarSutunu = miktar;
    // Only the quantity is named: the code is the first other column.
    kodSutunlari = !hepsi.isEmpty() ? hepsi : QList<int>{miktar == 0 ? 1 : 0};
    return true;
}

} // namespace

bool MiktarOku(const QString &yazi, double &miktar)
{
    QString s;
    s.reserve(yazi.size());
    for (QChar c : yazi)
        if (!c.isSpace())
            s += c;
    // A unit after the number: "2 adet", "3 ad.", "4 pcs".
    for (const char *birim : {"adet", "ad.", "ad", "pcs", "pc"}) {
        const QLatin1String b(birim);
        if (s.size() > b.size() && s.endsWith(b, Qt::CaseInsensitive) && s[s.size() - b.size() - 1].isDigit()) {
            s.chop(b.size());
            break;
        }
    }
    bool eksi = false;
    if (s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-'))) {
        eksi = s.startsWith(QLatin1Char('-'));
        s.remove(0, 1);
    }
    bool rakamVar = false;
    for (QChar c : s) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            rakamVar = true;
        else if (c != QLatin1Char('.') && c != QLatin1Char(','))
            return false;
    }
    if (!rakamVar)
        return false;

    const qsizetype noktalar = s.count(QLatin1Char('.'));
    const qsizetype virguller = s.count(QLatin1Char(','));
    QChar ondalik;   // the decimal point, if any
    QChar binlik;    // the thousands separator, if any
    if (noktalar && virguller) {
        const bool virgulSonda = s.lastIndexOf(QLatin1Char(',')) > s.lastIndexOf(QLatin1Char('.'));
        ondalik = virgulSonda ? QLatin1Char(',') : QLatin1Char('.');
        binlik = virgulSonda ? QLatin1Char('.') : QLatin1Char(',');
        if (s.count(ondalik) != 1)
            return false;
    } else if (virguller) {
        (virguller == 1 ? ondalik : binlik) = QLatin1Char(',');
    } else if (noktalar == 1) {
        // "1.000" is a thousand as written in Turkish; "2.5", "0.250", "12.50" are decimals.
        const qsizetype p = s.indexOf(QLatin1Char('.'));
        const qsizetype once = p;
        const qsizetype sonra = s.size() - p - 1;
        const bool binlikGibi = sonra == 3 && once >= 1 && once <= 3 && s[0] != QLatin1Char('0');
        (binlikGibi ? binlik : ondalik) = QLatin1Char('.');
    } else if (noktalar > 1) {
        binlik = QLatin1Char('.');
    }

    QString tam = s;
    QString kesir;
    if (!ondalik.isNull()) {
        const qsizetype p = s.indexOf(ondalik);
        tam = s.left(p);
        kesir = s.mid(p + 1);
        if (kesir.isEmpty() || (!binlik.isNull() && kesir.contains(binlik)))
            return false;
    }
    if (!binlik.isNull()) {
        QString rakamlar;
        if (!Gruplu(tam, binlik, &rakamlar))
            return false;
        tam = rakamlar;
    }
    const QString c = (tam.isEmpty() ? QStringLiteral("0") : tam) + (kesir.isEmpty() ? QString() : QLatin1Char('.') + kesir);
    bool ok = false;
    const double d = c.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    miktar = eksi ? -d : d;
    return true;
}

namespace ic {

OkunanListe SatirlaraCevir(const QList<TabloSatiri> &tablo, bool virgulAyrimli)
{
    OkunanListe liste;
    qsizetype ilk = 0;
    while (ilk < tablo.size() && BosSatir(tablo[ilk]))
        ++ilk;

    QList<int> kodSutunlari{0}; // tried in order; the first filled one is the code
    int miktarSutunu = 1;
    // The header is the first non-blank row, or one of the next few when only title rows (one or
    // two filled cells: "Sipariş Listesi", "Tarih: 12.03") stand above it.
    int bakilan = 0;
    for (qsizetype i = ilk; i < tablo.size() && bakilan < 5; ++i) {
        if (BosSatir(tablo[i]))
            continue;
        ++bakilan;
        if (BaslikCoz(tablo[i], kodSutunlari, miktarSutunu)) {
            liste.baslikVardi = true;
            ilk = i + 1;
            break;
        }
        qsizetype dolu = 0;
        for (const Hucre &h : tablo[i].hucreler)
            dolu += h.yazi.trimmed().isEmpty() ? 0 : 1;
        if (dolu > 2)
            break;
    }

    // Without a header, comma-separated lines that mostly have two fields: a line of three whose
    // last two are plain digits is a code with a decimal comma quantity.
    bool virgulBirlestir = false;
    if (virgulAyrimli && !liste.baslikVardi) {
        qsizetype iki = 0, dolu = 0;
        for (qsizetype i = ilk; i < tablo.size(); ++i) {
            if (BosSatir(tablo[i]))
                continue;
            ++dolu;
            iki += tablo[i].hucreler.size() == 2 ? 1 : 0;
        }
        virgulBirlestir = iki * 2 > dolu;
    }
    auto rakamlar = [](const QString &s) {
        if (s.isEmpty())
            return false;
        for (QChar c : s)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        return true;
    };

    for (qsizetype i = ilk; i < tablo.size(); ++i) {
        TabloSatiri s = tablo[i];
        if (virgulBirlestir && s.hucreler.size() == 3 && rakamlar(s.hucreler[1].yazi) && rakamlar(s.hucreler[2].yazi)) {
            s.hucreler[1].yazi = s.hucreler[1].yazi + QLatin1Char(',') + s.hucreler[2].yazi;
            s.hucreler.removeLast();
        }
        ListeSatiri satir;
        satir.satirNo = s.no;
        for (int k : kodSutunlari) {
            satir.kod = HucreYazisi(s, k);
            if (!satir.kod.isEmpty())
                break;
        }
        const Hucre *m = miktarSutunu >= 0 ? HucreBul(s, miktarSutunu) : nullptr;
        if (m && m->sayi) {
            satir.miktarYazisi = m->yazi;
            satir.miktar = m->deger;
            satir.miktarGecerli = std::isfinite(m->deger) && m->deger > 0;
        } else {
            satir.miktarYazisi = m ? m->yazi.trimmed() : QString();
            double d = 0;
            if (MiktarOku(satir.miktarYazisi, d)) {
                satir.miktar = d;
                satir.miktarGecerli = d > 0;
            }
        }
        if (satir.kod.isEmpty() && satir.miktarYazisi.isEmpty())
            continue;
        liste.satirlar << satir;
    }
    return liste;
}

} // namespace ic

OkunanListe MetniOku(const QString &metin)
{
    QString m = metin;
    if (m.startsWith(QChar(0xFEFF)))
        m.remove(0, 1);
    // A spreadsheet program's "sep=;" first line names the separator; it is left as a blank line
    // so that the line numbers stay those of the file.
    QChar ayirici;
    qsizetype ilkSatirSonu = 0;
    while (ilkSatirSonu < m.size() && !SatirSonu(m[ilkSatirSonu]))
        ++ilkSatirSonu;
    if (ilkSatirSonu == 5 && m.startsWith(QLatin1String("sep="), Qt::CaseInsensitive) && m[4] != QLatin1Char('"')) {
        ayirici = m[4];
        m.remove(0, ilkSatirSonu);
    } else {
        ayirici = AyiriciTahmin(m);
    }
    bool bitmemis = false;
    QList<ic::TabloSatiri> tablo = Bol(m, ayirici, true, &bitmemis);
    if (bitmemis) // a stray opening quote must not swallow the rest of the list
        tablo = Bol(m, ayirici, false, nullptr);
    return ic::SatirlaraCevir(tablo, ayirici == QLatin1Char(','));
}

OkunanListe CsvOku(const QByteArray &bayt)
{
    const QByteArrayView v(bayt);
    if (v.startsWith("\xEF\xBB\xBF"))
        return MetniOku(Coz(QStringConverter::Utf8, v.sliced(3)));
    if (v.startsWith("\xFF\xFE"))
        return MetniOku(Coz(QStringConverter::Utf16LE, v.sliced(2)));
    if (v.startsWith("\xFE\xFF"))
        return MetniOku(Coz(QStringConverter::Utf16BE, v.sliced(2)));
    // UTF-16 without a BOM: most high bytes zero (Turkish letters have 0x01), hardly any low byte.
    const qsizetype ornek = qMin<qsizetype>(v.size() & ~qsizetype(1), 4096);
    if (ornek >= 4) {
        qsizetype cift = 0, tek = 0;
        for (qsizetype i = 0; i < ornek; i += 2) {
            cift += v[i] == '\0' ? 1 : 0;
            tek += v[i + 1] == '\0' ? 1 : 0;
        }
        const qsizetype yarim = ornek / 2;
        if (tek * 10 >= yarim * 6 && cift * 20 <= yarim)
            return MetniOku(Coz(QStringConverter::Utf16LE, v));
        if (cift * 10 >= yarim * 6 && tek * 20 <= yarim)
            return MetniOku(Coz(QStringConverter::Utf16BE, v));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString metin = utf8.decode(v);
    if (!utf8.hasError())
        return MetniOku(metin);
    return MetniOku(Cp1254Coz(bayt));
}

OkunanListe DosyaOku(const QString &yol)
{
    QFile f(yol);
    const QString ad = QFileInfo(yol).fileName();
    if (!f.open(QIODevice::ReadOnly))
        throw ListeHatasi{QStringLiteral("Dosya okunamadı: %1 açılamadı (%2).").arg(ad, f.errorString())};
    if (f.size() > kEnBuyukDosya)
        throw ListeHatasi{QStringLiteral("Dosya okunamadı: %1 çok büyük.").arg(ad)};
    const QByteArray bayt = f.read(kEnBuyukDosya + 1);
    if (bayt.size() > kEnBuyukDosya)
        throw ListeHatasi{QStringLiteral("Dosya okunamadı: %1 çok büyük.").arg(ad)};
    if (f.error() != QFileDevice::NoError)
        throw ListeHatasi{QStringLiteral("Dosya okunamadı: %1 okunurken hata (%2).").arg(ad, f.errorString())};
    // Old-format and password-protected workbooks are compound files; a workbook is known by its
    // bytes as well as by its name (a ".csv" saved as a workbook). Anything else is text, a ".xls"
    // included: web exports often write tab-separated text under that name.
    if (bayt.startsWith("\xD0\xCF\x11\xE0"))
        throw ListeHatasi{QStringLiteral("Dosya okunamadı: %1 eski Excel biçiminde ya da şifreli; "
                                         "Excel'de .xlsx olarak kaydedip yeniden deneyin.")
                              .arg(ad)};
    const QString uzanti = QFileInfo(yol).suffix().toLower();
    if (uzanti == QLatin1String("xlsx") || uzanti == QLatin1String("xlsm") || bayt.startsWith("PK\x03\x04"))
        return XlsxOku(bayt);
    return CsvOku(bayt);
}

} // namespace siparis
