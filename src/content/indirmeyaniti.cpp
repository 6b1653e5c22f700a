/*
 * Turns the raw header values and byte counts of the setup download into decisions and display
 * values, with no network access of its own. IndirmeHatasi judges a finished answer by running
 * fixed checks in a fixed order and returns the text of the first one that fails. It reuses the
 * Content-Length parser and the limit test that the dialog also calls while headers and chunks
 * arrive.
 */
#include "indirmeyaniti.h"

#include <QLocale>

#include <algorithm>
#include <climits>

qint64 IcerikUzunlugu(const QByteArray &deger)
{
    const QByteArray t = deger.trimmed();
    // Allowing at most 18 digits keeps n below 10^18, inside qint64, so the loop cannot overflow.
    // A sign such as "+5" fails the digit test and gives -1, and so does an empty value.
    if (t.isEmpty() || t.size() > 18)
        return -1;
    qint64 n = 0;
    for (const char c : t) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A duyurulan of -1 (no usable length) never passes a non-negative limit, so only alinan can trip
// it.
bool BoyutAsildi(qint64 duyurulan, qint64 alinan, qint64 sinir) { return duyurulan > sinir || alinan > sinir; }

QString IlerlemeMetni(qint64 okunan, qint64 toplam)
{
    QLocale yerel;
    yerel.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto f = [&](double v) { return yerel.toString(v, 'f', 2); };
    const double mb = 1048576.0;
    // With 786432 of 1572864 bytes and a comma locale this gives "Bilgi: %50,00  İndirilen:
    // 0,75/1,50 Mb". The dialog calls it only after checking that toplam is above 0.
    return QStringLiteral("Bilgi: %") + f(double(okunan) / double(toplam) * 100.0) + QStringLiteral("  İndirilen: ")
        + f(double(okunan) / mb) + QLatin1Char('/') + f(double(toplam) / mb) + QStringLiteral(" Mb");
}

IlerlemeCubugu IlerlemeHesapla(qint64 okunan, qint64 toplam)
{
    if (toplam <= 0)
        return {};
    qint64 olcek = 1;
    // For a 3 GiB total (3221225472 > INT_MAX), olcek becomes 1024 and the bar runs 0..3145728.
    // The position is clamped first, so an overshoot never passes the maximum.
    while (toplam / olcek > INT_MAX)
        olcek *= 1024;
    return {int(toplam / olcek), int(std::clamp<qint64>(okunan, 0, toplam) / olcek)};
}

QString IndirmeHatasi(const IndirmeYaniti &y, qint64 sinir)
{
    const qint64 uzunluk = IcerikUzunlugu(y.uzunluk);
    const bool sikistirilmis =
        !y.kodlama.trimmed().isEmpty() && y.kodlama.trimmed().compare("identity", Qt::CaseInsensitive) != 0;
    const bool basarili = y.imzaIsteniyor ? y.durum == 200 : (y.durum >= 200 && y.durum <= 299);
    // The status is checked before the network error, so a 404 reports "Sunucu yanıtı: 404 …"
    // rather than the network layer's text.
    if (y.durum != 0 && !basarili)
        return QStringLiteral("Sunucu yanıtı: %1 %2").arg(y.durum).arg(QString::fromLatin1(y.durumMetni));
    if (BoyutAsildi(sikistirilmis ? -1 : uzunluk, y.alinan, sinir))
        return QStringLiteral("Kurulum dosyası çok büyük (en çok %1 MB)").arg(sinir / 1048576);
    if (!y.agHatasi.isEmpty())
        return y.agHatasi;
    // With a key, an answer that carries no status is refused even when no network error was set.
    if (y.imzaIsteniyor && y.durum == 0)
        return QStringLiteral("Sunucu yanıtı okunamadı");
    // With uzunluk 1000 and alinan 600 this gives "Dosya eksik indirildi (600 / 1000 bayt)".
    if (uzunluk >= 0 && !sikistirilmis && y.alinan != uzunluk)
        return QStringLiteral("Dosya eksik indirildi (%1 / %2 bayt)").arg(y.alinan).arg(uzunluk);
    if (y.alinan == 0)
        return QStringLiteral("Sunucudan boş dosya geldi");
    return {};
}
