// The HTTP answers the client reads: the outside-address page's body and the setup download's
// status, length and progress. Input: status line, Content-Length, Content-Encoding, then the
// body, separated by line ends.
#include "content/indirmeyaniti.h"
#include "session/disip.h"

#include <QByteArray>
#include <QList>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)DisIpMetni(bytes);

    const QList<QByteArray> alanlar = bytes.split('\n');
    const QByteArray durum = alanlar.value(0);
    const QByteArray uzunluk = alanlar.value(1);
    const qsizetype govdeBasi = qMin(bytes.size(), durum.size() + uzunluk.size() + alanlar.value(2).size() + 3);

    const qint64 n = IcerikUzunlugu(uzunluk);
    if (n < -1)
        std::abort();
    if (n >= 0 && QByteArray::number(n) != QByteArray::number(uzunluk.trimmed().toLongLong()))
        std::abort();

    IndirmeYaniti y;
    y.durum = durum.left(3).toInt();
    y.durumMetni = durum.mid(4);
    y.uzunluk = uzunluk;
    y.kodlama = alanlar.value(2);
    y.alinan = bytes.size() - govdeBasi;
    y.imzaIsteniyor = (size & 1) != 0;
    const qint64 sinir = qint64(size) * 7 + 1;
    const QString hata = IndirmeHatasi(y, sinir);
    // A body over the limit never passes.
    if (y.alinan > sinir && hata.isEmpty())
        std::abort();

    // Progress for any pair of counts taken from the input.
    qint64 okunan = 0;
    qint64 toplam = 0;
    if (size >= 16) {
        std::memcpy(&okunan, data, 8);
        std::memcpy(&toplam, data + 8, 8);
    }
    const IlerlemeCubugu c = IlerlemeHesapla(okunan, toplam);
    if (toplam > 0 && (c.enCok <= 0 || c.deger < 0 || c.deger > c.enCok))
        std::abort();
    if (toplam > 0)
        (void)IlerlemeMetni(okunan, toplam);
    (void)BoyutAsildi(n, okunan, sinir);
    return 0;
}
