// Who may call what, over the wire: forged session records, the address binding of the methods
// without a record (callers from 127.0.0.1 and 127.0.0.2), stock quantities by role, and the
// guess limit of the login.

#include "support/testsunucusu.h"

#include "core/erisim.h"

#include "platform/datasnap/packet.h"
#include "platform/net/dbxclient.h"
#include "remote/baglanti.h"
#include "remote/records/records.h"
#include "remote/tservermethods1client.h"

#include <QtTest>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using server::erisim::BaglamaKipi;
using testsupport::StokTanimi;
using testsupport::TestSunucusu;

namespace {

double gun(QDate d) { return double(QDate(1899, 12, 30).daysTo(d)); }

// A client that calls from a local address of its choice, with the raw commands.
class Arayan {
public:
    Arayan(const TestSunucusu &s, const char *yerel)
    {
        net::ConnectionSettings ayar;
        ayar.host = "127.0.0.1";
        ayar.port = s.port();
        ayar.localAddress = yerel;
        ayar.properties = {{"DriverName", "DataSnap"}};
        m_baglanti.open(ayar);
    }

    // Calls the method; true when the answer carries data (rows, a number other than 0, a
    // text, bytes, a record with a filled field).
    bool veriVar(const char *yontem, const std::vector<dsnap::Value> &girdiler)
    {
        auto k = m_baglanti.createCommand();
        k->prepare(std::string("TServerMethods1.") + yontem);
        for (size_t i = 0; i < girdiler.size(); ++i)
            k->setValue(int(i), girdiler[i]);
        k->execute();
        const std::vector<dsnap::ParamDesc> &p = k->parameters();
        const int son = int(p.size()) - 1;
        if (son < 0 || p[size_t(son)].direction != 4)
            return false;
        if (p[size_t(son)].dataType == 23) { // rows
            net::DbxReader *r = k->reader(son);
            return r && r->next();
        }
        if (p[size_t(son)].dataType == 33) { // a stream
            net::DbxStream *s = k->stream(son);
            return s && s->size() > 0;
        }
        const dsnap::Value v = k->value(son);
        if (const auto *i = std::get_if<std::int64_t>(&v))
            return *i != 0;
        if (const auto *t = std::get_if<std::u16string>(&v))
            return !t->empty();
        if (const auto *pk = std::get_if<dsnap::Packet>(&v))
            return !dsnap::readPacket(pk->bytes).rows.empty();
        if (const auto *j = std::get_if<dsnap::Json>(&v)) {
            if (!j->contains("fields"))
                return false;
            for (const auto &[ad, deger] : (*j)["fields"].items()) {
                if ((deger.is_string() && !deger.get<std::string>().empty()) ||
                    (deger.is_number() && deger.get<double>() != 0))
                    return true;
            }
        }
        return false;
    }

    TSonucBilgisi giris(const QString &bilgisayarId)
    {
        auto k = m_baglanti.createCommand();
        k->prepare("TServerMethods1.BuyukGetir");
        k->setValue(0, bilgisayarId.toStdU16String());
        k->execute();
        const dsnap::Value v = k->value(1);
        return records::unmarshal<TSonucBilgisi>(std::get<dsnap::Json>(v));
    }

private:
    net::DbxConnection m_baglanti;
};

dsnap::Value kayit(const TSonucBilgisi &b) { return records::marshal(b); }
dsnap::Value sayi(int n) { return std::int64_t(n); }
dsnap::Value yazi(const QString &s) { return s.toStdU16String(); }

} // namespace

class TestErisim : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSunucusu> sunucu;
    std::unique_ptr<TSQLConnection> bag;
    testsupport::VeriInsasi::Musteri a, b;
    testsupport::VeriInsasi::Teslimat teslimat;
    int satici1 = 0, satici2 = 0, cari1 = 0, cari2 = 0, temsilci1 = 0, yonetici = 0, stokno = 0;
    int siparis = 0, fatura = 0, tahsilat = 0, makbuz = 0;
    QStringList loglar;
    std::mutex logMutex;

    bool postgres() const { return qEnvironmentVariable("KOLVEX_TEST_STORE") == QLatin1String("postgres"); }

    std::unique_ptr<TServerMethods1Client> vekil()
    {
        if (!bag->Connected())
            bag->Open();
        return std::make_unique<TServerMethods1Client>(bag->DBXConnection());
    }

    // What a record call may change, as one text.
    QString veritabani()
    {
        auto &v = sunucu->veri();
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(v.sql(QStringLiteral("SELECT COUNT(*) FROM sepet")).toInt())
            .arg(v.sql(QStringLiteral("SELECT COALESCE(SUM(miktar * fiyat), 0) FROM sepet")).toDouble())
            .arg(v.sql(QStringLiteral("SELECT COUNT(*) FROM siparisler")).toInt())
            .arg(v.sql(QStringLiteral("SELECT COALESCE(SUM(kalan * fiyat), 0) FROM siparis_satirlari")).toDouble())
            .arg(v.sql(QStringLiteral("SELECT COALESCE(SUM(sec), 0) FROM sepet")).toInt());
    }

    // The session record the real client sends: the login's answer and its own identity.
    static TSonucBilgisi istemciKaydi(const TSonucBilgisi &cevap, const QString &bilgisayarId)
    {
        TSonucBilgisi r;
        r.Kopyala(cevap);
        r.BilgiSayarAdi = QStringLiteral("DUKKAN-PC");
        r.BilgisayarKullanici = QStringLiteral("kasa");
        r.Icip = QStringLiteral("192.168.1.20");
        r.Disip = QStringLiteral("85.10.20.30");
        r.BILGISAYARID = bilgisayarId;
        return r;
    }

    void erisimAyarla(BaglamaKipi kip)
    {
        server::erisim::Ayarlar ay;
        ay.baglama = kip;
        sunucu->yontemler().bekci().setAyarlar(ay);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (postgres() && testsupport::GeciciVeritabani::postgresAdresi().isEmpty())
            QSKIP("KOLVEX_TEST_PG is not set: no PostgreSQL cluster for the tests");
    }

    void init()
    {
        sunucu = std::make_unique<TestSunucusu>(postgres());
        loglar.clear();
        sunucu->yontemler().bekci().setLog([this](const QString &s) {
            std::lock_guard lock(logMutex);
            loglar << s;
        });
        auto &v = sunucu->veri();
        stokno = v.stok(StokTanimi(QStringLiteral("FD-100"), QStringLiteral("FREN DİSKİ"), QStringLiteral("EGE"), 250,
                                   0, 20, 7, 1));
        a = v.musteri(QStringLiteral("IŞIK OTO"), {{QStringLiteral("FD-100"), 2}});
        b = v.musteri(QStringLiteral("KAYA OTO"), {{QStringLiteral("FD-100"), 1}});
        teslimat = v.teslimat();
        satici1 = v.satici(QStringLiteral("Ayşe Demir"));
        satici2 = v.satici(QStringLiteral("Mehmet Kaya"));
        cari1 = v.cari(QStringLiteral("120.901"), QStringLiteral("DEMİR OTO"), satici1);
        cari2 = v.cari(QStringLiteral("120.902"), QStringLiteral("KAYA YEDEK"), satici2);
        v.sepet(cari2, stokno, 3);
        temsilci1 = v.kullanici(QStringLiteral("TEMSILCI1"), 1, 0, satici1, QStringLiteral("PC-T1"));
        v.kullanici(QStringLiteral("TEMSILCI2"), 1, 0, satici2, QStringLiteral("PC-T2"));
        yonetici = v.kullanici(QStringLiteral("YONETICI"), 2, 0, satici1, QStringLiteral("PC-Y"));

        // A's history: an open order with a note, an old invoice, a collection paid by card.
        siparis = v.siparis(a.carino, 2);
        v.siparisSatiri(siparis, stokno, 4, 1, 3);
        v.sql(QStringLiteral("UPDATE siparisler SET aciklama = 'ACELE' WHERE idno = ?"), {siparis});
        fatura = v.hareket(a.carino, QDate::currentDate().addDays(-90), QStringLiteral("Satış Faturası"), 500, 0, 30);
        v.ekle(QStringLiteral("INSERT INTO fatura_satirlari (idno, stokno, miktar, fiyat, kdv) VALUES (?, ?, 2, 250, 20)"
                              " RETURNING sirano"),
               {fatura, stokno});
        tahsilat = v.hareket(a.carino, QDate::currentDate().addDays(-10), QStringLiteral("Tahsilat"), 0, 100);
        v.ekle(QStringLiteral("INSERT INTO tahsilat_satirlari (idno, tarih, turu, tutar) VALUES (?, '2024-05-02', 'Kart',"
                              " 100) RETURNING sirano"),
               {tahsilat});
        makbuz = v.ekle(QStringLiteral("INSERT INTO sanalpos (idno, tarih, tutar) VALUES (?, '2024-05-02T10:00:00', 100)"
                                       " RETURNING sirano"),
                        {tahsilat});

        bag = std::make_unique<TSQLConnection>();
        bag->SetParam(QStringLiteral("HostName"), sunucu->host());
        bag->SetParam(QStringLiteral("Port"), QString::number(sunucu->port()));
        bag->SetParam(QStringLiteral("CommunicationTimeout"), QStringLiteral("5000"));
        bag->SetParam(QStringLiteral("ConnectTimeout"), QStringLiteral("1000"));
    }

    void cleanup()
    {
        bag.reset();
        sunucu.reset();
    }

    // The IP of a session's peer: the port dropped, IPv4 in IPv6 written as IPv4.
    void adresler_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("adres");
        QTest::newRow("IPv4") << "127.0.0.2:50123" << "127.0.0.2";
        QTest::newRow("IPv6") << "::1:50123" << "::1";
        QTest::newRow("IPv6 in brackets") << "[2001:db8::5]:9090" << "2001:db8::5";
        QTest::newRow("IPv4 mapped") << "::ffff:10.1.2.3:40000" << "10.1.2.3";
    }
    void adresler()
    {
        QFETCH(QString, peer);
        QFETCH(QString, adres);
        QCOMPARE(server::erisim::adresi(peer.toStdString()), adres);
    }

    // Each forged or stale record is refused (one text for all), and nothing changes.
    void sahteKayitlar_data()
    {
        QTest::addColumn<int>("durum");
        QTest::addColumn<bool>("hata"); // refused with the error, not only with "nothing done"
        QTest::newRow("user number only") << 0 << true;
        QTest::newRow("right name, wrong password") << 1 << true;
        QTest::newRow("another user's computer ID") << 2 << true;
        QTest::newRow("empty computer ID") << 3 << true;
        QTest::newRow("password changed after login") << 4 << true;
        QTest::newRow("user deactivated after login") << 5 << true;
        QTest::newRow("manager's number, no password") << 6 << true;
        QTest::newRow("honest representative, another representative's account") << 7 << false;
        QTest::newRow("honest customer, another account") << 8 << false;
    }
    void sahteKayitlar()
    {
        QFETCH(int, durum);
        QFETCH(bool, hata);
        auto &v = sunucu->veri();
        auto p = vekil();
        TSonucBilgisi r = istemciKaydi(*p->BuyukGetir(a.bilgisayarId), a.bilgisayarId);
        switch (durum) {
        case 0: {
            TSonucBilgisi yalniz;
            yalniz.Sirano = a.kullanici;
            yalniz.CARINO = a.carino;
            r = yalniz;
            break;
        }
        case 1: r.SIFRE = QStringLiteral("9999"); break;
        case 2: r.BILGISAYARID = b.bilgisayarId; break;
        case 3: r.BILGISAYARID.clear(); break;
        case 4: v.sql(QStringLiteral("UPDATE kullanicilar SET sifre = '5678' WHERE sirano = ?"), {a.kullanici}); break;
        case 5: v.sql(QStringLiteral("UPDATE kullanicilar SET aktif = 0 WHERE sirano = ?"), {a.kullanici}); break;
        case 6: {
            TSonucBilgisi y;
            y.Sirano = yonetici;
            y.ADI = QStringLiteral("YONETICI");
            y.MusteriTipi = 2;
            y.CARINO = b.carino;
            y.BILGISAYARID = QStringLiteral("PC-Y");
            r = y;
            break;
        }
        case 7:
            r = istemciKaydi(*p->BuyukGetir(QStringLiteral("PC-T1")), QStringLiteral("PC-T1"));
            r.CARINO = cari2; // Mehmet Kaya's account
            break;
        case 8: r.CARINO = b.carino; break;
        }
        const int hedef = r.CARINO;
        const QString once = veritabani();
        int hatalar = 0;
        const auto dene = [&](const char *ne, const std::function<void()> &cagri) {
            try {
                cagri();
            } catch (const std::exception &e) {
                ++hatalar;
                if (hata)
                    QVERIFY2(QString::fromUtf8(e.what()).contains(QString::fromUtf8(server::erisim::kOturumGecersiz)),
                             qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(ne), QString::fromUtf8(e.what()))));
            }
        };
        dene("SepetEkle2", [&] {
            QCOMPARE(p->SepetEkle2(r, hedef, stokno, {}, {}, 5, 20, 0.01, 0, 0, 0, 0, 0, 0), 0);
        });
        dene("SepetGuncelle2", [&] {
            const int satir = v.sql(QStringLiteral("SELECT MIN(sirano) FROM sepet WHERE carino = ?"), {hedef}).toInt();
            QCOMPARE(p->SepetGuncelle2(r, hedef, stokno, {}, {}, 50, 20, 0.01, 0, 0, satir, 0, 0, 0), 0);
        });
        dene("SiparisKaydet", [&] {
            QVERIFY(!p->SiparisKaydet(r, hedef, teslimat.teslim, teslimat.kargoTuru, QStringLiteral("x"), 0,
                                      teslimat.firma));
        });
        dene("SepetHepsiniSil", [&] { QCOMPARE(p->SepetHepsiniSil(r), 0); });
        dene("BakiyeDegistir", [&] { QCOMPARE(p->BakiyeDegistir(r, stokno, 0, siparis, 0, 1, {}), 0); });
        QCOMPARE(veritabani(), once);
        if (hata)
            QCOMPARE(hatalar, 5);
    }

    // The real client: login, the customer's cart, an order, his history without a record; a
    // representative on his own customer.
    void gercekIstemci()
    {
        auto p = vekil();
        const TSonucBilgisi r = istemciKaydi(*p->BuyukGetir(a.bilgisayarId), a.bilgisayarId);
        QVERIFY(r.Varmi);
        QCOMPARE(r.SIFRE, QStringLiteral("1234"));
        QVERIFY(p->SepetEkle2(r, r.CARINO, stokno, {}, {}, 1, 20, 0, 0, r.Sirano, 0, 0, 0, 0) > 0);
        QVERIFY(p->SiparisKaydet(r, r.CARINO, teslimat.teslim, teslimat.kargoTuru, QStringLiteral("Acil"), r.Sirano,
                                 teslimat.firma));
        TDBXReader *onceki = p->OncekiSiparisler(r.CARINO);
        QVERIFY(onceki);
        int n = 0;
        while (onceki->Next())
            ++n;
        QCOMPARE(n, 2); // the one of the fixture and the new one

        TSonucBilgisi t = istemciKaydi(*p->BuyukGetir(QStringLiteral("PC-T1")), QStringLiteral("PC-T1"));
        t.CARINO = cari1;
        t.carikod = QStringLiteral("120.901");
        t.CariAdi = QStringLiteral("DEMİR OTO");
        QVERIFY(p->SepetEkle2(t, cari1, stokno, {}, {}, 2, 20, 199, 0, t.Sirano, 0, 0, 0, 0) > 0);
        QCOMPARE(sunucu->veri().sql(QStringLiteral("SELECT fiyat FROM sepet WHERE carino = ?"), {cari1}).toDouble(), 199.0);
    }

    // The methods without a record, for A's data, after A logged in from 127.0.0.1.
    void adresBaglama_data()
    {
        QTest::addColumn<int>("kip");
        QTest::newRow("off") << int(BaglamaKipi::Kapali);
        QTest::newRow("log") << int(BaglamaKipi::Kayit);
        QTest::newRow("strict") << int(BaglamaKipi::Siki);
    }
    void adresBaglama()
    {
        QFETCH(int, kip);
        erisimAyarla(BaglamaKipi(kip));
        Arayan bir(*sunucu, "127.0.0.1"), iki(*sunucu, "127.0.0.2");
        QVERIFY(bir.giris(a.bilgisayarId).Varmi);
        const QDate t1 = QDate::currentDate().addYears(-1), t2 = QDate::currentDate();
        const int c = a.carino;
        const std::vector<std::pair<const char *, std::vector<dsnap::Value>>> yontemler = {
            {"SepetVer2", {sayi(c)}},
            {"OncekiSiparisler", {sayi(c)}},
            {"SiparisAyrintisi2", {sayi(c), sayi(siparis)}},
            {"SiparisAytintisiDip", {sayi(0), sayi(siparis)}},
            {"TumSiparislerVer", {sayi(c), sayi(0)}},
            {"CariEkstreVer", {sayi(c)}},
            {"FaturaGetir", {sayi(c), sayi(fatura)}},
            {"FaturaAltGetir", {sayi(fatura)}},
            {"Tahsilat", {sayi(tahsilat)}},
            {"SanalposSiranoVer", {sayi(tahsilat)}},
            {"SAnalPosPdfVer", {sayi(makbuz)}},
            {"BakiyelerVer2", {sayi(c)}},
            {"CariDurumVer", {sayi(c)}},
            {"CariVadeGunGecmismiBul", {sayi(c)}},
            {"MobilCariBilgisiGetir", {sayi(c), yazi({})}},
            {"MobilCariBilgisiGetir", {sayi(0), yazi(a.bilgisayarId)}},
            {"RaporGetir",
             {sayi(6), sayi(6), sayi(a.kullanici), sayi(c), yazi({}), dsnap::Value(gun(t1)), dsnap::Value(gun(t2))}},
        };
        for (const auto &[ad, girdi] : yontemler) {
            QVERIFY2(bir.veriVar(ad, girdi), ad);
            const bool beklenen = BaglamaKipi(kip) != BaglamaKipi::Siki;
            QVERIFY2(iki.veriVar(ad, girdi) == beklenen, ad);
        }
        // The cart line's choice: only the bound address changes it in strict mode. An address
        // bound to nobody (as every one is after a restart) is told to log in again, not answered
        // as if the mark were set; one bound to another user is refused quietly.
        const int satir = a.sepetSatirlari.front();
        const auto sec = [&] { return sunucu->veri().sql(QStringLiteral("SELECT sec FROM sepet WHERE sirano = ?"), {satir}).toInt(); };
        const bool siki = BaglamaKipi(kip) == BaglamaKipi::Siki;
        QString hata;
        try {
            iki.veriVar("SepetSecimGuncelle", {sayi(satir), sayi(0)});
        } catch (const dsnap::RemoteError &e) {
            hata = QString::fromUtf8(e.what());
        }
        QVERIFY2(siki ? hata.endsWith(QString::fromUtf8(server::erisim::kOturumGecersiz)) : hata.isEmpty(), qPrintable(hata));
        QCOMPARE(sec(), siki ? 1 : 0);
        if (siki) {
            Arayan uc(*sunucu, "127.0.0.3");
            QVERIFY(uc.giris(b.bilgisayarId).Varmi);
            uc.veriVar("SepetSecimGuncelle", {sayi(satir), sayi(0)});
            QCOMPARE(sec(), 1);
        }
        bir.veriVar("SepetSecimGuncelle", {sayi(satir), sayi(0)});
        QCOMPARE(sec(), 0);

        std::lock_guard lock(logMutex);
        const bool kayitli = std::any_of(loglar.begin(), loglar.end(), [](const QString &s) {
            return s.contains(QStringLiteral("127.0.0.2")) && s.contains(QStringLiteral("address binding"));
        });
        QCOMPARE(kayitli, BaglamaKipi(kip) != BaglamaKipi::Kapali);
        if (BaglamaKipi(kip) != BaglamaKipi::Kapali)
            QVERIFY2(std::none_of(loglar.begin(), loglar.end(),
                                  [](const QString &s) { return s.contains(QStringLiteral("127.0.0.1")); }),
                     qPrintable(loglar.filter(QStringLiteral("127.0.0.1")).join(QLatin1Char('\n'))));
    }

    // A verified record call binds the address too; a binding ends with its time and with a
    // changed password; a representative's binding covers his customers, not another's.
    void baglamaKaynaklari()
    {
        auto saat = std::make_shared<server::erisim::Bekci::Saat::time_point>(server::erisim::Bekci::Saat::now());
        sunucu->yontemler().bekci().setSaat([saat] { return *saat; });
        Arayan iki(*sunucu, "127.0.0.2");
        const TSonucBilgisi r = istemciKaydi(sunucu->veri().oturum(a.bilgisayarId), a.bilgisayarId);
        QVERIFY(!iki.veriVar("OncekiSiparisler", {sayi(a.carino)}));
        QVERIFY(iki.veriVar("BalonGetir", {kayit(r)}));
        QVERIFY(iki.veriVar("OncekiSiparisler", {sayi(a.carino)}));
        QVERIFY(!iki.veriVar("SepetVer2", {sayi(b.carino)}));
        *saat += std::chrono::hours(13);
        QVERIFY(!iki.veriVar("OncekiSiparisler", {sayi(a.carino)}));

        QVERIFY(iki.giris(a.bilgisayarId).Varmi);
        QVERIFY(iki.veriVar("OncekiSiparisler", {sayi(a.carino)}));
        sunucu->veri().sql(QStringLiteral("UPDATE kullanicilar SET sifre = '5678' WHERE sirano = ?"), {a.kullanici});
        QVERIFY(!iki.veriVar("OncekiSiparisler", {sayi(a.carino)}));

        // Several users on one address (a shop behind NAT): each keeps his own.
        QVERIFY(iki.giris(QStringLiteral("PC-T1")).Varmi);
        QVERIFY(iki.giris(b.bilgisayarId).Varmi);
        QVERIFY(iki.veriVar("SepetVer2", {sayi(b.carino)}));
        QVERIFY(!iki.veriVar("SepetVer2", {sayi(cari2)})); // not his representative's
        sunucu->veri().sepet(cari1, stokno, 1);
        QVERIFY(iki.veriVar("SepetVer2", {sayi(cari1)}));
    }

    // Stock quantities go to representatives only; a customer's prices are his own account's.
    void stokMiktarlariVeFiyat()
    {
        auto &v = sunucu->veri();
        v.sql(QStringLiteral("UPDATE cariler SET isk1 = 10 WHERE carino = ?"), {a.carino});
        auto p = vekil();
        const auto ilkSatir = [](const QVariant &paket) {
            const dsnap::Table t = dsnap::readPacket(paket.toByteArray().toStdString());
            std::map<std::string, dsnap::Cell> s;
            if (!t.rows.empty())
                for (size_t i = 0; i < t.columns.size(); ++i)
                    s[t.columns[i].name] = t.rows[0][i];
            return s;
        };
        const auto sayisi = [](const dsnap::Cell &c) {
            if (const auto *d = std::get_if<double>(&c))
                return *d;
            if (const auto *i = std::get_if<std::int64_t>(&c))
                return double(*i);
            return -1.0;
        };
        TSonucBilgisi m = istemciKaydi(*p->BuyukGetir(a.bilgisayarId), a.bilgisayarId);
        auto s = ilkSatir(p->StokAraGetir(QStringLiteral("FD-100"), m));
        QCOMPARE(sayisi(s["KALAN"]), 0.0);
        QCOMPARE(sayisi(s["NETFIYAT"]), 225.0); // his 10 %
        m.CARINO = b.carino; // another account named: still his own prices
        s = ilkSatir(p->StokAraGetir(QStringLiteral("FD-100"), m));
        QCOMPARE(sayisi(s["NETFIYAT"]), 225.0);
        s = ilkSatir(p->YenilerVer2(a.carino));
        QCOMPARE(sayisi(s["KALAN"]), 0.0);
        QCOMPARE(sayisi(s["NETFIYAT"]), 225.0);

        TSonucBilgisi t = istemciKaydi(*p->BuyukGetir(QStringLiteral("PC-T1")), QStringLiteral("PC-T1"));
        t.CARINO = cari1;
        s = ilkSatir(p->StokAraGetir(QStringLiteral("FD-100"), t));
        QCOMPARE(sayisi(s["KALAN"]), 7.0);
        s = ilkSatir(p->YenilerVer2(cari1));
        QCOMPARE(sayisi(s["KALAN"]), 7.0);
    }

    // The balloon counts of an account the user may not work for stay 0.
    void balonSayilari()
    {
        auto p = vekil();
        TSonucBilgisi r = istemciKaydi(*p->BuyukGetir(a.bilgisayarId), a.bilgisayarId);
        const auto sepetSayisi = [&] {
            TDBXReader *balon = p->BalonGetir(r);
            return balon && balon->Next() ? balon->Value(0).AsVariant().toInt() : -1;
        };
        QCOMPARE(sepetSayisi(), 1);
        r.CARINO = b.carino;
        QCOMPARE(sepetSayisi(), 0);
    }

    // The opt-out for partial records: a user number is enough, an inactive user is not.
    void eksikKayitlar()
    {
        server::erisim::Ayarlar ay;
        ay.eksikKayit = true;
        sunucu->yontemler().bekci().setAyarlar(ay);
        auto p = vekil();
        TSonucBilgisi yalniz;
        yalniz.Sirano = a.kullanici;
        yalniz.CARINO = a.carino;
        QVERIFY(p->SepetEkle2(yalniz, a.carino, stokno, {}, {}, 1, 20, 0, 0, 0, 0, 0, 0, 0) > 0);
        // A partial record binds no address.
        Arayan iki(*sunucu, "127.0.0.2");
        QVERIFY(!iki.veriVar("SepetVer2", {sayi(a.carino)}));
        QVERIFY(iki.veriVar("SepetHepsiniSil", {kayit(yalniz)}));
        sunucu->veri().sepet(a.carino, stokno, 1);
        QVERIFY(!iki.veriVar("SepetVer2", {sayi(a.carino)}));
        sunucu->veri().sql(QStringLiteral("UPDATE kullanicilar SET aktif = 0 WHERE sirano = ?"), {a.kullanici});
        QVERIFY_THROWS_EXCEPTION(std::exception, p->SepetHepsiniSil(yalniz));
    }

    // The login's answer to an unknown ID carries nothing of any user; after the allowed misses
    // of a minute an address is slowed, another is not.
    void tahminSiniri()
    {
        std::mutex m;
        std::map<QString, std::vector<qint64>> gecikmeler;
        sunucu->yontemler().bekci().setBekle([&](const QString &adres, std::chrono::milliseconds ms) {
            std::lock_guard lock(m);
            gecikmeler[adres].push_back(ms.count());
        });
        Arayan bir(*sunucu, "127.0.0.1"), iki(*sunucu, "127.0.0.2");
        for (int i = 0; i < 5; ++i) {
            const TSonucBilgisi r = bir.giris(QStringLiteral("PC-YOK-%1").arg(i));
            QVERIFY(!r.Varmi);
            QCOMPARE(r.Sirano, 0);
            QVERIFY(r.ADI.isEmpty() && r.SIFRE.isEmpty() && r.CariAdi.isEmpty() && r.SaticiAdi.isEmpty());
            QCOMPARE(r.CARINO, 0);
        }
        QVERIFY(gecikmeler.empty());
        for (int i = 0; i < 4; ++i)
            QVERIFY(!bir.giris(QStringLiteral("PC-YOK-X%1").arg(i)).Varmi);
        QVERIFY(!iki.giris(QStringLiteral("PC-YOK-Z")).Varmi);
        QVERIFY(bir.giris(a.bilgisayarId).Varmi); // a known ID is not slowed
        std::lock_guard lock(m);
        QCOMPARE(gecikmeler[QStringLiteral("127.0.0.1")], (std::vector<qint64>{250, 500, 1000, 2000}));
        QVERIFY(!gecikmeler.count(QStringLiteral("127.0.0.2")));
    }

    // With two slowed logins of an address under way, a third from there is refused before the
    // look-up (a known ID too); another address logs in.
    void bekleyenSiniri()
    {
        std::mutex m;
        std::condition_variable cv;
        bool birak = false;
        int bekleyen = 0;
        sunucu->yontemler().bekci().setBekle([&](const QString &, std::chrono::milliseconds) {
            std::unique_lock lock(m);
            ++bekleyen;
            cv.notify_all();
            cv.wait(lock, [&] { return birak; });
        });
        Arayan bir(*sunucu, "127.0.0.1");
        for (int i = 0; i < 5; ++i)
            QVERIFY(!bir.giris(QStringLiteral("PC-YOK-%1").arg(i)).Varmi);
        std::vector<std::thread> yavaslar;
        const auto bitir = qScopeGuard([&] {
            {
                std::lock_guard lock(m);
                birak = true;
            }
            cv.notify_all();
            for (std::thread &t : yavaslar)
                t.join();
        });
        for (int i = 0; i < 2; ++i)
            yavaslar.emplace_back([this, i] {
                try {
                    Arayan x(*sunucu, "127.0.0.1");
                    x.giris(QStringLiteral("PC-YAVAS-%1").arg(i));
                } catch (...) {
                }
            });
        {
            std::unique_lock lock(m);
            QVERIFY(cv.wait_for(lock, std::chrono::seconds(30), [&] { return bekleyen == 2; }));
        }
        QVERIFY_THROWS_EXCEPTION(std::exception, bir.giris(a.bilgisayarId));
        Arayan iki(*sunucu, "127.0.0.2");
        QVERIFY(iki.giris(a.bilgisayarId).Varmi);
    }
};

QTEST_MAIN(TestErisim)
#include "tst_erisim.moc"
