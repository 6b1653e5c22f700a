#include "giris.h"

namespace server::giris {

TSonucBilgisi oturumBilgisi(Store &store, const QString &idsi)
{
    TSonucBilgisi r;
    r.BILGISAYARID = idsi;
    r.Version = store.setting(QStringLiteral("surum"), QStringLiteral("5")).toInt();
    // A known and an unknown ID take the same way (the same queries), so that the time of the
    // answer does not tell them apart; an unknown one gets no data of any user.
    const QString id = idsi.trimmed();
    QSqlDatabase d = store.db();
    QSqlQuery q = run(d,
                      QStringLiteral(
                          "SELECT u.sirano, u.adi, u.sifre, u.mail, u.musteritipi, u.aktif, u.carino, u.saticino,"
                          " c.carikod, c.cariadi, c.saticino FROM bilgisayarlar b"
                          " JOIN kullanicilar u ON u.sirano = b.kullanici"
                          " LEFT JOIN cariler c ON c.carino = u.carino WHERE b.bilgisayarid = ?"),
                      {id});
    const bool var = !id.isEmpty() && q.next();
    int saticino = 0;
    if (var) {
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
        saticino = q.value(7).toInt() > 0 ? q.value(7).toInt() : q.value(10).toInt();
    }
    QSqlQuery s = run(d, QStringLiteral("SELECT saticino, adi, telefon, mail FROM saticilar WHERE saticino = ?"),
                      {var ? saticino : -1});
    if (s.next() && var) {
        r.SaticiNo = s.value(0).toInt();
        r.SaticiAdi = s.value(1).toString();
        r.SaticiTelefon = s.value(2).toString();
        r.SaticiMail = s.value(3).toString();
    }
    return r;
}

} // namespace server::giris
