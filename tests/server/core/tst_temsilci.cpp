// The representative's methods and the sales reports: which accounts each kind of user sees,
// the status lists against their counts, the account search, the report tables' days and
// columns, and the PDF reports' sizes and figures.

#include "support/veriinsasi.h"

#include "core/ortak.h"
#include "core/raporlar.h"
#include "core/tservermethods1.h"

#include <QtTest>

#include <map>

using namespace server;
using testsupport::GeciciVeritabani;
using testsupport::sutun;
using testsupport::StokTanimi;
using testsupport::VeriInsasi;

namespace {

// Pairs each column's name with the text columnKindName gives for its kind, keeping the table's
// column order, so a whole schema can be checked as one joined string and a renamed, retyped or
// moved column changes it.
QStringList kolonlar(const ResultTable &t)
{
    QStringList out;
    for (const Column &c : t.columns())
        out << c.name + u' ' + QString::fromLatin1(columnKindName(c.kind));
    return out;
}

} // namespace

// Each test function starts from an empty database built in init() and torn down in cleanup(), so
// the two maps below must be cleared along with it; an account letter only means something within
// one function or data row.
class TestTemsilci : public QObject {
    Q_OBJECT

    std::unique_ptr<GeciciVeritabani> db;
    std::unique_ptr<VeriInsasi> v;
    std::unique_ptr<TServerMethods1> m;

    // Accounts by letter, and a letter by account number.
    std::map<QString, int> cari;
    // Keyed by account number so that CARINO values from a result can be turned back into letters;
    // a letter registered twice leaves its old number still mapped to it.
    std::map<int, QString> harf;

    // Only the exact value "postgres" selects PostgreSQL; unset or any other text gives false, and
    // that flag is passed to GeciciVeritabani in init().
    bool postgres() const { return qEnvironmentVariable("KOLVEX_TEST_STORE") == QLatin1String("postgres"); }

    // Registers the new account under its letter in both directions and returns its number; every
    // later lookup of an account goes through these maps, so accounts made straight through
    // VeriInsasi cannot be named by letter.
    int hesap(const QString &h, const QString &kod, const QString &adi, int saticino)
    {
        cari[h] = v->cari(kod, adi, saticino);
        harf[cari[h]] = h;
        return cari[h];
    }

    // Keeps the input order, so a comparison with it also checks the order the server returns;
    // harf.at throws std::out_of_range for a number no letter was registered for, which fails the
    // test instead of letting an unknown account slip through.
    QStringList harfler(const QStringList &carinolar)
    {
        QStringList out;
        for (const QString &no : carinolar)
            out << harf.at(no.toInt());
        return out;
    }

    // Without a positive stokno the order is written with no line at all; with one, a single line
    // is added and kalan is passed in both of its quantity positions.
    int siparis(const QString &h, int durum, const QString &tarih, int stokno = 0, double kalan = 0)
    {
        const int idno = v->siparis(cari.at(h), durum, tarih);
        if (stokno > 0)
            v->siparisSatiri(idno, stokno, kalan, 0, kalan);
        return idno;
    }

    // An invoice of one line; a return (iade) is a credit.
    void fatura(const QString &h, const QString &tarih, int stokno, double miktar, double fiyat, bool iade = false)
    {
        // Gross amount with 20% tax on top, matching the kdv of 20 written into the line: 3 × 100
        // × 1.2 = 360. A return puts this on the alacak side and 0 on borc; a sale does the
        // reverse.
        const double tutar = miktar * fiyat * 1.2;
        const int idno = v->ekle(QStringLiteral("INSERT INTO cari_hareketler (carino, tarih, turadi, evrakno, borc, alacak,"
                                                " vade) VALUES (?, ?, ?, ?, ?, ?, 30) RETURNING idno"),
                                 {cari.at(h), tarih,
                                  iade ? QStringLiteral("İade Faturası") : QStringLiteral("Satış Faturası"),
                                  QStringLiteral("F-%1").arg(tarih), iade ? 0.0 : tutar, iade ? tutar : 0.0});
        // The line reuses the movement's idno, which ties the part to this invoice; the sold-stock
        // reports find the parts through these rows.
        v->ekle(QStringLiteral("INSERT INTO fatura_satirlari (idno, stokno, miktar, fiyat, kdv) VALUES (?, ?, ?, ?, 20)"
                               " RETURNING sirano"),
                {idno, stokno, miktar, fiyat});
    }

    // Ahmet's account A, Ayşe's B and C without a representative; each with an invoice for a part
    // of its own, A and C with a cart. Orders: A two received and one shipped, B one approved and
    // one cancelled, C one prepared. Users: A's customer, Ahmet, a representative without a
    // number, and the manager.
    void hesaplar()
    {
        // The manager below is given Ayşe's number but still sees every account, so the manager's
        // view does not come from that number.
        const int ahmet = v->satici(QStringLiteral("Ahmet"));
        const int ayse = v->satici(QStringLiteral("Ayşe"));
        hesap(QStringLiteral("A"), QStringLiteral("120.001"), QStringLiteral("IŞIK OTO"), ahmet);
        hesap(QStringLiteral("B"), QStringLiteral("120.002"), QStringLiteral("DEMİR PARÇA"), ayse);
        hesap(QStringLiteral("C"), QStringLiteral("120.003"), QStringLiteral("ÇAĞLAR OTO"), 0);
        v->kullanici(QStringLiteral("MUSTERI"), 0, cari[QStringLiteral("A")], 0, QStringLiteral("PC-M"));
        v->kullanici(QStringLiteral("TEMSILCI"), 1, 0, ahmet, QStringLiteral("PC-T"));
        // A representative user with saticino 0; C also has saticino 0, and the visibility test
        // expects this user to see neither C nor any other account.
        v->kullanici(QStringLiteral("NUMARASIZ"), 1, 0, 0, QStringLiteral("PC-N"));
        v->kullanici(QStringLiteral("YONETICI"), 2, 0, ayse, QStringLiteral("PC-Y"));
        std::map<QString, int> parca;
        // Each part's code is "P" plus its account's letter, so gorunurluk recovers the owning
        // account from a code with mid(1).
        for (const QString &h : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            parca[h] = v->stok({QStringLiteral("P") + h, QStringLiteral("PARÇA ") + h, QStringLiteral("KOLTEK"), 100});
        // Cart lines: A has two and C one, so the cart button counts 2 accounts and the SEPET
        // column sums to 3; B has none.
        v->sepet(cari[QStringLiteral("A")], parca[QStringLiteral("A")], 2);
        v->sepet(cari[QStringLiteral("A")], parca[QStringLiteral("B")], 1);
        v->sepet(cari[QStringLiteral("C")], parca[QStringLiteral("C")], 1);
        const QString gun = QStringLiteral("2024-05-02T10:15:00");
        // A's two received orders carry one line each, 2 and 1 units; their net of 300 is the
        // open-order figure checked in raporRakamlari.
        siparis(QStringLiteral("A"), Alindi, gun, parca[QStringLiteral("A")], 2);
        siparis(QStringLiteral("A"), Alindi, gun, parca[QStringLiteral("B")], 1);
        // Non-cancelled orders per account: A 3, B 1, C 1. These are the numbers in gorunurluk's
        // acikSiparis and the cancelled B order is in none of them.
        siparis(QStringLiteral("A"), SevkEdildi, gun);
        siparis(QStringLiteral("B"), Onaylandi, gun);
        siparis(QStringLiteral("B"), Iptal, gun);
        siparis(QStringLiteral("C"), Hazirlandi, gun);
        // Each account gets one invoice of 3 × 100 dated 10 May: 360 with tax, with vade 30, which
        // is why raporRakamlari finds A's debt overdue on 30 June but not on 9 June.
        for (const QString &h : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            fatura(h, QStringLiteral("2024-05-10T11:00:00"), parca[h], 3, 100);
        // B paid more than it owes.
        v->hareket(cari[QStringLiteral("A")], QDate(2024, 6, 1), QStringLiteral("Tahsilat"), 0, 100);
        // B: 360 owed, 500 paid, so its balance is -140 on the (A) side; A: 360 owed, 100 paid,
        // leaving 260 on the (B) side.
        v->hareket(cari[QStringLiteral("B")], QDate(2024, 6, 1), QStringLiteral("Tahsilat"), 0, 500);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Skips the whole class rather than failing when PostgreSQL is asked for but no cluster
        // address is known.
        if (postgres() && GeciciVeritabani::postgresAdresi().isEmpty())
            QSKIP("KOLVEX_TEST_PG is not set: no PostgreSQL cluster for the tests");
    }
    void init()
    {
        // Runs before every test function and every data row, so each row sees only what it
        // inserts itself.
        db = std::make_unique<GeciciVeritabani>(postgres());
        v = std::make_unique<VeriInsasi>(db->store());
        m = std::make_unique<TServerMethods1>(db->store());
        cari.clear();
        harf.clear();
    }
    void cleanup()
    {
        // Released in the reverse of the order they were built in, since both were built over
        // db->store().
        m.reset();
        v.reset();
        db.reset();
    }

    // Every method and report shows a user the same accounts: a customer and a representative
    // their own, a representative without a number none (not the unassigned ones), the manager
    // all.
    void gorunurluk_data()
    {
        QTest::addColumn<QString>("bilgisayar");
        QTest::addColumn<QStringList>("gorunen");
        QTest::newRow("customer") << QStringLiteral("PC-M") << QStringList{QStringLiteral("A")};
        QTest::newRow("representative") << QStringLiteral("PC-T") << QStringList{QStringLiteral("A")};
        QTest::newRow("representative without a number") << QStringLiteral("PC-N") << QStringList{};
        // Manager rows come as C, B, A: the names ÇAĞLAR, DEMİR, IŞIK sorted by Turkish rules, as
        // the comment below notes.
        QTest::newRow("manager") << QStringLiteral("PC-Y")
                                 << QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")};
    }
    void gorunurluk()
    {
        QFETCH(QString, bilgisayar);
        QFETCH(QStringList, gorunen);
        hesaplar();
        const TSonucBilgisi s = v->oturum(bilgisayar);
        // In the Turkish alphabet: Ç after C and before D.
        QCOMPARE(harfler(sutun(m->CariAra(s, QString()), "CARINO")), gorunen);

        QSet<QString> listelenen;
        // Goes over every n from 1 through SevkEdildi, the cart and each button up to shipped, and
        // gathers the accounts listed by any of them; the union must equal the visible set, so no
        // button may show an account the search hides.
        for (int n = 1; n <= SevkEdildi; ++n)
            for (const QString &h : harfler(sutun(m->CariSepetVer(s, n), "CARINO")))
                listelenen << h;
        const QSet<QString> beklenen(gorunen.begin(), gorunen.end());
        QCOMPARE(listelenen, beklenen);
        // Only A and C have carts: the customer and the representative get 1, the numberless
        // representative 0, the manager 2.
        QCOMPARE(m->SepetSayisi(s), int(QSet<QString>(beklenen).intersect({QStringLiteral("A"), QStringLiteral("C")}).size()));
        const TTusSonuclari t = m->TusSonuclariVer(s);
        // Open orders per account, the cancelled B order left out; for the manager the six button
        // counts sum to 3 + 1 + 1 = 5.
        const std::map<QString, int> acikSiparis{{QStringLiteral("A"), 3}, {QStringLiteral("B"), 1}, {QStringLiteral("C"), 1}};
        int toplam = 0;
        for (const QString &h : gorunen)
            toplam += acikSiparis.at(h);
        QCOMPARE(t.Alindi + t.Onaylandi + t.Goruldu + t.ParcaliHazirlandi + t.Hazirlandi + t.SevkEdildi, toplam);

        // The reports of the year: the same accounts, their orders less the cancelled one, the
        // parts invoiced to them.
        const ResultTable o = m->RaporAlinanSiparisler(s, QDate(2024, 1, 1), QDate(2024, 12, 31));
        // One report row per non-cancelled order in the year, so the row count equals the button
        // total for the same user.
        QCOMPARE(o.rowCount(), toplam);
        const QStringList siparisler = harfler(sutun(o, "CARINO"));
        QCOMPARE(QSet<QString>(siparisler.begin(), siparisler.end()), beklenen);
        const QStringList parcalar = sutun(m->RaporEnCokSatilanStoklar(s, QDate(2024, 1, 1), QDate(2024, 12, 31)), "KOD");
        QSet<QString> parcaSahibi;
        // Drops the leading "P" of a code to get the letter of the account whose part it is.
        for (const QString &kod : parcalar)
            parcaSahibi << kod.mid(1);
        QCOMPARE(parcaSahibi, beklenen);
        // Both reports for every account with saticiadi "."; each must be non-empty exactly for
        // the accounts this user sees, and boy starts at -1 so a call that leaves it unset fails
        // the size comparison.
        for (const auto &[h, carino] : cari)
            for (const int no : {6, 7}) {
                qint64 boy = -1;
                const QByteArray pdf = m->RaporGetir(no, no, s.Sirano, carino, QStringLiteral("."), QDate(2024, 1, 1),
                                                     QDate(2024, 12, 31), boy);
                QCOMPARE(boy > 0, beklenen.contains(h));
                QCOMPARE(boy, qint64(pdf.size()));
            }
    }

    // Each status button lists the accounts with an order in its state (1: with a cart), and its
    // count is the number of those orders (1: of those accounts); each row carries the account's
    // own count (1: its cart lines).
    void durumListeleri_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("hesaplar");
        QTest::addColumn<int>("sayi");
        QTest::addColumn<QString>("kolon");
        QTest::addColumn<int>("kolonToplami");
        // Cart row: C and A each with a cart, 2 accounts, and their SEPET values are A's 2 lines
        // plus C's 1.
        QTest::newRow("cart") << 1 << QStringList{QStringLiteral("C"), QStringLiteral("A")} << 2 << QStringLiteral("SEPET") << 3;
        // A's two received orders give count 2; the single ALINDI value on A's row is 2 as well.
        QTest::newRow("received") << int(Alindi) << QStringList{QStringLiteral("A")} << 2 << QStringLiteral("ALINDI") << 2;
        QTest::newRow("approved") << int(Onaylandi) << QStringList{QStringLiteral("B")} << 1 << QStringLiteral("ONAYLANDI") << 1;
        QTest::newRow("seen") << int(Goruldu) << QStringList{} << 0 << QStringLiteral("GORULDU") << 0;
        QTest::newRow("partly prepared") << int(ParcaliHazirlandi) << QStringList{} << 0
                                         << QStringLiteral("PARCALIHAZIRLANDI") << 0;
        QTest::newRow("prepared") << int(Hazirlandi) << QStringList{QStringLiteral("C")} << 1 << QStringLiteral("HAZIRLANDI") << 1;
        // An empty column name skips the column-sum check; shipped has a button count but no
        // per-row column here.
        QTest::newRow("shipped") << int(SevkEdildi) << QStringList{QStringLiteral("A")} << 1 << QString() << 0;
        // Values with no button must list nothing; since they are missing from the sayilar map
        // below, no count is compared for them.
        QTest::newRow("completed is no button") << int(Tamamlandi) << QStringList{} << 0 << QString() << 0;
        QTest::newRow("cancelled is no button") << int(Iptal) << QStringList{} << 0 << QString() << 0;
        QTest::newRow("zero") << 0 << QStringList{} << 0 << QString() << 0;
        QTest::newRow("negative") << -1 << QStringList{} << 0 << QString() << 0;
    }
    void durumListeleri()
    {
        QFETCH(int, n);
        QFETCH(QStringList, hesaplar);
        QFETCH(int, sayi);
        QFETCH(QString, kolon);
        QFETCH(int, kolonToplami);
        // this-> is needed because the QFETCH local named hesaplar hides the member function of
        // the same name.
        this->hesaplar();
        const TSonucBilgisi s = v->oturum(QStringLiteral("PC-Y"));
        const ResultTable t = m->CariSepetVer(s, n);
        QCOMPARE(harfler(sutun(t, "CARINO")), hesaplar);
        const TTusSonuclari tus = m->TusSonuclariVer(s);
        const std::map<int, int> sayilar{{1, m->SepetSayisi(s)},
                                         {Alindi, tus.Alindi},
                                         {Onaylandi, tus.Onaylandi},
                                         {Goruldu, tus.Goruldu},
                                         {ParcaliHazirlandi, tus.ParcaliHazirlandi},
                                         {Hazirlandi, tus.Hazirlandi},
                                         {SevkEdildi, tus.SevkEdildi}};
        // Counts are compared only for the cart (1) and the six buttons; other n values check the
        // list alone.
        if (sayilar.count(n))
            QCOMPARE(sayilar.at(n), sayi);
        // Sums the named per-row column over every listed account, e.g. SEPET 2 + 1 = 3 for the
        // cart row.
        if (!kolon.isEmpty()) {
            int toplam = 0;
            for (int r = 0; r < t.rowCount(); ++r)
                toplam += t.value(r, kolon).toInt();
            QCOMPARE(toplam, kolonToplami);
        }
    }

    // The client sends the text trimmed with "ı" as "i"; any case and Turkish letter match.
    void cariArama_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QStringList>("hesaplar");
        // Empty text applies no filter and lists every account in name order.
        QTest::newRow("all") << QString() << QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")};
        QTest::newRow("as the client sends it") << QStringLiteral("işik") << QStringList{QStringLiteral("A")};
        QTest::newRow("turkish letters") << QStringLiteral("ÇAĞLAR") << QStringList{QStringLiteral("C")};
        QTest::newRow("plain letters, lower case") << QStringLiteral("caglar") << QStringList{QStringLiteral("C")};
        QTest::newRow("dotted capital") << QStringLiteral("DEMİR") << QStringList{QStringLiteral("B")};
        // Both words must match, in either order: "oto isik" finds IŞIK OTO and not ÇAĞLAR OTO.
        QTest::newRow("two words") << QStringLiteral("oto isik") << QStringList{QStringLiteral("A")};
        // One word shared by two names lists both, still in Turkish name order.
        QTest::newRow("one word, two accounts") << QStringLiteral("Oto") << QStringList{QStringLiteral("C"), QStringLiteral("A")};
        QTest::newRow("code") << QStringLiteral("120.002") << QStringList{QStringLiteral("B")};
        // The code 120.003 is found from its digits with the dots left out.
        QTest::newRow("code without separators") << QStringLiteral("120003") << QStringList{QStringLiteral("C")};
        QTest::newRow("no such account") << QStringLiteral("yok") << QStringList{};
        // A "%" must match nothing, so it is taken as a literal character and not as a pattern.
        QTest::newRow("like wildcard is literal") << QStringLiteral("%") << QStringList{};
    }
    void cariArama()
    {
        QFETCH(QString, metin);
        QFETCH(QStringList, hesaplar);
        this->hesaplar();
        QCOMPARE(harfler(sutun(m->CariAra(v->oturum(QStringLiteral("PC-Y")), metin), "CARINO")), hesaplar);
    }

    // The grid's row: every column the dialog binds, typed; the balance with its side; the
    // discount chain as one rate.
    void cariSatiri()
    {
        const int ahmet = v->satici(QStringLiteral("Ahmet Yılmaz"));
        // Discount chain 20 then 5: 1 − 0.80 × 0.95 = 0.24, reported as INDIRIM 24.
        const int c = v->cari(QStringLiteral("120.009"), QStringLiteral("KAYA OTO"), ahmet, {20, 5, 0, 0});
        v->kullanici(QStringLiteral("TEMSILCI"), 1, 0, ahmet, QStringLiteral("PC-T"));
        v->hareket(c, QDate(2024, 5, 1), QStringLiteral("Satış Faturası"), 1000, 0);
        v->hareket(c, QDate(2024, 5, 9), QStringLiteral("Tahsilat"), 0, 1250.5);
        const ResultTable t = m->CariAra(v->oturum(QStringLiteral("PC-T")), QString());
        // The whole column list with kinds in one string, so a column added, dropped, moved or
        // retyped fails here.
        QCOMPARE(kolonlar(t).join(u','),
                 QStringLiteral("CARINO Int32,CARIKOD WideString,CARIADI WideString,SATICISI WideString,TLBAKIYE Double,"
                                "DURUM WideString,OZELKOD WideString,KOD1 WideString,KOD2 WideString,KOD3 WideString,"
                                "KOD4 WideString,KOD5 WideString,TEL1 WideString,TEL2 WideString,ILCE WideString,"
                                "IL WideString,GSM WideString,SEPET Int32,YETKILI WideString,INDIRIM Double,VADE Int32,"
                                "VADEKONTROLGUN Int32,VADEKONTROLAY Int32,VERGIDAIRESI WideString,VERGINO WideString,"
                                "ADRES1 WideString,ADRES2 WideString,ANAGRUP WideString,ALTGRUP WideString,"
                                "FAX1 WideString,FAX2 WideString,EMAIL WideString,ALINDI Int32,ONAYLANDI Int32,"
                                "GORULDU Int32,HAZIRLANDI Int32,PARCALIHAZIRLANDI Int32"));
        QCOMPARE(t.rowCount(), 1);
        QCOMPARE(t.value(0, QStringLiteral("SATICISI")).toString(), QStringLiteral("Ahmet Yılmaz"));
        // 1000 owed minus 1250.5 paid gives -250.5, and the side is shown as "(A)" in DURUM.
        QCOMPARE(t.value(0, QStringLiteral("TLBAKIYE")).toDouble(), -250.5);
        QCOMPARE(t.value(0, QStringLiteral("DURUM")).toString(), QStringLiteral("(A)"));
        QCOMPARE(t.value(0, QStringLiteral("INDIRIM")).toDouble(), 24.0);
        QCOMPARE(t.value(0, QStringLiteral("IL")).toString(), QStringLiteral("İSTANBUL"));
        QCOMPARE(t.value(0, QStringLiteral("VADE")).toInt(), 30);
    }

    // Orders and invoices at the edges of May: both days count whole; a reversed range is
    // empty; a cancelled order and a return are no sales.
    void donem_data()
    {
        QTest::addColumn<QDate>("tarih1");
        QTest::addColumn<QDate>("tarih2");
        QTest::addColumn<QStringList>("siparisler");
        // Whole days: the range 1–31 May takes the orders at 00:00:00 on the 1st and 23:59:59 on
        // the 31st and excludes those one second outside.
        QTest::newRow("May") << QDate(2024, 5, 1) << QDate(2024, 5, 31)
                             << QStringList{QStringLiteral("ilk"), QStringLiteral("orta"), QStringLiteral("son")};
        QTest::newRow("its first day") << QDate(2024, 5, 1) << QDate(2024, 5, 1) << QStringList{QStringLiteral("ilk")};
        QTest::newRow("its last day") << QDate(2024, 5, 31) << QDate(2024, 5, 31) << QStringList{QStringLiteral("son")};
        // A single day holds only its own instant: 23:59:59 on 30 April, nothing from 1 May.
        QTest::newRow("the day before") << QDate(2024, 4, 30) << QDate(2024, 4, 30) << QStringList{QStringLiteral("once")};
        // A start after the end gives nothing rather than being swapped.
        QTest::newRow("reversed") << QDate(2024, 5, 31) << QDate(2024, 5, 1) << QStringList{};
        QTest::newRow("a day without any") << QDate(2024, 5, 20) << QDate(2024, 5, 20) << QStringList{};
    }
    void donem()
    {
        QFETCH(QDate, tarih1);
        QFETCH(QDate, tarih2);
        QFETCH(QStringList, siparisler);
        const int ahmet = v->satici(QStringLiteral("Ahmet"));
        hesap(QStringLiteral("A"), QStringLiteral("120.001"), QStringLiteral("IŞIK OTO"), ahmet);
        v->kullanici(QStringLiteral("TEMSILCI"), 1, 0, ahmet, QStringLiteral("PC-T"));
        // Each instant has an order and an invoice of a part named after it.
        const std::vector<std::pair<QString, QString>> anlar = {
            {QStringLiteral("once"), QStringLiteral("2024-04-30T23:59:59")},
            {QStringLiteral("ilk"), QStringLiteral("2024-05-01T00:00:00")},
            {QStringLiteral("orta"), QStringLiteral("2024-05-15T12:00:00")},
            {QStringLiteral("son"), QStringLiteral("2024-05-31T23:59:59")},
            {QStringLiteral("sonra"), QStringLiteral("2024-06-01T00:00:00")},
        };
        std::map<int, QString> siparisAdi;
        for (const auto &[ad, an] : anlar) {
            // The stock code is the name in upper case, so lower-casing a reported KOD gives the
            // name back.
            const int stokno = v->stok({ad.toUpper(), ad, QStringLiteral("KOLTEK"), 100});
            // Maps each completed order's idno to its name; the cancelled orders made below are
            // not in this map.
            siparisAdi[siparis(QStringLiteral("A"), Tamamlandi, an, stokno, 2)] = ad;
            fatura(QStringLiteral("A"), an, stokno, 2, 100);
            // Only the mid-May instant also gets a cancelled order of 5 and a return of 1,
            // checking that neither is counted as a sale.
            if (ad == QLatin1String("orta")) {
                siparis(QStringLiteral("A"), Iptal, an, stokno, 5);
                fatura(QStringLiteral("A"), an, stokno, 1, 100, true);
            }
        }
        const TSonucBilgisi s = v->oturum(QStringLiteral("PC-T"));
        const ResultTable o = m->RaporAlinanSiparisler(s, tarih1, tarih2);
        QStringList bulunan;
        // Any IDNO missing from siparisAdi is labelled "iptal", so a cancelled order showing up
        // makes the list differ from the expected one.
        for (const QString &idno : sutun(o, "IDNO"))
            bulunan << (siparisAdi.count(idno.toInt()) ? siparisAdi.at(idno.toInt()) : QStringLiteral("iptal"));
        QCOMPARE(bulunan, siparisler);
        QStringList satilan;
        for (const QString &kod : sutun(m->RaporEnCokSatilanStoklar(s, tarih1, tarih2), "KOD"))
            satilan << kod.toLower();
        // Both lists are sorted, so only which parts appear is compared, not their report order;
        // "orta" must appear despite its return.
        satilan.sort();
        QStringList beklenen = siparisler;
        beklenen.sort();
        QCOMPARE(satilan, beklenen);
    }

    // The report tables have the fields of the client's datasets, in their order and types,
    // and an order's amounts come from its lines.
    void raporKolonlari()
    {
        const int ahmet = v->satici(QStringLiteral("Ahmet"));
        hesap(QStringLiteral("A"), QStringLiteral("120.001"), QStringLiteral("IŞIK OTO"), ahmet);
        v->kullanici(QStringLiteral("YONETICI"), 2, 0, ahmet, QStringLiteral("PC-Y"));
        const int stokno = v->stok({QStringLiteral("FB-1"), QStringLiteral("FREN BALATASI"), QStringLiteral("KOLTEK"), 150});
        // 3 units at 150: net 450, tax 90 at 20%, total 540, the figures the order row must show.
        const int idno = siparis(QStringLiteral("A"), Alindi, QStringLiteral("2024-05-02T10:15:00"), stokno, 3);
        // The invoice repeats the same 3 × 150, so the sold-stock report must show the same 450,
        // 90 and 540.
        fatura(QStringLiteral("A"), QStringLiteral("2024-05-03T10:00:00"), stokno, 3, 150);
        const TSonucBilgisi s = v->oturum(QStringLiteral("PC-Y"));
        const ResultTable o = m->RaporAlinanSiparisler(s, QDate(2024, 5, 1), QDate(2024, 5, 31));
        QCOMPARE(kolonlar(o).join(u','),
                 QStringLiteral("SATICIADI WideString,IDNO Double,CARINO Int32,TARIH Date,KUR WideString,KURTL Double,"
                                "VERENIDNO Int32,KARGO WideString,TESLIM WideString,VEREN WideString,CARIKOD WideString,"
                                "CARIADI WideString,DURUM WideString,KARGOADI WideString,VERGI Double,NETTUTAR Double,"
                                "TUTAR Double"));
        QCOMPARE(o.rowCount(), 1);
        QCOMPARE(o.value(0, QStringLiteral("SATICIADI")).toString(), QStringLiteral("Ahmet"));
        // IDNO comes back as a Double, as in the column list above, so it is compared as one.
        QCOMPARE(o.value(0, QStringLiteral("IDNO")).toDouble(), double(idno));
        // TARIH is a Date and drops the time of day: 10:15 on 2 May reads as 2 May.
        QCOMPARE(o.value(0, QStringLiteral("TARIH")).toDate(), QDate(2024, 5, 2));
        QCOMPARE(o.value(0, QStringLiteral("DURUM")).toString(), QStringLiteral("Alındı"));
        QCOMPARE(o.value(0, QStringLiteral("NETTUTAR")).toDouble(), 450.0);
        QCOMPARE(o.value(0, QStringLiteral("VERGI")).toDouble(), 90.0);
        QCOMPARE(o.value(0, QStringLiteral("TUTAR")).toDouble(), 540.0);
        const ResultTable t = m->RaporEnCokSatilanStoklar(s, QDate(2024, 5, 1), QDate(2024, 5, 31));
        QCOMPARE(kolonlar(t).join(u','),
                 QStringLiteral("BARKOD WideString,KOD WideString,ADI WideString,DEPARTMAN WideString,MIKTAR Double,"
                                "NETTUTAR Double,TLVERGI Double,TUTAR Double"));
        QCOMPARE(t.rowCount(), 1);
        QCOMPARE(t.value(0, QStringLiteral("MIKTAR")).toDouble(), 3.0);
        QCOMPARE(t.value(0, QStringLiteral("NETTUTAR")).toDouble(), 450.0);
        QCOMPARE(t.value(0, QStringLiteral("TLVERGI")).toDouble(), 90.0);
        QCOMPARE(t.value(0, QStringLiteral("TUTAR")).toDouble(), 540.0);
    }

    // A report is a whole PDF with its exact size, or nothing with size 0.
    void raporBoyu_data()
    {
        QTest::addColumn<int>("raporno");
        QTest::addColumn<QString>("hesap");
        QTest::addColumn<QString>("saticiadi");
        QTest::addColumn<bool>("var");
        // Every row runs in the representative's session PC-T, Ahmet's user, whose own account is
        // A.
        QTest::newRow("summary of his account") << 6 << QStringLiteral("A") << QStringLiteral("Ahmet") << true;
        QTest::newRow("summary of another's") << 6 << QStringLiteral("B") << QStringLiteral("Ayşe") << false;
        // "yok" becomes account number 99999, which no row was inserted for.
        QTest::newRow("summary of no account") << 6 << QStringLiteral("yok") << QStringLiteral(".") << false;
        // Account 0 with "." is the bulk receivables report; the rows below vary only whose
        // receivables are asked for.
        QTest::newRow("receivables of all") << 6 << QStringLiteral("0") << QStringLiteral(".") << true;
        QTest::newRow("receivables by his user") << 6 << QStringLiteral("0") << QStringLiteral("TEMSILCI") << true;
        QTest::newRow("receivables of nobody") << 6 << QStringLiteral("0") << QStringLiteral("KİMSE") << true;
        QTest::newRow("sales table") << 7 << QStringLiteral("A") << QStringLiteral("Ahmet") << true;
        // Report 7 needs an account: account 0 gives nothing even with a valid name.
        QTest::newRow("sales table without account") << 7 << QStringLiteral("0") << QStringLiteral("Ahmet") << false;
        // C belongs to no representative, so Ahmet's user gets nothing for it.
        QTest::newRow("sales table of another's") << 7 << QStringLiteral("C") << QString() << false;
        // Report numbers other than 6 and 7, negative and zero included, give no PDF for a visible
        // account.
        for (const int no : {-1, 0, 5, 8, 99})
            QTest::addRow("report %d", no) << no << QStringLiteral("A") << QStringLiteral(".") << false;
    }
    void raporBoyu()
    {
        QFETCH(int, raporno);
        QFETCH(QString, hesap);
        QFETCH(QString, saticiadi);
        QFETCH(bool, var);
        hesaplar();
        // "0" means no account and "yok" an unknown one; any other value is a letter made by
        // hesaplar().
        const int carino = hesap == QLatin1String("0") ? 0 : hesap == QLatin1String("yok") ? 99999 : cari.at(hesap);
        const TSonucBilgisi s = v->oturum(QStringLiteral("PC-T"));
        qint64 boy = -1;
        // Start and end are both 30 June, after every movement and order made by hesaplar().
        const QByteArray pdf = m->RaporGetir(raporno, raporno, s.Sirano, carino, saticiadi, QDate(2024, 6, 30),
                                             QDate(2024, 6, 30), boy);
        // The size out-parameter must equal the returned length in every case, 0 when nothing is
        // returned.
        QCOMPARE(boy, qint64(pdf.size()));
        QCOMPARE(!pdf.isEmpty(), var);
        if (var) {
            // A whole PDF: it begins with the header marker and, once trailing whitespace is
            // trimmed, ends with the end-of-file marker.
            QVERIFY(pdf.startsWith("%PDF-"));
            QVERIFY(pdf.trimmed().endsWith("%%EOF"));
        }
    }

    // The customer summary's figures on a day: balance with its side, what is overdue, the open
    // orders; the bulk report names whom it was asked for even when that is nobody.
    void raporRakamlari()
    {
        hesaplar();
        // Built from the manager's session, so every account below is within reach.
        const erisim::Kullanici u = erisim::kullanici(db->store(), v->oturum(QStringLiteral("PC-Y")));
        // A: invoice of 360 due on June 9th, 100 paid; two open lines of 2 and 1 at 100.
        const auto a = raporlar::cariOzeti(db->store(), u, cari[QStringLiteral("A")], QDate(2024, 6, 30));
        QVERIFY(a.has_value());
        // On 30 June: 360 − 100 = 260 on the (B) side, all of it overdue since the invoice fell
        // due on 9 June; open orders net 2 × 100 + 1 × 100 = 300.
        QCOMPARE(a->ustBilgi.last(), QStringLiteral("Bakiye: 260,00 (B)    Vadesi geçen: 260,00    Açık sipariş (net): 300,00"));
        // The second table lists A's two open order lines, one row each.
        QCOMPARE(a->tablolar.at(1).satirlar.size(), size_t(2));
        // Not yet due on its last day; later movements do not count.
        const auto once = raporlar::cariOzeti(db->store(), u, cari[QStringLiteral("A")], QDate(2024, 6, 9));
        QCOMPARE(once->ustBilgi.last(), QStringLiteral("Bakiye: 260,00 (B)    Vadesi geçen: 0,00    Açık sipariş (net): 300,00"));
        const auto ilk = raporlar::cariOzeti(db->store(), u, cari[QStringLiteral("A")], QDate(2024, 5, 31));
        // On 31 May the 1 June payment has not happened yet, so the whole 360 is still owed and
        // none of it is due.
        QCOMPARE(ilk->ustBilgi.last(), QStringLiteral("Bakiye: 360,00 (B)    Vadesi geçen: 0,00    Açık sipariş (net): 300,00"));
        const auto b = raporlar::cariOzeti(db->store(), u, cari[QStringLiteral("B")], QDate(2024, 6, 30));
        // B overpaid: 360 − 500 = -140 on the (A) side, with nothing overdue and no open order,
        // its one order being cancelled.
        QCOMPARE(b->ustBilgi.last(), QStringLiteral("Bakiye: -140,00 (A)    Vadesi geçen: 0,00    Açık sipariş (net): 0,00"));
        // A name matching no one still yields a document whose header names it, with an empty
        // table.
        const PdfBelge kimse = raporlar::alacakVadeleri(db->store(), u, QStringLiteral("KİMSE"), QDate(2024, 6, 30));
        QCOMPARE(kimse.ustBilgi.value(0), QStringLiteral("Satıcı: KİMSE"));
        QVERIFY(kimse.tablolar.at(0).satirlar.empty());
    }
};

QTEST_MAIN(TestTemsilci)
#include "tst_temsilci.moc"
