// The account history methods: who may change which order balance and what a change does, and
// the documents behind statement rows (invoices, collections, card-payment receipts).

#include "support/veriinsasi.h"

#include "core/tservermethods1.h"

#include <QtTest>

#include <map>

using namespace server;
using testsupport::GeciciVeritabani;
using testsupport::StokTanimi;
using testsupport::VeriInsasi;

namespace {

// Every order line as miktar, teslimedilen, kalan, fiyat, isk1.
std::map<int, std::vector<double>> satirlar(Store &s)
{
    // Keyed by sirano in a std::map, so two snapshots line up line by line and iterate in
    // ascending line number, which keeps yazi's text in a stable order.
    std::map<int, std::vector<double>> out;
    QSqlDatabase d = s.db();
    // Every order's lines are read, not only the target account's, so a call that touched another
    // line also shows up in the comparison.
    QSqlQuery q = run(d, QStringLiteral("SELECT sirano, miktar, teslimedilen, kalan, fiyat, isk1 FROM siparis_satirlari"));
    while (q.next())
        out[q.value(0).toInt()] = {q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                                   q.value(4).toDouble(), q.value(5).toDouble()};
    return out;
}

// The lines as text, for a readable difference.
QStringList yazi(const std::map<int, std::vector<double>> &satirlar)
{
    QStringList out;
    for (const auto &[no, l] : satirlar) {
        QStringList degerler;
        for (const double x : l)
            degerler << QString::number(x);
        // Each line becomes "number:miktar/teslimedilen/kalan/fiyat/isk1"; QString::number prints
        // 5.0 as "5" and keeps six significant digits, so smaller differences do not show.
        out << QString::number(no) + u':' + degerler.join(u'/');
    }
    return out;
}

} // namespace

// Each test function runs against a fresh temporary database filled by hesaplar, with the server
// methods object built on the same store.
class TestGecmis : public QObject {
    Q_OBJECT

    std::unique_ptr<GeciciVeritabani> db;
    // v inserts fixture rows and m is the object under test; both are built from db's store, so
    // cleanup releases them before db.
    std::unique_ptr<VeriInsasi> v;
    std::unique_ptr<TServerMethods1> m;

    // Two accounts of two representatives; account A has an open order (one line partly
    // delivered, one delivered in full) and a completed one, account B an order just received.
    std::map<QString, int> cari, stok, satirNo;
    std::map<int, int> satirStogu; // order line -> its part

    bool postgres() const { return qEnvironmentVariable("KOLVEX_TEST_STORE") == QLatin1String("postgres"); }

    // Fills the maps above; satirNo also gets the key "bilinmeyen" for a line number outside the
    // fixture.
    void hesaplar()
    {
        const int ahmet = v->satici(QStringLiteral("Ahmet"));
        const int ayse = v->satici(QStringLiteral("Ayşe"));
        cari[QStringLiteral("A")] = v->cari(QStringLiteral("120.001"), QStringLiteral("IŞIK OTO"), ahmet);
        cari[QStringLiteral("B")] = v->cari(QStringLiteral("120.002"), QStringLiteral("DEMİR PARÇA"), ayse);
        // The customer user is bound to account A and to no representative; these computer names
        // are what the data rows pass to v->oturum to open a session as that user.
        v->kullanici(QStringLiteral("MUSTERI"), 0, cari[QStringLiteral("A")], 0, QStringLiteral("PC-M"));
        // Ahmet represents account A, so PC-T may act on A's lines, while PC-Y, bound to Ayşe who
        // holds only account B, may not.
        v->kullanici(QStringLiteral("TEMSILCI"), 1, 0, ahmet, QStringLiteral("PC-T"));
        v->kullanici(QStringLiteral("YABANCI"), 1, 0, ayse, QStringLiteral("PC-Y"));
        v->kullanici(QStringLiteral("YONETICI"), 2, 0, ayse, QStringLiteral("PC-Z"));
        stok[QStringLiteral("X")] = v->stok({QStringLiteral("X-1"), QStringLiteral("FREN BALATASI ÖN"), QStringLiteral("KOLTEK"), 100});
        stok[QStringLiteral("Y")] = v->stok({QStringLiteral("Y-1"), QStringLiteral("YAĞ FİLTRESİ"), QStringLiteral("KOLTEK"), 50});
        Store &s = db->store();
        const int acik = v->siparis(cari[QStringLiteral("A")], SevkEdildi);
        // Ordered 5, delivered 2, 3 still open: the only line with a balance, the one
        // bakiyeListesi expects and the successful rows alter.
        satirNo[QStringLiteral("acik")] = v->siparisSatiri(acik, stok[QStringLiteral("X")], 5, 2, 3, 10);
        // Ordered and delivered 2 with nothing left, so it has no balance although its order is
        // open.
        satirNo[QStringLiteral("kapali")] = v->siparisSatiri(acik, stok[QStringLiteral("Y")], 2, 2, 0, 10);
        // A completed order keeps no balance even when a line says otherwise.
        satirNo[QStringLiteral("tamam")] =
            v->siparisSatiri(v->siparis(cari[QStringLiteral("A")], Tamamlandi), stok[QStringLiteral("X")], 4, 2, 2, 10);
        // A line of account B with its whole quantity open, used to check that sessions on account
        // A cannot reach it.
        satirNo[QStringLiteral("baskasi")] =
            v->siparisSatiri(v->siparis(cari[QStringLiteral("B")], Alindi), stok[QStringLiteral("X")], 1, 0, 1, 10);
        satirNo[QStringLiteral("bilinmeyen")] = 99999;
        QSqlDatabase d = s.db();
        // Records each line's part so a data row can pass the line's own part or deliberately a
        // different one.
        QSqlQuery q = run(d, QStringLiteral("SELECT sirano, stokno FROM siparis_satirlari"));
        while (q.next())
            satirStogu[q.value(0).toInt()] = q.value(1).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (postgres() && GeciciVeritabani::postgresAdresi().isEmpty())
            QSKIP("KOLVEX_TEST_PG is not set: no PostgreSQL cluster for the tests");
    }
    // QtTest calls init before each test function and each data row, so every row of
    // bakiyeDegisikligi starts from the same untouched fixture.
    void init()
    {
        db = std::make_unique<GeciciVeritabani>(postgres());
        v = std::make_unique<VeriInsasi>(db->store());
        m = std::make_unique<TServerMethods1>(db->store());
        hesaplar();
    }
    void cleanup()
    {
        // Released in reverse order of creation, since m and v use the store owned by db.
        m.reset();
        v.reset();
        db.reset();
    }

    // The balances are the open lines of open orders, valued by what is still open.
    void bakiyeListesi()
    {
        const ResultTable b = m->BakiyelerVer2(cari[QStringLiteral("A")]);
        // Only "acik" is listed: "kapali" has nothing left, "tamam" belongs to a completed order
        // and "baskasi" to account B.
        QCOMPARE(b.rowCount(), 1);
        QCOMPARE(b.value(0, QStringLiteral("STOKHAR_NO")).toInt(), satirNo[QStringLiteral("acik")]);
        QCOMPARE(b.value(0, QStringLiteral("STOK_STOKNO")).toInt(), stok[QStringLiteral("X")]);
        QCOMPARE(b.value(0, QStringLiteral("MIKTAR")).toDouble(), 5.0);
        QCOMPARE(b.value(0, QStringLiteral("TESLIMEDILEN")).toDouble(), 2.0);
        QCOMPARE(b.value(0, QStringLiteral("KALAN")).toDouble(), 3.0);
        // TUTAR 300 is kalan 3 times 100, the value given to part X, and INDIRIMTUTAR 30 is 10
        // percent of it.
        QCOMPARE(b.value(0, QStringLiteral("TUTAR")).toDouble(), 300.0);
        QCOMPARE(b.value(0, QStringLiteral("INDIRIMTUTAR")).toDouble(), 30.0);
        // The balance dialog shows ACIKLAMA beside the part's code: the part, not the order's note.
        QCOMPARE(b.value(0, QStringLiteral("ACIKLAMA")).toString(), QStringLiteral("FREN BALATASI ÖN"));
        // Order details looked up by the balance row's IDNO also name the part: row 1 is the fully
        // delivered Y line of the same order.
        QCOMPARE(m->SiparisAyrintisi2(cari[QStringLiteral("A")], b.value(0, QStringLiteral("IDNO")).toInt())
                     .value(1, QStringLiteral("ACIKLAMA")).toString(),
                 QStringLiteral("YAĞ FİLTRESİ"));
    }

    void bakiyeDegisikligi_data()
    {
        // yontem picks the method, bilgisayar the session's user, oturumCarisi the account written
        // into the session, hedef a key of satirNo and sonuc the expected return value.
        QTest::addColumn<QString>("yontem");
        QTest::addColumn<QString>("bilgisayar");
        QTest::addColumn<QString>("oturumCarisi");
        QTest::addColumn<QString>("hedef");
        QTest::addColumn<QString>("stokTuru"); // the line's part, another one, or 0
        QTest::addColumn<double>("deger");     // new balance or price
        QTest::addColumn<double>("ind");
        QTest::addColumn<int>("sonuc");
        // M, T, Y and Z are the computers of A's customer, A's representative, B's representative
        // and the manager; stokTuru "satirin" means the line's own part.
        const QString M = QStringLiteral("PC-M"), T = QStringLiteral("PC-T"), Y = QStringLiteral("PC-Y"),
                      Z = QStringLiteral("PC-Z"), A = QStringLiteral("A"), B = QStringLiteral("B"),
                      acik = QStringLiteral("acik"), ayni = QStringLiteral("satirin"), sifir = QStringLiteral("0");
        const QString sil = QStringLiteral("sil"), degistir = QStringLiteral("degistir"), fiyat = QStringLiteral("fiyat");
        // Deleting A's open line succeeds for A's customer, A's representative and the manager;
        // every later delete row must fail.
        QTest::newRow("delete: own line") << sil << M << A << acik << ayni << 0.0 << 0.0 << 1;
        QTest::newRow("delete: the account's representative") << sil << T << A << acik << ayni << 0.0 << 0.0 << 1;
        QTest::newRow("delete: manager") << sil << Z << A << acik << ayni << 0.0 << 0.0 << 1;
        QTest::newRow("delete: another representative") << sil << Y << A << acik << ayni << 0.0 << 0.0 << 0;
        QTest::newRow("delete: another account's line") << sil << M << A << QStringLiteral("baskasi") << ayni << 0.0 << 0.0 << 0;
        // The session claims account B for the customer user bound to A, and the call must still
        // refuse B's line.
        QTest::newRow("delete: customer naming another account") << sil << M << B << QStringLiteral("baskasi") << ayni << 0.0 << 0.0 << 0;
        QTest::newRow("delete: line without balance") << sil << M << A << QStringLiteral("kapali") << ayni << 0.0 << 0.0 << 0;
        QTest::newRow("delete: completed order") << sil << M << A << QStringLiteral("tamam") << ayni << 0.0 << 0.0 << 0;
        QTest::newRow("delete: unknown line") << sil << M << A << QStringLiteral("bilinmeyen") << ayni << 0.0 << 0.0 << 0;
        // The right line with the wrong part is refused, so the part given must match the line's.
        QTest::newRow("delete: another part") << sil << M << A << acik << QStringLiteral("baska") << 0.0 << 0.0 << 0;
        // A new balance of 7 on 5 ordered and 2 delivered gives miktar 9 and kalan 7 in the
        // expected rows; a balance above the old quantity is accepted.
        QTest::newRow("change: own line") << degistir << M << A << acik << ayni << 7.0 << 0.0 << 1;
        QTest::newRow("change: representative") << degistir << T << A << acik << ayni << 1.0 << 0.0 << 1;
        QTest::newRow("change: another representative") << degistir << Y << A << acik << ayni << 1.0 << 0.0 << 0;
        QTest::newRow("change: line without balance") << degistir << M << A << QStringLiteral("kapali") << ayni << 4.0 << 0.0 << 0;
        // A zero, negative, NaN, infinite or very large balance is refused and leaves the table as
        // it was.
        QTest::newRow("change: to nothing") << degistir << M << A << acik << ayni << 0.0 << 0.0 << 0;
        QTest::newRow("change: negative") << degistir << M << A << acik << ayni << -2.0 << 0.0 << 0;
        QTest::newRow("change: not a number") << degistir << M << A << acik << ayni << qQNaN() << 0.0 << 0;
        QTest::newRow("change: infinite") << degistir << M << A << acik << ayni << qInf() << 0.0 << 0;
        QTest::newRow("change: absurd") << degistir << M << A << acik << ayni << 2e6 << 0.0 << 0;
        // Price rows pass 0 as the part, with 80 and a 15 percent discount; only the manager
        // succeeds, and only on an open line of the session's account.
        QTest::newRow("price: manager") << fiyat << Z << A << acik << sifir << 80.0 << 15.0 << 1;
        QTest::newRow("price: customer") << fiyat << M << A << acik << sifir << 80.0 << 15.0 << 0;
        QTest::newRow("price: representative") << fiyat << T << A << acik << sifir << 80.0 << 15.0 << 0;
        QTest::newRow("price: line without balance") << fiyat << Z << A << QStringLiteral("kapali") << sifir << 80.0 << 15.0 << 0;
        QTest::newRow("price: another account's line") << fiyat << Z << A << QStringLiteral("baskasi") << sifir << 80.0 << 15.0 << 0;
        QTest::newRow("price: zero") << fiyat << Z << A << acik << sifir << 0.0 << 15.0 << 0;
        QTest::newRow("price: not a number") << fiyat << Z << A << acik << sifir << qQNaN() << 15.0 << 0;
        // Discounts of 101 and -5 are refused, as are a zero or NaN price.
        QTest::newRow("price: discount over 100") << fiyat << Z << A << acik << sifir << 80.0 << 101.0 << 0;
        QTest::newRow("price: negative discount") << fiyat << Z << A << acik << sifir << 80.0 << -5.0 << 0;
    }
    // 1 exactly when the change was made; otherwise no line changed at all.
    void bakiyeDegisikligi()
    {
        QFETCH(QString, yontem);
        QFETCH(QString, bilgisayar);
        QFETCH(QString, oturumCarisi);
        QFETCH(QString, hedef);
        QFETCH(QString, stokTuru);
        QFETCH(double, deger);
        QFETCH(double, ind);
        QFETCH(int, sonuc);
        // The session comes from the computer's user; its CARINO is then overwritten with the
        // row's account.
        TSonucBilgisi k = v->oturum(bilgisayar);
        k.CARINO = cari[oturumCarisi];
        const int no = satirNo[hedef];
        // "baska" swaps X and Y: the open line's part is X, so it gets Y. For 99999 satirStogu has
        // no entry and operator[] yields 0.
        const int stokno = stokTuru == QLatin1String("0")       ? 0
                           : stokTuru == QLatin1String("baska") ? (satirStogu[no] == stok[QStringLiteral("X")] ? stok[QStringLiteral("Y")] : stok[QStringLiteral("X")])
                                                                : satirStogu[no];
        const auto once = satirlar(db->store());
        int r = -1;
        if (yontem == QLatin1String("sil"))
            r = m->BakiyeDuzenle(k, stokno, 0, no, 5, 3, QStringLiteral("X-1"));
        else if (yontem == QLatin1String("degistir"))
            r = m->BakiyeDegistir(k, stokno, 0, no, deger, deger, QStringLiteral("X-1"));
        else
            r = m->BakiyeFiyatDegistir(k, stokno, 0, no, 5, 5, QStringLiteral("X-1"), deger, ind);
        QCOMPARE(r, sonuc);

        auto beklenen = once;
        // On success only the target line changes: delete zeroes kalan, a change sets kalan and
        // makes miktar delivered plus the new balance, a price change sets fiyat and isk1; on
        // failure the expectation stays the snapshot.
        if (sonuc == 1) {
            std::vector<double> &l = beklenen[no]; // miktar, teslimedilen, kalan, fiyat, isk1
            if (yontem == QLatin1String("sil")) {
                l[2] = 0;
            } else if (yontem == QLatin1String("degistir")) {
                l[2] = deger;
                l[0] = l[1] + deger;
            } else {
                l[3] = deger;
                l[4] = ind;
            }
        }
        // Comparing every line catches partial writes on refused calls and stray changes to other
        // lines on accepted ones.
        QCOMPARE(yazi(satirlar(db->store())), yazi(beklenen));
    }

    // The documents behind statement rows: an invoice and its return, a card payment through
    // the virtual POS with its receipt, a cash collection and a payment back.
    void belgeler()
    {
        const int a = cari[QStringLiteral("A")];
        const int sip = v->siparis(a, Tamamlandi);
        // Adds a statement row for account A with document number E1 and term 30, returning its
        // idno.
        auto hareket = [&](const char *tarih, const QString &tur, double borc, double alacak, int siparisIdno) {
            return v->ekle(QStringLiteral("INSERT INTO cari_hareketler (carino, tarih, turadi, evrakno, borc, alacak, vade,"
                                          " siparisidno) VALUES (?, ?, ?, 'E1', ?, ?, 30, ?) RETURNING idno"),
                           {a, QString::fromLatin1(tarih), tur, borc, alacak, siparisIdno});
        };
        auto faturaSatiri = [&](int idno, int stokno, double miktar, double fiyat, double isk1) {
            v->ekle(QStringLiteral("INSERT INTO fatura_satirlari (idno, stokno, miktar, fiyat, isk1, kdv)"
                                   " VALUES (?, ?, ?, ?, ?, 20) RETURNING sirano"),
                    {idno, stokno, miktar, fiyat, isk1});
        };
        // Collection rows share a fixed date, note, document number, reference and time; only
        // type, kind and amount vary.
        auto tahsilat = [&](int idno, const QString &tur, const QString &cins, double tutar) {
            v->ekle(QStringLiteral("INSERT INTO tahsilat_satirlari (idno, tarih, turu, cins, vade, tutar, aciklama,"
                                   " evrakno, ref, saat) VALUES (?, '2024-05-20', ?, ?, '2024-05-20', ?, 'Not', 'E1',"
                                   " 'SP123', '14:05') RETURNING sirano"),
                    {idno, tur, cins, tutar});
        };
        // 276 is the invoice total checked below: 2 of X at 100 less 10 percent is 180, 1 of Y is
        // 50, giving 230 plus 20 percent VAT.
        const int fatura = hareket("2024-05-03T17:00:00", QStringLiteral("Satış Faturası"), 276, 0, sip);
        faturaSatiri(fatura, stok[QStringLiteral("X")], 2, 100, 10);
        faturaSatiri(fatura, stok[QStringLiteral("Y")], 1, 50, 0);
        // The return of one Y at 50 plus 20 percent VAT credits 60.
        const int iade = hareket("2024-05-10T10:00:00", QStringLiteral("İade Faturası"), 0, 60, sip);
        faturaSatiri(iade, stok[QStringLiteral("Y")], 1, 50, 0);
        const int kart = hareket("2024-05-20T14:05:00", QStringLiteral("Tahsilat"), 0, 150, 0);
        tahsilat(kart, QStringLiteral("Tahsilat"), QStringLiteral("Kredi Kartı"), 150);
        const int makbuz = v->ekle(QStringLiteral("INSERT INTO sanalpos (idno, tarih, kartsahibi, kartno, banka, taksit,"
                                                  " tutar, onaykodu) VALUES (?, '2024-05-20T14:05:00', 'ALİ IŞIK',"
                                                  " '5400 **** **** 1234', 'Ziraat', 3, 150, '123456') RETURNING sirano"),
                                   {kart});
        const int nakit = hareket("2024-05-21T11:00:00", QStringLiteral("Tahsilat"), 0, 50, 0);
        tahsilat(nakit, QStringLiteral("Tahsilat"), QStringLiteral("Nakit"), 50);
        const int tediye = hareket("2024-05-22T11:00:00", QStringLiteral("Tediye"), 20, 0, 0);
        tahsilat(tediye, QStringLiteral("Tediye"), QStringLiteral("Havale/EFT"), 20);

        // The fixture's tarih order and insertion order agree, so the expected order of types
        // holds either way.
        const ResultTable e = m->CariEkstreVer(a);
        QStringList turler;
        for (int r = 0; r < e.rowCount(); ++r)
            turler << e.value(r, QStringLiteral("TURADI")).toString();
        QCOMPARE(turler, (QStringList{QStringLiteral("Satış Faturası"), QStringLiteral("İade Faturası"),
                                      QStringLiteral("Tahsilat"), QStringLiteral("Tahsilat"), QStringLiteral("Tediye")}));
        // Running balance after the last row: 276 - 60 - 150 - 50 + 20 = 36.
        QCOMPARE(e.value(4, QStringLiteral("BAKIYE")).toDouble(), 36.0);

        const ResultTable f = m->FaturaGetir(a, fatura);
        QCOMPARE(f.rowCount(), 2);
        QCOMPARE(f.value(0, QStringLiteral("SIPARISEVRAKNO")).toString(), QString::number(sip));
        QCOMPARE(f.value(0, QStringLiteral("SIPARISTARIHI")).toDate(), QDate(2024, 5, 2));
        QCOMPARE(f.value(0, QStringLiteral("STOKHAR_HAREKETTIPI2")).toString(), QStringLiteral("Satış Faturası"));
        QCOMPARE(f.value(0, QStringLiteral("IRSALIYETIP2")).toString(), QStringLiteral("Satış İrsaliyesi"));
        QCOMPARE(m->FaturaGetir(a, iade).value(0, QStringLiteral("IRSALIYETIP2")).toString(),
                 QStringLiteral("Satıştan İade İrsaliyesi"));
        // Account B asking for A's invoice gets no rows rather than an error.
        QCOMPARE(m->FaturaGetir(cari[QStringLiteral("B")], fatura).rowCount(), 0);
        const ResultTable alt = m->FaturaAltGetir(fatura);
        QStringList toplamlar;
        for (const char *k : {"TOPLAM", "TOPLAMINDIRIM", "MATRAH", "KDVTUTAR", "KDVDAHIL"})
            toplamlar << QString::number(alt.value(0, QString::fromLatin1(k)).toDouble());
        // 250 gross less 20 discount is 230; 20 percent VAT is 46, and 230 + 46 = 276 matches the
        // statement debit.
        QCOMPARE(toplamlar, (QStringList{QStringLiteral("250"), QStringLiteral("20"), QStringLiteral("230"),
                                         QStringLiteral("46"), QStringLiteral("276")}));

        // The collection window binds its columns by these names.
        const ResultTable t = m->Tahsilat(kart);
        QStringList adlar;
        for (const Column &c : t.columns())
            adlar << c.name + u':' + QString::fromLatin1(columnKindName(c.kind));
        QCOMPARE(adlar, (QStringList{QStringLiteral("Tarih:Date"), QStringLiteral("Türü:WideString"),
                                     QStringLiteral("Cins:WideString"), QStringLiteral("Vade:Date"),
                                     QStringLiteral("Tutar:Double"), QStringLiteral("Açıklama:WideString"),
                                     QStringLiteral("EvrakNo:WideString"), QStringLiteral("Ref:WideString"),
                                     QStringLiteral("Saat:WideString"), QStringLiteral("Kur:WideString"),
                                     QStringLiteral("KurTL:Double"), QStringLiteral("Döviz Tutar:Double")}));
        QCOMPARE(t.rowCount(), 1);
        QCOMPARE(t.value(0, QStringLiteral("Tutar")).toDouble(), 150.0);
        QCOMPARE(m->Tahsilat(tediye).value(0, QStringLiteral("Türü")).toString(), QStringLiteral("Tediye"));

        // A receipt only for the card payment through the virtual POS.
        QCOMPARE(m->SanalposSiranoVer(kart), makbuz);
        QVERIFY(makbuz > 0);
        // Cash, payment back, invoice and an unknown idno have no receipt and all return 0.
        for (const int idno : {nakit, tediye, fatura, 99999})
            QCOMPARE(m->SanalposSiranoVer(idno), 0);
        // Starts at -1 so the test sees the size written on success and on failure.
        qint64 boy = -1;
        const QByteArray pdf = m->SAnalPosPdfVer(makbuz, boy);
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(pdf.trimmed().endsWith("%%EOF"));
        QCOMPARE(boy, qint64(pdf.size()));
        // Zero, negative and the number after the receipt return an empty document with size 0.
        for (const int sirano : {0, -1, makbuz + 1}) {
            boy = -1;
            QVERIFY(m->SAnalPosPdfVer(sirano, boy).isEmpty());
            QCOMPARE(boy, 0);
        }
    }
};

QTEST_MAIN(TestGecmis)
#include "tst_gecmis.moc"
