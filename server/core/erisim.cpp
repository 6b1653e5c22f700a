#include "erisim.h"

#include "ortak.h"

namespace server::erisim {

Kullanici kullanici(Store &store, const TSonucBilgisi &oturum)
{
    QSqlDatabase d = store.db();
    QSqlQuery q = run(d,
                      QStringLiteral("SELECT sirano, adi, musteritipi, aktif, carino, saticino FROM kullanicilar"
                                     " WHERE sirano = ?"),
                      {oturum.Sirano});
    if (!q.next() || q.value(3).toInt() != 1)
        throw MethodError("Oturum bilgisi geçersiz: kullanıcı bulunamadı veya aktif değil");
    Kullanici u;
    u.sirano = q.value(0).toInt();
    u.adi = q.value(1).toString();
    u.musteriTipi = q.value(2).toInt();
    u.carino = q.value(4).toInt();
    u.saticino = q.value(5).toInt();
    return u;
}

bool cariErisimi(Store &store, const Kullanici &u, int carino)
{
    if (carino <= 0)
        return false;
    QSqlDatabase d = store.db();
    const QVariant satici = scalar(d, QStringLiteral("SELECT saticino FROM cariler WHERE carino = ?"), {carino});
    if (!satici.isValid())
        return false;
    if (u.musteriTipi == 2)
        return true;
    if (u.musteriTipi == 1)
        return u.saticino > 0 && satici.toInt() == u.saticino;
    return carino == u.carino;
}

QString cariFiltresi(const Kullanici &u, QVariantList &params, const QString &alias)
{
    if (u.musteriTipi == 2)
        return QStringLiteral("1=1");
    if (u.musteriTipi == 1) {
        // A representative without a number has no accounts (not the unassigned ones).
        if (u.saticino <= 0)
            return QStringLiteral("1=0");
        params << u.saticino;
        return alias + QStringLiteral(".saticino = ?");
    }
    params << u.carino;
    return alias + QStringLiteral(".carino = ?");
}

} // namespace server::erisim
