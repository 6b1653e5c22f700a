#include "icerikkomutu.h"

namespace {

int hexDegeri(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

int rakam(const QString &metin, qsizetype i)
{
    const int v = hexDegeri(metin.at(i));
    if (v < 0)
        throw EConvertError(QStringLiteral("'%1' geçerli bir onaltılık sayı değil").arg(metin.mid(i & ~qsizetype(1), 2)));
    return v;
}

} // namespace

QByteArray HexCoz(const QString &metin)
{
    QByteArray sonuc;
    sonuc.reserve((metin.size() + 1) / 2);
    qsizetype i = 0;
    for (; i + 1 < metin.size(); i += 2)
        sonuc.append(char(rakam(metin, i) * 16 + rakam(metin, i + 1)));
    if (i < metin.size())
        sonuc.append(char(rakam(metin, i)));
    return sonuc;
}

IcerikKomutu KomutTuru(const QString &arama)
{
    if (arama.trimmed().isEmpty())
        return IcerikKomutu::Yok;
    if (arama == QStringLiteral("#KAMPANYA#"))
        return IcerikKomutu::Kampanya;
    if (arama == QStringLiteral("#YENİ#"))
        return IcerikKomutu::Yeni;
    return IcerikKomutu::Arama;
}
