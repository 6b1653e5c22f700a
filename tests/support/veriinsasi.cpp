/*
 * Builds the temporary database a test runs on and fills it with rows. GeciciVeritabani points a
 * Store at a SQLite file in its own temporary folder, or at a newly created PostgreSQL database,
 * and migrates it; it drops the PostgreSQL database again on destruction. VeriInsasi writes rows
 * through that Store, mostly as one INSERT ... RETURNING per transaction that gives back the new
 * key. musteri chains cari, kullanici, stokNo, sepet and oturum into one ready customer. One
 * counter, m_sayac, numbers both customers and document numbers, so calls to either advance the
 * other.
 */
#include "veriinsasi.h"

#include "core/demodata.h"
#include "core/turkish.h"
#include "core/yonetim.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QDateTime>
#include <QRandomGenerator>
#include <QUrl>

namespace testsupport {

using server::run;
using server::scalar;

QString GeciciVeritabani::postgresAdresi()
{
    return qEnvironmentVariable("KOLVEX_TEST_PG");
}

GeciciVeritabani::GeciciVeritabani(bool postgres)
{
    if (!postgres) {
        m_konum = m_dir.filePath(QStringLiteral("test.db"));
    } else {
        const QString base = postgresAdresi();
        if (base.isEmpty())
            throw server::StoreError("KOLVEX_TEST_PG is not set");
        // The pid and a random number keep parallel test runs on one cluster apart; for example,
        // pid 4321 and draw 52 give kolvex_t_4321_52.
        m_pgVeritabani = QStringLiteral("kolvex_t_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate() % 1000000);
        {
            // The admin store lives only in this block, so its connection ends before the test
            // database's store is opened.
            server::Store admin(base);
            QSqlDatabase d = admin.db();
            run(d, QStringLiteral("CREATE DATABASE %1").arg(m_pgVeritabani));
        }
        QUrl url(base);
        // Keeps the cluster's host and credentials from KOLVEX_TEST_PG and swaps only the database
        // name in the path.
        url.setPath(u'/' + m_pgVeritabani);
        m_konum = url.toString();
    }
    m_store = std::make_unique<server::Store>(m_konum);
    m_store->migrate();
}

GeciciVeritabani::~GeciciVeritabani()
{
    // The store goes first, because PostgreSQL refuses to drop a database that still has a
    // connection open.
    m_store.reset();
    if (!m_pgVeritabani.isEmpty()) {
        try {
            server::Store admin(postgresAdresi());
            QSqlDatabase d = admin.db();
            run(d, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_pgVeritabani));
        } catch (const std::exception &) {
            // a leftover test database on a throw-away cluster is harmless
        }
    }
}

void GeciciVeritabani::yenidenAc()
{
    // Resetting before the new open means two stores never hold the data at once; migrate then
    // runs on tables that already exist.
    m_store.reset();
    m_store = std::make_unique<server::Store>(m_konum);
    m_store->migrate();
}

QStringList sutun(const server::ResultTable &t, const char *ad)
{
    QStringList out;
    // An empty table gives an empty list; values that aren't text come back through
    // QVariant::toString.
    for (int r = 0; r < t.rowCount(); ++r)
        out << t.value(r, QString::fromLatin1(ad)).toString();
    return out;
}

VeriInsasi::VeriInsasi(server::Store &store) : m_store(store) {}

int VeriInsasi::satici(const QString &adi, const QString &telefon, const QString &mail)
{
    int no = 0;
    m_store.transaction([&](QSqlDatabase &d) {
        no = server::insertReturningId(d, QStringLiteral("INSERT INTO saticilar (adi, telefon, mail) VALUES (?, ?, ?)"
                                                         " RETURNING saticino"),
                                       {adi, telefon, mail});
    });
    return no;
}

int VeriInsasi::cari(const QString &kod, const QString &adi, int saticino, const server::Iskontolar &isk)
{
    int no = 0;
    m_store.transaction([&](QSqlDatabase &d) {
        // The city is fixed to İSTANBUL; the search key is built from code and name, with the code
        // alone as the second list.
        no = server::insertReturningId(
            d,
            QStringLiteral("INSERT INTO cariler (carikod, cariadi, saticino, isk1, isk2, isk3, isk4, il, arama)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING carino"),
            {kod, adi, saticino, isk[0], isk[1], isk[2], isk[3], QStringLiteral("İSTANBUL"),
             server::aramaAnahtari({kod, adi}, {kod})});
    });
    return no;
}

int VeriInsasi::stok(const StokTanimi &s)
{
    int no = 0;
    m_store.transaction([&](QSqlDatabase &d) {
        // An empty adi falls back to the code for the name column, while the search key still
        // takes adi as given; oem1 fills both the oem1 and oemno columns.
        no = server::insertReturningId(
            d,
            QStringLiteral("INSERT INTO stoklar (kod, barkodno, adi, marka, oem1, oemno, kdv, fiyat1, kampfiyat, yeni,"
                           " durum, kalan, arama) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING stokno"),
            {s.kod, s.barkodno, s.adi.isEmpty() ? s.kod : s.adi, s.marka, s.oem1, s.oem1, s.kdv, s.fiyat, s.kampfiyat,
             s.yeni, s.durum, s.kalan,
             server::aramaAnahtari({s.kod, s.adi, s.marka, s.oem1, s.barkodno}, {s.kod, s.oem1, s.barkodno})});
        // The picture row goes in the same transaction, so a stock and its picture are written
        // together.
        if (!s.resim.isEmpty())
            run(d, QStringLiteral("INSERT INTO stok_resimleri (stokno, veri) VALUES (?, ?)"), {no, s.resim});
    });
    return no;
}

int VeriInsasi::kullanici(const QString &adi, int musteriTipi, int carino, int saticino, const QString &bilgisayarId,
                          const QString &sifre)
{
    server::YeniKullanici k;
    k.adi = adi;
    k.sifre = sifre;
    k.musteriTipi = musteriTipi;
    k.carino = carino;
    k.saticino = saticino;
    const int no = server::kullaniciEkle(m_store, k);
    // The computer is bound to the user by name only when an id is given; this call and
    // kullaniciEkle are separate store calls.
    if (!bilgisayarId.isEmpty())
        server::bilgisayarKaydet(m_store, bilgisayarId, adi);
    return no;
}

int VeriInsasi::sepet(int carino, int stokno, double miktar, bool secili)
{
    int no = 0;
    m_store.transaction([&](QSqlDatabase &d) {
        // The row is copied from the stock and the customer: code as barcode, name, VAT, list
        // price fiyat1 and the customer's four discounts. sec is stored as 1 or 0, and tarih as
        // the current time in ISO form.
        no = server::insertReturningId(
            d,
            QStringLiteral("INSERT INTO sepet (carino, stokno, barkod, stokadi, miktar, kdv, fiyat, isk1, isk2, isk3, isk4,"
                           " k, verenid, sec, tarih) SELECT ?, stokno, kod, adi, ?, kdv, fiyat1, c.isk1, c.isk2, c.isk3,"
                           " c.isk4, 0, 0, ?, ? FROM stoklar, cariler c WHERE stokno = ? AND c.carino = ?"
                           " RETURNING sirano"),
            {carino, miktar, secili ? 1 : 0, QDateTime::currentDateTime().toString(Qt::ISODate), stokno, carino});
    });
    return no;
}

int VeriInsasi::hareket(int carino, const QDate &tarih, const QString &turadi, double borc, double alacak, int vade)
{
    int no = 0;
    m_store.transaction([&](QSqlDatabase &d) {
        // The date becomes midnight of that day, and the document number takes the next counter
        // value; for example, counter 2 gives E3.
        no = server::insertReturningId(
            d,
            QStringLiteral("INSERT INTO cari_hareketler (carino, tarih, turadi, evrakno, borc, alacak, vade)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING idno"),
            {carino, tarih.startOfDay().toString(Qt::ISODate), turadi, QStringLiteral("E%1").arg(++m_sayac), borc,
             alacak, vade});
    });
    return no;
}

int VeriInsasi::siparis(int carino, int durum, const QString &tarih)
{
    return ekle(QStringLiteral("INSERT INTO siparisler (carino, tarih, durum) VALUES (?, ?, ?) RETURNING idno"),
                {carino, tarih, durum});
}

int VeriInsasi::siparisSatiri(int idno, int stokno, double miktar, double teslim, double kalan, double isk1)
{
    return ekle(QStringLiteral("INSERT INTO siparis_satirlari (idno, stokno, barkod, stokadi, miktar, teslimedilen,"
                               " kalan, kdv, fiyat, ilkfiyat, isk1) SELECT ?, stokno, kod, adi, ?, ?, ?, kdv, fiyat1,"
                               " fiyat1, ? FROM stoklar WHERE stokno = ? RETURNING sirano"),
                {idno, miktar, teslim, kalan, isk1, stokno});
}

int VeriInsasi::ekle(const QString &sql, const QVariantList &params)
{
    int no = 0;
    m_store.transaction([&](QSqlDatabase &d) { no = server::insertReturningId(d, sql, params); });
    return no;
}

VeriInsasi::Teslimat VeriInsasi::teslimat()
{
    Teslimat t;
    m_store.transaction([&](QSqlDatabase &d) {
        // All three rows share one transaction; the firm points at the cargo type inserted just
        // before it.
        t.teslim = server::insertReturningId(
            d, QStringLiteral("INSERT INTO teslim_turleri (adi, sira) VALUES (?, 1) RETURNING id"),
            {QStringLiteral("Kargo ile Gönderim")});
        t.kargoTuru = server::insertReturningId(
            d, QStringLiteral("INSERT INTO kargo_turleri (adi, sira) VALUES (?, 1) RETURNING id"),
            {QStringLiteral("Anlaşmalı Kargo")});
        t.firma = server::insertReturningId(
            d, QStringLiteral("INSERT INTO kargo_firmalari (kargoturu, adi, uyari) VALUES (?, ?, ?) RETURNING sirano"),
            {t.kargoTuru, QStringLiteral("Hızlı Kargo"), QStringLiteral("16:00'dan sonra ertesi gün")});
    });
    return t;
}

TSonucBilgisi VeriInsasi::oturum(const QString &bilgisayarId)
{
    // A methods object on the same store answers BuyukGetir without the network; the computer id
    // is then written into the record.
    server::TServerMethods1 m(m_store);
    TSonucBilgisi s = m.BuyukGetir(bilgisayarId);
    s.BILGISAYARID = bilgisayarId;
    return s;
}

int VeriInsasi::stokNo(const QString &kod, const QString &adi)
{
    QSqlDatabase d = m_store.db();
    // This read runs outside a transaction. A code that isn't found leaves v invalid, and the
    // stock is then made from StokTanimi defaults with price 100.
    const QVariant v = scalar(d, QStringLiteral("SELECT stokno FROM stoklar WHERE kod = ?"), {kod});
    if (v.isValid())
        return v.toInt();
    return stok(StokTanimi(kod, adi));
}

QVariant VeriInsasi::sql(const QString &komut, const QVariantList &degerler)
{
    QVariant sonuc;
    m_store.transaction([&](QSqlDatabase &d) {
        QSqlQuery q(d);
        q.prepare(komut);
        for (const QVariant &v : degerler)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
        // Only the first column of the first row is kept; a statement that returns no rows gives
        // an invalid QVariant.
        if (q.next())
            sonuc = q.value(0);
    });
    return sonuc;
}

VeriInsasi::Musteri VeriInsasi::musteri(const QString &adi, const std::vector<std::pair<QString, double>> &satirlar,
                                         int musteriTipi)
{
    Musteri m;
    // Each customer takes one counter step; for example, value 3 gives code 120.003, computer
    // PC-TEST-3 and user KULLANICI3. hareket advances the same counter.
    ++m_sayac;
    m.carino = cari(QStringLiteral("120.%1").arg(m_sayac, 3, 10, QLatin1Char('0')), adi);
    m.bilgisayarId = QStringLiteral("PC-TEST-%1").arg(m_sayac);
    m.kullanici = kullanici(QStringLiteral("KULLANICI%1").arg(m_sayac), musteriTipi, m.carino, 0, m.bilgisayarId);
    for (const auto &[kod, miktar] : satirlar)
        m.sepetSatirlari.push_back(sepet(m.carino, stokNo(kod), miktar));
    // The session is read last, after the user and computer exist.
    m.oturum = oturum(m.bilgisayarId);
    return m;
}

} // namespace testsupport
