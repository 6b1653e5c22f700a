/*
 * Creates the soak's clients inside one store transaction and reads search material from the
 * catalog. For each client it may add a representative, then adds an account whose code carries
 * the run's prefix, a user tied either to that account (customer) or to the representative, and a
 * registered computer. katalogOku gathers distinct first words of part names and part numbers that
 * have pictures, for the clients' searches and picture reads.
 */
#include "hazirlik.h"

#include "core/ortak.h"
#include "core/turkish.h"
#include "core/yonetim.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <set>

namespace soak {

// Example: etiket "A" gives "SKA-", so client 1's account code is "SKA-1"; the final check finds
// the run's accounts by this prefix.
QString carikodOnEki(const QString &etiket) { return QStringLiteral("SK") + etiket + u'-'; }

std::vector<SoakKullanicisi> kullanicilariHazirla(server::Store &store, const QString &etiket, int adet)
{
    using server::insertReturningId;
    std::vector<SoakKullanicisi> out;
    store.transaction([&](QSqlDatabase &d) {
        for (int i = 0; i < adet; ++i) {
            SoakKullanicisi k;
            // Indices 2, 5, 8 and so on are representatives, so with adet 3 only the third client
            // is one.
            k.temsilci = i % 3 == 2;
            k.carikod = carikodOnEki(etiket) + QString::number(i + 1);
            k.adi = QStringLiteral("SK%1U%2").arg(etiket).arg(i + 1);
            k.bilgisayarId = QStringLiteral("SOAK-%1-%2").arg(etiket).arg(i + 1);
            // Stays 0 for customers, so their account and user carry no representative.
            int satici = 0;
            if (k.temsilci)
                satici = insertReturningId(d, QStringLiteral("INSERT INTO saticilar (adi) VALUES (?) RETURNING saticino"),
                                           {QStringLiteral("SOAK TEMSİLCİ %1").arg(i + 1)});
            const QString cariadi = QStringLiteral("SOAK CARİ %1 %2").arg(etiket).arg(i + 1);
            k.carino = insertReturningId(
                d,
                QStringLiteral("INSERT INTO cariler (carikod, cariadi, saticino, il, arama) VALUES (?, ?, ?, ?, ?)"
                               " RETURNING carino"),
                {k.carikod, cariadi, satici, QStringLiteral("İSTANBUL"),
                 server::aramaAnahtari({k.carikod, cariadi}, {k.carikod})});
            // A representative gets musteritipi 1 and no account, and chooses one after login; a
            // customer gets type 0 and is bound to its own account.
            const int kullanici = insertReturningId(
                d,
                QStringLiteral("INSERT INTO kullanicilar (adi, sifre, musteritipi, carino, saticino) VALUES (?, ?, ?, ?, ?)"
                               " RETURNING sirano"),
                {k.adi, QStringLiteral("1234"), k.temsilci ? 1 : 0, k.temsilci ? 0 : k.carino, satici});
            // The computer id is what the client presents at login, which ties it to this user.
            server::run(d, QStringLiteral("INSERT INTO bilgisayarlar (bilgisayarid, kullanici, kayittarihi) VALUES (?, ?, ?)"),
                        {k.bilgisayarId, kullanici, server::simdi()});
            out.push_back(k);
        }
    });
    return out;
}

Katalog katalogOku(server::Store &store)
{
    Katalog k;
    QSqlDatabase d = store.db();
    // Keeps each word once, in first-seen order.
    std::set<QString> gorulen;
    {
        QSqlQuery q = server::run(d, QStringLiteral("SELECT adi FROM stoklar ORDER BY stokno LIMIT 400"));
        while (q.next()) {
            // Example: "ABC DEF" yields "ABC"; first words shorter than three characters are
            // skipped.
            const QString kelime = q.value(0).toString().section(u' ', 0, 0);
            if (kelime.size() >= 3 && gorulen.insert(kelime).second)
                k.kelimeler << kelime;
        }
    }
    QSqlQuery q = server::run(d, QStringLiteral("SELECT stokno FROM stok_resimleri ORDER BY stokno LIMIT 100"));
    while (q.next())
        k.resimli.push_back(q.value(0).toInt());
    return k;
}

} // namespace soak
