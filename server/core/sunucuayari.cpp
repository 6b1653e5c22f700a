#include "sunucuayari.h"

#include <QStringDecoder>

namespace server::ayar {

namespace {

bool anahtarGecerli(const QString &k)
{
    if (k.isEmpty() || k.size() > 64 || k.front() == u'-')
        return false;
    for (const QChar c : k)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-'))
            return false;
    return true;
}

bool kontrolKarakteriVar(const QString &s)
{
    for (const QChar c : s)
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7f)
            return true;
    return false;
}

Sonuc hata(int satir, const QString &metin)
{
    Sonuc s;
    s.hataSatiri = satir;
    s.hata = satir > 0 ? QStringLiteral("line %1: %2").arg(satir).arg(metin) : metin;
    return s;
}

} // namespace

Sonuc ayarMetniniCoz(QByteArrayView metin, const SecenekSorgusu &tur)
{
    if (metin.size() > kEnBuyukDosya)
        return hata(0, QStringLiteral("the settings file is larger than 1 MiB"));
    if (metin.startsWith("\xEF\xBB\xBF"))
        metin = metin.sliced(3);
    Sonuc sonuc;
    int no = 0;
    qsizetype bas = 0;
    while (bas <= metin.size()) {
        qsizetype son = metin.indexOf('\n', bas);
        if (son < 0)
            son = metin.size();
        QByteArrayView ham = metin.sliced(bas, son - bas);
        bas = son + 1;
        ++no;
        if (ham.endsWith('\r'))
            ham.chop(1);
        if (ham.size() > kEnUzunSatir)
            return hata(no, QStringLiteral("the line is longer than %1 bytes").arg(kEnUzunSatir));
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString satir = utf8.decode(ham);
        if (utf8.hasError())
            return hata(no, QStringLiteral("the line is not valid UTF-8"));
        const QString t = satir.trimmed();
        if (t.isEmpty() || t.front() == u'#' || t.front() == u';')
            continue;
        if (kontrolKarakteriVar(t))
            return hata(no, QStringLiteral("the line holds a control character"));
        if (t.front() == u'[')
            return hata(no, QStringLiteral("sections are not used: write \"key = value\""));
        const qsizetype esit = t.indexOf(u'=');
        const QString anahtar = (esit < 0 ? t : t.left(esit)).trimmed();
        QString deger = esit < 0 ? QString() : t.mid(esit + 1).trimmed();
        if (!anahtarGecerli(anahtar))
            return hata(no, QStringLiteral("\"%1\" is not a key: write \"key = value\" with the name of a long option"
                                           " (such as \"db = /srv/kolvex.db\")")
                                .arg(anahtar.left(64)));
        const SecenekTuru k = tur ? tur(anahtar) : SecenekTuru::Bilinmiyor;
        if (k == SecenekTuru::Bilinmiyor)
            return hata(no, QStringLiteral("unknown key \"%1\"").arg(anahtar));
        if (deger.size() >= 2 && deger.front() == u'"' && deger.back() == u'"')
            deger = deger.mid(1, deger.size() - 2);
        else if (deger.contains(u'"'))
            return hata(no, QStringLiteral("a quoted value must be quoted as a whole"));
        if (k == SecenekTuru::Degerli) {
            if (esit < 0 || deger.isEmpty())
                return hata(no, QStringLiteral("\"%1\" needs a value").arg(anahtar));
            sonuc.argumanlar << QStringLiteral("--") + anahtar + u'=' + deger;
            continue;
        }
        const QString d = deger.toLower();
        if (esit < 0 || d == QLatin1String("yes") || d == QLatin1String("true") || d == QLatin1String("on") ||
            d == QLatin1String("1"))
            sonuc.argumanlar << QStringLiteral("--") + anahtar;
        else if (!(d == QLatin1String("no") || d == QLatin1String("false") || d == QLatin1String("off") ||
                   d == QLatin1String("0")))
            return hata(no, QStringLiteral("\"%1\" takes yes or no").arg(anahtar));
    }
    return sonuc;
}

} // namespace server::ayar
