/*
 * Administration commands on the server database. User and computer changes run their lookups and
 * writes inside a single `store.transaction` call. Any broken rule is reported by throwing
 * StoreError with a readable reason. The listing reads users and their computer IDs through
 * `store.db()`.
 */
#include "yonetim.h"

#include <QDateTime>

namespace server {

int kullaniciEkle(Store &store, const YeniKullanici &k)
{
    // Only a blank check uses the trimmed name; the name is looked up and stored exactly as given.
    if (k.adi.trimmed().isEmpty())
        throw StoreError("the user name is empty");
    if (k.musteriTipi < 0 || k.musteriTipi > 4)
        throw StoreError("the user type must be 0 to 4");
    int no = 0;
    // `no` is captured by reference and set inside the transaction, then returned once the
    // transaction call finishes.
    store.transaction([&](QSqlDatabase &d) {
        // An invalid result is taken to mean no row matched, here meaning the name is free.
        if (scalar(d, QStringLiteral("SELECT sirano FROM kullanicilar WHERE adi = ?"), {k.adi}).isValid())
            throw StoreError("a user named " + k.adi.toStdString() + " exists already");
        // An account or representative number of 0 means none and is not checked.
        if (k.carino != 0 && !scalar(d, QStringLiteral("SELECT carino FROM cariler WHERE carino = ?"), {k.carino}).isValid())
            throw StoreError("no account " + std::to_string(k.carino));
        if (k.saticino != 0 &&
            !scalar(d, QStringLiteral("SELECT saticino FROM saticilar WHERE saticino = ?"), {k.saticino}).isValid())
            throw StoreError("no representative " + std::to_string(k.saticino));
        // RETURNING hands back the new row's sirano directly, without a second query.
        no = insertReturningId(d,
                               QStringLiteral("INSERT INTO kullanicilar (adi, sifre, mail, musteritipi, aktif, carino,"
                                              " saticino) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING sirano"),
                               {k.adi, k.sifre, k.mail, k.musteriTipi, k.aktif ? 1 : 0, k.carino, k.saticino});
    });
    return no;
}

void bilgisayarKaydet(Store &store, const QString &bilgisayarId, const QString &kullaniciAdi)
{
    const QString id = bilgisayarId.trimmed();
    if (id.isEmpty())
        throw StoreError("the computer ID is empty");
    store.transaction([&](QSqlDatabase &d) {
        const QVariant no = scalar(d, QStringLiteral("SELECT sirano FROM kullanicilar WHERE adi = ?"), {kullaniciAdi});
        if (!no.isValid())
            throw StoreError("no user named " + kullaniciAdi.toStdString());
        // Deleting any row with this ID before inserting moves the ID to the named user instead of
        // duplicating it.
        run(d, QStringLiteral("DELETE FROM bilgisayarlar WHERE bilgisayarid = ?"), {id});
        run(d, QStringLiteral("INSERT INTO bilgisayarlar (bilgisayarid, kullanici, kayittarihi) VALUES (?, ?, ?)"),
            {id, no, QDateTime::currentDateTime().toString(Qt::ISODate)});
    });
}

QStringList kullanicilariListele(Store &store)
{
    QSqlDatabase d = store.db();
    QSqlQuery q = run(d, QStringLiteral("SELECT u.sirano, u.adi, u.musteritipi, u.aktif, u.carino,"
                                        " COALESCE(c.cariadi, ''), u.saticino FROM kullanicilar u"
                                        " LEFT JOIN cariler c ON c.carino = u.carino ORDER BY u.sirano"));
    // All user rows are read first, and only then is one computer query run per user.
    std::vector<std::pair<int, QString>> users;
    while (q.next())
        users.emplace_back(q.value(0).toInt(), QStringLiteral("%1\t%2\ttype %3\t%4\taccount %5 %6\trep %7")
                                                   .arg(q.value(0).toInt())
                                                   .arg(q.value(1).toString())
                                                   .arg(q.value(2).toInt())
                                                   .arg(q.value(3).toInt() == 1 ? QStringLiteral("active")
                                                                                : QStringLiteral("inactive"))
                                                   .arg(q.value(4).toInt())
                                                   .arg(q.value(5).toString())
                                                   .arg(q.value(6).toInt()));
    QStringList out;
    for (const auto &[no, line] : users) {
        QStringList ids;
        QSqlQuery b = run(d, QStringLiteral("SELECT bilgisayarid FROM bilgisayarlar WHERE kullanici = ? ORDER BY 1"), {no});
        while (b.next())
            ids << b.value(0).toString();
        // A user with no registered computers shows "-".
        out << line + QStringLiteral("\tcomputers: ") + (ids.isEmpty() ? QStringLiteral("-") : ids.join(QStringLiteral(", ")));
    }
    return out;
}

void surumAyarla(Store &store, int surum)
{
    if (surum < 1)
        throw StoreError("the version must be 1 or more");
    // The version is stored as decimal text under the setting "surum".
    store.setSetting(QStringLiteral("surum"), QString::number(surum));
}

} // namespace server
