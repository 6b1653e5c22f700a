/*
 * Classifies a stored announcement or advert text into one of four commands.
 */
#include "icerikkomutu.h"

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
