#pragma once
// What the setup download makes of the HTTP answer, apart from the network: the announced
// length, the size limit, the progress display and the verdict on the finished answer.

#include <QByteArray>
#include <QString>

// Largest setup accepted: a larger announced length is refused before the body, a longer body
// when the limit is passed.
inline constexpr qint64 kEnBuyukKurulum = qint64(512) * 1024 * 1024;

// A Content-Length value: the length, or -1 when missing or not a plain decimal number (an
// overflowing one included).
qint64 IcerikUzunlugu(const QByteArray &deger);

// True when the announced length (-1: none) or the bytes received so far pass the limit.
bool BoyutAsildi(qint64 duyurulan, qint64 alinan, qint64 sinir);

// The progress text for bytes read of the announced length, in the current locale:
// "Bilgi: %50,00  İndirilen: 1,50/3,00 Mb".
QString IlerlemeMetni(qint64 okunan, qint64 toplam);

// The progress bar's maximum and position; the bar counts in KiB for lengths beyond its int
// range. Only for an announced length above 0.
struct IlerlemeCubugu {
    int enCok = 0;
    int deger = 0;
};
IlerlemeCubugu IlerlemeHesapla(qint64 okunan, qint64 toplam);

// The finished answer of the setup request.
struct IndirmeYaniti {
    int durum = 0;               // HTTP status, 0 when none was read
    QByteArray durumMetni;       // reason phrase
    QString agHatasi;            // network error text, empty when none
    QByteArray uzunluk;          // the Content-Length header as sent
    QByteArray kodlama;          // the Content-Encoding header as sent
    qint64 alinan = 0;           // bytes of the body (after decoding)
    bool imzaIsteniyor = false;  // a signing key is configured
};

// The error text that ends the download, empty when the body may go on to be checked and
// started. Any 2xx status passes without a key; with one only 200 does.
QString IndirmeHatasi(const IndirmeYaniti &y, qint64 sinir = kEnBuyukKurulum);
