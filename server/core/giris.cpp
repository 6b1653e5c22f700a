#include "giris.h"

namespace server::giris {

TSonucBilgisi oturumBilgisi(Store &store, const QString &idsi)
{
    TSonucBilgisi r;
    r.BILGISAYARID = idsi;
    r.Version = store.setting(QStringLiteral("surum"), QStringLiteral("5")).toInt();
    const QString id = idsi.trimmed();
    if (id.isEmpty())
        return r;
    QSqlDatabase d = store.db();
    QSqlQuery q = run(d,
                      QStringLiteral(
                          "SELECT u.sirano, u.adi, u.sifre, u.mail, u.musteritipi, u.aktif, u.carino, u.saticino,"
                          " c.carikod, c.cariadi, c.saticino FROM bilgisayarlar b"
                          " JOIN kullanicilar u ON u.sirano = b.kullanici"
                          " LEFT JOIN cariler c ON c.carino = u.carino WHERE b.bilgisayarid = ?"),
                      {id});
    if (!q.next())
        return r;
    r.Varmi = true;
    r.Sirano = q.value(0).toInt();
    r.ADI = q.value(1).toString();
    r.SIFRE = q.value(2).toString();
    r.Kullanicimail = q.value(3).toString();
    r.MusteriTipi = q.value(4).toInt();
    r.AKTIF = q.value(5).toInt();
    r.CARINO = q.value(6).toInt();
    r.carikod = q.value(8).toString();
    r.CariAdi = q.value(9).toString();
    // A representative is his own representative; a customer gets the account's.
    const int saticino = q.value(7).toInt() > 0 ? q.value(7).toInt() : q.value(10).toInt();
    QSqlQuery s = run(d, QStringLiteral("SELECT saticino, adi, telefon, mail FROM saticilar WHERE saticino = ?"),
                      {saticino});
    if (s.next()) {
        r.SaticiNo = s.value(0).toInt();
        r.SaticiAdi = s.value(1).toString();
        r.SaticiTelefon = s.value(2).toString();
        r.SaticiMail = s.value(3).toString();
    }
    return r;
}

} // namespace server::giris
