// Every remote method through the client proxy against an in-process server with a fresh
// database, and the faults the test server injects.

#include "support/testsunucusu.h"

#include "platform/datasnap/packet.h"
#include "remote/baglanti.h"
#include "remote/tservermethods1client.h"

#include <QtTest>

using testsupport::StokTanimi;
using testsupport::TestSunucusu;

namespace {

using Satir = QVariantMap;

// Maps each alternative of the cell variant to a QVariant: integers, doubles and bools keep their
// type, UTF-16 text becomes a QString, and an 8-bit std::string is kept as raw QByteArray bytes
// rather than decoded. Any other alternative yields an invalid QVariant.
QVariant hucre(const dsnap::Cell &c)
{
    if (const auto *i = std::get_if<std::int64_t>(&c))
        return qint64(*i);
    if (const auto *d = std::get_if<double>(&c))
        return *d;
    if (const auto *b = std::get_if<bool>(&c))
        return *b;
    if (const auto *s = std::get_if<std::u16string>(&c))
        return QString::fromStdU16String(*s);
    if (const auto *s = std::get_if<std::string>(&c))
        return QByteArray::fromStdString(*s);
    return {};
}

// Decodes the packet bytes carried in the QVariant and turns each row into a map keyed by column
// name, so tests can look cells up by name. Each row is indexed up to the column count, so a row
// must hold at least that many cells. A repeated column name keeps only its last cell.
std::vector<Satir> paket(const QVariant &v)
{
    const dsnap::Table t = dsnap::readPacket(v.toByteArray().toStdString());
    std::vector<Satir> out;
    for (const auto &row : t.rows) {
        Satir s;
        for (size_t i = 0; i < t.columns.size(); ++i)
            s[QString::fromStdString(t.columns[i].name)] = hucre(row[i]);
        out.push_back(s);
    }
    return out;
}

// Reads the reader to its end, so it cannot be read a second time. A null reader gives an empty
// vector rather than an error, and the test's size check then fails cleanly.
std::vector<Satir> satirlar(TDBXReader *r)
{
    std::vector<Satir> out;
    if (!r)
        return out;
    while (r->Next()) {
        Satir s;
        for (int i = 0; i < r->ColumnCount(); ++i)
            s[r->ColumnName(i)] = r->Value(i).AsVariant();
        out.push_back(s);
    }
    return out;
}

// Counts days from 1899-12-30, the zero of the Delphi/OLE date format that the remote methods take
// as a double. For example, 1899-12-31 gives 1.0 and 2024-06-01 gives 45444.0.
double gun(QDate d) { return double(QDate(1899, 12, 30).daysTo(d)); }

} // namespace

class TestVekil : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSunucusu> sunucu;
    // Created in init but not opened there; vekil opens it on first use, and baglantiReddi opens
    // it through BaglantiKur instead.
    std::unique_ptr<TSQLConnection> bag;
    testsupport::VeriInsasi::Musteri musteri;
    testsupport::VeriInsasi::Teslimat teslimat;
    // Session returned when logging in from PC-Y, the computer bound to the YONETICI user in init.
    TSonucBilgisi temsilci;
    int stokno = 0;

    // Reopens the connection if an earlier step closed it, then wraps the shared DBX connection in
    // a new proxy. Two proxies taken in one test therefore talk over the same connection.
    std::unique_ptr<TServerMethods1Client> vekil()
    {
        if (!bag->Connected())
            bag->Open();
        return std::make_unique<TServerMethods1Client>(bag->DBXConnection());
    }

    // Only the exact value "postgres" selects the PostgreSQL store; any other value, or none,
    // gives the default store.
    bool postgres() const { return qEnvironmentVariable("KOLVEX_TEST_STORE") == QLatin1String("postgres"); }

private Q_SLOTS:
    // Skips the whole test case, not one function, when PostgreSQL is asked for but no cluster
    // address is set.
    void initTestCase()
    {
        if (postgres() && testsupport::GeciciVeritabani::postgresAdresi().isEmpty())
            QSKIP("KOLVEX_TEST_PG is not set: no PostgreSQL cluster for the tests");
    }
    // Runs before every test function, so each one starts with a new server, a fresh database and
    // new sessions. Stocks are created before the customer because the customer's entry refers to
    // YF-200 by code.
    void init()
    {
        sunucu = std::make_unique<TestSunucusu>(postgres());
        auto &v = sunucu->veri();
        StokTanimi s(QStringLiteral("FD-100"), QStringLiteral("FREN DİSKİ ÖN"), QStringLiteral("EGE FREN"), 250, 200);
        // The length is passed explicitly so that all 13 bytes, including the leading non-ASCII
        // pair, are stored; girisVeKatalog compares them byte for byte.
        s.resim = QByteArray("\xFF\xD8 jpeg bytes", 13);
        stokno = v.stok(s);
        v.stok(StokTanimi(QStringLiteral("YF-200"), QStringLiteral("YAĞ FİLTRESİ"), QStringLiteral("KOLTEK"), 80, 0, 20, 5, 1));
        // The YF-200 pair with 2 units is what the later tests read back as the single existing
        // basket row and the quantity 2 left on the order.
        musteri = v.musteri(QStringLiteral("IŞIK OTO"), {{QStringLiteral("YF-200"), 2}});
        teslimat = v.teslimat();
        const int satici = v.satici(QStringLiteral("Ayşe Demir"), QStringLiteral("0533"), QStringLiteral("a@x"));
        v.kullanici(QStringLiteral("YONETICI"), 2, 0, satici, QStringLiteral("PC-Y"));
        // Both log in from this address, as the client does before its other calls.
        musteri.oturum = sunucu->girisYap(musteri.bilgisayarId);
        temsilci = sunucu->girisYap(QStringLiteral("PC-Y"));
        // The timeouts are set so that a stalled or dropped reply in baglantiArizalari ends in an
        // exception instead of a hang.
        bag = std::make_unique<TSQLConnection>();
        bag->SetParam(QStringLiteral("HostName"), sunucu->host());
        bag->SetParam(QStringLiteral("Port"), QString::number(sunucu->port()));
        bag->SetParam(QStringLiteral("CommunicationTimeout"), QStringLiteral("3000"));
        bag->SetParam(QStringLiteral("ConnectTimeout"), QStringLiteral("1000"));
    }
    // The connection is dropped before the server so that it closes while the server is still
    // listening.
    void cleanup()
    {
        bag.reset();
        sunucu.reset();
    }

    // BuyukGetir looks the customer up by computer id. An unknown id still returns an object, with
    // Varmi false.
    void girisVeKatalog()
    {
        auto p = vekil();
        const TSonucBilgisi *r = p->BuyukGetir(musteri.bilgisayarId);
        QVERIFY(r);
        QVERIFY(r->Varmi);
        QCOMPARE(r->CARINO, musteri.carino);
        QCOMPARE(r->CariAdi, QStringLiteral("IŞIK OTO"));
        QCOMPARE(r->Version, 5);
        QVERIFY(!p->BuyukGetir(QStringLiteral("YOK"))->Varmi);

        // The lowercase ASCII query still finds "FREN DİSKİ ÖN", so the server search ignores
        // case, including the Turkish dotted İ.
        auto stok = paket(p->StokAraGetir(QStringLiteral("fren diski"), musteri.oturum));
        QCOMPARE(stok.size(), size_t(1));
        QCOMPARE(stok[0][QStringLiteral("STOK_STOKNO")].toInt(), stokno);
        QCOMPARE(stok[0][QStringLiteral("ADI")].toString(), QStringLiteral("FREN DİSKİ ÖN"));
        QCOMPARE(stok[0][QStringLiteral("K")].toInt(), 1);
        QCOMPARE(stok[0][QStringLiteral("FIYAT")].toDouble(), 200.0);
        // 240.0 is the 200.0 price raised by 20 percent.
        QCOMPARE(stok[0][QStringLiteral("KDVDAHIL")].toDouble(), 240.0);
        QVERIFY(stok[0].contains(QStringLiteral("IND1")));
        QCOMPARE(paket(p->YenilerVer2(musteri.carino)).size(), size_t(1));
        // A filter of 0 returns the one campaign row, while 4 returns none.
        QCOMPARE(paket(p->KampanyaliVer2(musteri.carino, 0)).size(), size_t(1));
        QCOMPARE(paket(p->KampanyaliVer2(musteri.carino, 4)).size(), size_t(0));

        // Starting at -1 proves that the call itself writes the length, for both the found and the
        // missing image.
        qint64 boy = -1;
        TStream *resim = p->ResimVer5(stokno, boy);
        QCOMPARE(boy, 13);
        QCOMPARE(AkisiKopyala(resim, boy), QByteArray("\xFF\xD8 jpeg bytes", 13));
        // A stock number with no image gives length 0 rather than an error.
        p->ResimVer5(stokno + 1, boy);
        QCOMPARE(boy, 0);
    }

    // SepetEkle2 adds 3 units at 200. The tests then expect the new row after the customer's
    // existing YF-200 row, at index 1.
    void sepetVeSiparis()
    {
        auto p = vekil();
        QCOMPARE(p->SepetEkle2(musteri.oturum, musteri.carino, stokno, QStringLiteral("FD-100"), QStringLiteral("FREN"),
                               3, 20, 200, 0, musteri.kullanici, 1, 0, 0, 0),
                 1);
        auto sepet = paket(p->SepetVer2(musteri.carino));
        QCOMPARE(sepet.size(), size_t(2));
        QCOMPARE(sepet[1][QStringLiteral("STOKNO")].toInt(), stokno);
        // 600.0 is the 3 units times the 200 price.
        QCOMPARE(sepet[1][QStringLiteral("TUTAR")].toDouble(), 600.0);
        const int sirano = sepet[1][QStringLiteral("SIRANO")].toInt();
        // The row is chosen by its SIRANO alone; the update changes the quantity from 3 to 4.
        QCOMPARE(p->SepetGuncelle2(musteri.oturum, musteri.carino, 0, {}, {}, 4, 20, 200, 0, musteri.kullanici, sirano, 0,
                                   0, 0),
                 1);
        // Deselects the YF-200 row. After the order below it is the only row left in the basket.
        p->SepetSecimGuncelle(sepet[0][QStringLiteral("SIRANO")].toInt(), 0);
        sepet = paket(p->SepetVer2(musteri.carino));
        QCOMPARE(sepet[0][QStringLiteral("SEC")].toInt(), 0);
        QCOMPARE(sepet[1][QStringLiteral("MIKTAR")].toDouble(), 4.0);

        // 8-bit names arrive with their Turkish letters.
        const auto teslim = satirlar(p->TeslimVer());
        QCOMPARE(teslim.size(), size_t(1));
        QCOMPARE(teslim[0].value(QStringLiteral("ADI")).toString(), QStringLiteral("Kargo ile Gönderim"));
        // A second proxy on the same open connection must work beside the first one.
        auto p2 = vekil();
        const auto kargo = satirlar(p2->KargoVer());
        QCOMPARE(kargo[0].value(QStringLiteral("ADI")).toString(), QStringLiteral("Anlaşmalı Kargo"));
        const auto firmalar = satirlar(p->KargolarVer(teslimat.kargoTuru));
        QCOMPARE(firmalar[0][QStringLiteral("UYARI")].toString(), QStringLiteral("16:00'dan sonra ertesi gün"));

        QVERIFY(p->SiparisKaydet(musteri.oturum, musteri.carino, teslimat.teslim, teslimat.kargoTuru,
                                 QStringLiteral("Not"), musteri.kullanici, teslimat.firma));
        QCOMPARE(paket(p->SepetVer2(musteri.carino)).size(), size_t(1));
        // With only the deselected row left, a second order returns false.
        QVERIFY(!p->SiparisKaydet(musteri.oturum, musteri.carino, teslimat.teslim, teslimat.kargoTuru, {},
                                  musteri.kullanici, teslimat.firma));
        // Deleting the last row leaves nothing for SepetHepsiniSil, which therefore reports 0.
        QCOMPARE(p->SepetSatirSil(musteri.oturum, sepet[0][QStringLiteral("SIRANO")].toInt(), QStringLiteral("YF-200-YAĞ")), 1);
        QCOMPARE(p->SepetHepsiniSil(musteri.oturum), 0);
    }

    void gecmisVeBakiyeler()
    {
        auto &v = sunucu->veri();
        // The order is placed through the server's own methods, not through the proxy, so that the
        // history calls below have data to read.
        sunucu->yontemler().SiparisKaydet(musteri.oturum, musteri.carino, teslimat.teslim, teslimat.kargoTuru,
                                          QStringLiteral("Acil"), musteri.kullanici, teslimat.firma);
        v.hareket(musteri.carino, QDate(2024, 5, 1), QStringLiteral("Satış Faturası"), 100, 0, 30);
        const int tahsilat = v.hareket(musteri.carino, QDate(2024, 5, 2), QStringLiteral("Tahsilat"), 0, 40);
        auto p = vekil();
        const auto siparisler = satirlar(p->OncekiSiparisler(musteri.carino));
        QCOMPARE(siparisler.size(), size_t(1));
        const int idno = siparisler[0][QStringLiteral("IDNO")].toInt();
        QCOMPARE(siparisler[0][QStringLiteral("VERENINNOTU")].toString(), QStringLiteral("Acil"));
        const auto satir = satirlar(p->SiparisAyrintisi2(musteri.carino, idno));
        QCOMPARE(satir.size(), size_t(1));
        // 2.0 is the YF-200 quantity from the customer's initial basket, still open on the order.
        QCOMPARE(satir[0][QStringLiteral("KALAN")].toDouble(), 2.0);
        const TSiparisDipAyrinti *dip = p->SiparisAytintisiDip(0, idno);
        QVERIFY(dip);
        QCOMPARE(dip->SizinMesaj, QStringLiteral("Acil"));
        QCOMPARE(dip->Durumu, QStringLiteral("Alındı"));
        QCOMPARE(satirlar(p->TumSiparislerVer(musteri.carino, 0)).size(), size_t(1));
        // Filtering by FD-100 gives no rows, because the order holds only YF-200.
        QCOMPARE(satirlar(p->TumSiparislerVer(musteri.carino, stokno)).size(), size_t(0));

        const auto ekstre = satirlar(p->CariEkstreVer(musteri.carino));
        QCOMPARE(ekstre.size(), size_t(2));
        // 60.0 is the 100 debit less the 40 collection.
        QCOMPARE(ekstre[1][QStringLiteral("BAKIYE")].toDouble(), 60.0);
        QCOMPARE(ekstre[1][QStringLiteral("D")].toString(), QStringLiteral("B"));
        QCOMPARE(satirlar(p->FaturaGetir(musteri.carino, ekstre[0][QStringLiteral("IDNO")].toInt())).size(), size_t(0));
        QCOMPARE(satirlar(p->FaturaAltGetir(ekstre[0][QStringLiteral("IDNO")].toInt()))[0][QStringLiteral("KDVDAHIL")].toDouble(), 0.0);
        QCOMPARE(satirlar(p->Tahsilat(tahsilat)).size(), size_t(0));
        QCOMPARE(p->SanalposSiranoVer(tahsilat), 0);
        qint64 boy = -1;
        p->SAnalPosPdfVer(0, boy);
        QCOMPARE(boy, 0);

        const auto bakiye = satirlar(p->BakiyelerVer2(musteri.carino));
        QCOMPARE(bakiye.size(), size_t(1));
        const int satirNo = bakiye[0][QStringLiteral("STOKHAR_NO")].toInt();
        const int stok = bakiye[0][QStringLiteral("STOK_STOKNO")].toInt();
        QCOMPARE(p->BakiyeDegistir(musteri.oturum, stok, 0, satirNo, 1, 1, {}), 1);
        // With the customer's own session the price change returns 0. The representative's session
        // with the customer's CARINO filled in succeeds and sets the unit price to 10.
        QCOMPARE(p->BakiyeFiyatDegistir(musteri.oturum, 0, 0, satirNo, 1, 1, {}, 10, 0), 0);
        TSonucBilgisi yonetici = temsilci;
        yonetici.CARINO = musteri.carino;
        QCOMPARE(p->BakiyeFiyatDegistir(yonetici, 0, 0, satirNo, 1, 1, {}, 10, 0), 1);
        QCOMPARE(satirlar(p->BakiyelerVer2(musteri.carino))[0][QStringLiteral("BIRIMFIYAT")].toDouble(), 10.0);
        // After BakiyeDuzenle the balance row no longer appears.
        QCOMPARE(p->BakiyeDuzenle(musteri.oturum, stok, 0, satirNo, 1, 1, {}), 1);
        QCOMPARE(satirlar(p->BakiyelerVer2(musteri.carino)).size(), size_t(0));
    }

    void temsilciVeRaporlar()
    {
        sunucu->veri().hareket(musteri.carino, QDate(2024, 5, 1), QStringLiteral("Satış Faturası"), 100, 0, 30);
        auto p = vekil();
        const auto cariler = satirlar(p->CariAra(temsilci, QStringLiteral("isik")));
        QCOMPARE(cariler.size(), size_t(1));
        QCOMPARE(cariler[0][QStringLiteral("CARINO")].toInt(), musteri.carino);
        QCOMPARE(cariler[0][QStringLiteral("SEPET")].toInt(), 1);
        QCOMPARE(satirlar(p->CariSepetVer(temsilci, 1)).size(), size_t(1));
        QCOMPARE(p->SepetSayisi(temsilci), 1);
        const TTusSonuclari *tus = p->TusSonuclariVer(temsilci);
        QVERIFY(tus);
        QCOMPARE(tus->Alindi, 0);
        qint64 boy = -1;
        // Report 6 for the customer renders a PDF, checked by its "%PDF" header. Report 42 yields
        // length 0.
        TStream *pdf = p->RaporGetir(6, 6, temsilci.Sirano, musteri.carino, QStringLiteral("."), gun(QDate(2024, 6, 1)),
                                     gun(QDate(2024, 6, 1)), boy);
        QVERIFY(boy > 0);
        QVERIFY(AkisiKopyala(pdf, boy).startsWith("%PDF"));
        p->RaporGetir(42, 42, temsilci.Sirano, 0, QStringLiteral("."), 0, 0, boy);
        QCOMPARE(boy, 0);
        QCOMPARE(satirlar(p->RaporAlinanSiparisler(temsilci, gun(QDate(2024, 1, 1)), gun(QDate(2024, 12, 31)))).size(),
                 size_t(0));
        QCOMPARE(satirlar(p->RaporEnCokSatilanStoklar(temsilci, gun(QDate(2024, 1, 1)), gun(QDate(2024, 12, 31)))).size(),
                 size_t(0));
    }

    // The banner and scrolling text are written straight into the store, and the proxy must return
    // them unchanged.
    void icerikVePosta()
    {
        sunucu->store().setContent(QStringLiteral("banner1"), QByteArray(1500, 'g'));
        sunucu->store().setSetting(QStringLiteral("kayanyazi"), QStringLiteral("<b>Hoş geldiniz</b>"));
        auto p = vekil();
        const auto balon = satirlar(p->BalonGetir(musteri.oturum));
        QCOMPARE(balon.size(), size_t(1));
        QCOMPARE(balon[0].value(QStringLiteral("SEPET")).toInt(), 1);
        QCOMPARE(balon[0].value(QStringLiteral("YENI")).toInt(), 1);
        QCOMPARE(balon[0].value(QStringLiteral("KAMPANYA")).toInt(), 1);
        QCOMPARE(p->KayanYaziGetir(), QStringLiteral("<b>Hoş geldiniz</b>"));
        qint64 boy = -1;
        TStream *banner = p->BannerResimVer(boy);
        QCOMPARE(AkisiKopyala(banner, boy), QByteArray(1500, 'g'));
        p->BannerResimVer2(boy);
        // Only banner1 was set, so the second and third banner calls both return length 0.
        QCOMPARE(boy, 0);
        p->BannerResimVer3(boy);
        QCOMPARE(boy, 0);
        QCOMPARE(p->AcilisReklamAdet(), 0);
        QVERIFY(p->AcilisREklamVer(0) == nullptr);
        const TAcilisEkranlariki *ekranlar = p->AcilisEkranlarVer2();
        QVERIFY(ekranlar);
        QCOMPARE(ekranlar->Ekranlar().size(), 0);
        QCOMPARE(p->CariDurumVer(musteri.carino), QStringLiteral("0,00"));
        QCOMPARE(p->CariVadeGunGecmismiBul(musteri.carino), QString());
        const TMobilCariBilgisi *kart = p->MobilCariBilgisiGetir(0, musteri.bilgisayarId);
        QVERIFY(kart);
        QCOMPARE(kart->CARIADI, QStringLiteral("IŞIK OTO"));
        auto p2 = vekil();
        // The last argument holds a comma inside quotes, so splitting it on bare commas would give
        // the wrong parts.
        QCOMPARE(p2->MailGonserCariNormal(musteri.bilgisayarId, QStringLiteral("Konu"), kart->CARIADI, {}, {}, {}, {}, {},
                                          {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("a,\"b, c\"")),
                 1);
        QCOMPARE(p2->MailGonserCari(musteri.bilgisayarId, QStringLiteral("Şifre Değiştirme İsteği"), QStringLiteral("F"),
                                    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}),
                 1);
        QSqlDatabase d = sunucu->store().db();
        // Each of the two mail calls leaves one row in giden_kutusu for this customer.
        QCOMPARE(server::scalar(d, QStringLiteral("SELECT COUNT(*) FROM giden_kutusu WHERE carino = ?"), {musteri.carino}).toInt(), 2);
    }

    // hataVer makes the named method fail with the given message. The check shows the text,
    // non-ASCII letters included, reaches the client's exception.
    void sunucuHatalari()
    {
        auto p = vekil();
        sunucu->hataVer(QStringLiteral("SepetVer2"), QStringLiteral("Bakımdayız"));
        try {
            p->SepetVer2(musteri.carino);
            QFAIL("no error");
        } catch (const std::exception &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("Bakımdayız")), e.what());
        }
        // An invalid session is an error too; the connection stays usable.
        TSonucBilgisi sahte = musteri.oturum;
        // Sirano 999 matches no logged-in session, so the server rejects the call.
        sahte.Sirano = 999;
        QVERIFY_THROWS_EXCEPTION(std::exception, p->SepetHepsiniSil(sahte));
        // Once the injected faults are cleared, the same proxy and connection serve the call
        // again.
        sunucu->hatalariTemizle();
        QCOMPARE(paket(p->SepetVer2(musteri.carino)).size(), size_t(1));
    }

    // Each row picks one connection fault: 0 stalls the reply, 1 drops the connection, and 2 cuts
    // it partway through the reply.
    void baglantiArizalari_data()
    {
        QTest::addColumn<int>("ariza");
        QTest::newRow("stall") << 0;
        QTest::newRow("drop") << 1;
        QTest::newRow("drop mid reply") << 2;
    }
    void baglantiArizalari()
    {
        QFETCH(int, ariza);
        const QString yontem = QStringLiteral("OncekiSiparisler");
        if (ariza == 0)
            sunucu->beklet(yontem);
        else if (ariza == 1)
            sunucu->kopar(yontem);
        else
            sunucu->yaridaKes(yontem);
        auto p = vekil();
        QVERIFY_THROWS_EXCEPTION(std::exception, p->OncekiSiparisler(musteri.carino));
        // The proxy is released before the connection is closed, so it does not outlive the
        // connection it wraps.
        p.reset();
        bag->Close();
        sunucu->hatalariTemizle();
        // A new connection is served normally.
        QCOMPARE(satirlar(vekil()->OncekiSiparisler(musteri.carino)).size(), size_t(0));
    }

    // Refused connections make BaglantiKur fail after 11 waits. The wait hook records each delay
    // instead of sleeping, and the earlier hook is put back at the end.
    void baglantiReddi()
    {
        sunucu->baglantilariReddet(true);
        std::vector<std::chrono::milliseconds> beklemeler;
        const auto onceki = BaglantiBeklemesiAyarla([&](std::chrono::milliseconds ms) { beklemeler.push_back(ms); });
        QVERIFY(!BaglantiKur(*bag, 0));
        QCOMPARE(beklemeler.size(), size_t(11));
        sunucu->baglantilariReddet(false);
        QVERIFY(BaglantiKur(*bag, 0));
        BaglantiBeklemesiAyarla(onceki);
    }
};

// Generates main, which runs the private slots in order with init and cleanup around each one. The
// moc include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestVekil)
#include "tst_vekil.moc"
