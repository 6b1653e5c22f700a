#pragma once
// Test data for a server database: a fresh temporary database and a small builder
// ("a customer with these cart lines").

#include "core/pricing.h"
#include "core/store.h"
#include "core/tservermethods1.h"

#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

namespace testsupport {

// A migrated, empty database: a SQLite file in a temporary folder, or with postgres true a
// fresh PostgreSQL database on the cluster of KOLVEX_TEST_PG (dropped again at the end).
class GeciciVeritabani {
public:
    explicit GeciciVeritabani(bool postgres = false);
    ~GeciciVeritabani();
    server::Store &store() { return *m_store; }
    QString konum() const { return m_konum; }
    // Closes and opens the store again on the same data (a server restart).
    void yenidenAc();

    // The PostgreSQL test cluster's connection string, empty when none is configured.
    static QString postgresAdresi();

private:
    QTemporaryDir m_dir;
    QString m_konum;
    QString m_pgVeritabani;
    std::unique_ptr<server::Store> m_store;
};

// A column of a result table as text, row by row.
QStringList sutun(const server::ResultTable &t, const char *ad);

struct StokTanimi {
    StokTanimi(QString kod_ = {}, QString adi_ = {}, QString marka_ = QStringLiteral("KOLTEK"), double fiyat_ = 100,
               double kampfiyat_ = 0, int kdv_ = 20, double kalan_ = 10, int yeni_ = 0, int durum_ = 1,
               QString oem1_ = {}, QString barkodno_ = {})
        : kod(std::move(kod_)), adi(std::move(adi_)), marka(std::move(marka_)), fiyat(fiyat_), kampfiyat(kampfiyat_),
          kdv(kdv_), kalan(kalan_), yeni(yeni_), durum(durum_), oem1(std::move(oem1_)), barkodno(std::move(barkodno_))
    {
    }
    QString kod;
    QString adi;
    QString marka;
    double fiyat;
    double kampfiyat;
    int kdv;
    double kalan;
    int yeni;
    int durum;
    QString oem1;
    QString barkodno;
    QByteArray resim;
};

class VeriInsasi {
public:
    explicit VeriInsasi(server::Store &store);

    int satici(const QString &adi, const QString &telefon = {}, const QString &mail = {});
    int cari(const QString &kod, const QString &adi, int saticino = 0, const server::Iskontolar &isk = {});
    int stok(const StokTanimi &s);
    int kullanici(const QString &adi, int musteriTipi, int carino, int saticino, const QString &bilgisayarId,
                  const QString &sifre = QStringLiteral("1234"));
    int sepet(int carino, int stokno, double miktar, bool secili = true);
    int hareket(int carino, const QDate &tarih, const QString &turadi, double borc, double alacak, int vade = 0);
    // An order in a state, and a line of it at the part's list price.
    int siparis(int carino, int durum, const QString &tarih = QStringLiteral("2024-05-02T10:15:00"));
    int siparisSatiri(int idno, int stokno, double miktar, double teslim, double kalan, double isk1 = 0);
    // One INSERT ... RETURNING in its own transaction: the new row's number.
    int ekle(const QString &sql, const QVariantList &params);

    // One delivery type, one cargo type with one firm.
    struct Teslimat {
        int teslim = 0;
        int kargoTuru = 0;
        int firma = 0;
    };
    Teslimat teslimat();

    // The session record a login on that computer gets.
    TSonucBilgisi oturum(const QString &bilgisayarId);

    // A customer account with its user and computer, and cart lines by stock code (a missing
    // stock is created with price 100).
    struct Musteri {
        int carino = 0;
        int kullanici = 0;
        QString bilgisayarId;
        TSonucBilgisi oturum;
        std::vector<int> sepetSatirlari;
    };
    Musteri musteri(const QString &adi, const std::vector<std::pair<QString, double>> &sepetSatirlari = {},
                    int musteriTipi = 0);

    // The stock with this code; a missing one is created with this name and price 100.
    int stokNo(const QString &kod, const QString &adi = {});
    // Runs SQL in its own transaction; the first value of the first row. A failure ends the test.
    QVariant sql(const QString &komut, const QVariantList &degerler = {});

    server::Store &store() { return m_store; }

private:
    server::Store &m_store;
    int m_sayac = 0;
};

} // namespace testsupport
