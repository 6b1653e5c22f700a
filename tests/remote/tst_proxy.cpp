/*
 * Runs TServerMethods1Client against an in-process net::Server whose registry declares, with their
 * parameter types, the methods the proxy calls. Sunucu owns the registry and the running server
 * and can drop a chosen number of connect attempts. Acik opens a TSQLConnection through
 * BaglantiKur and puts a proxy on it. Beklemeler swaps BaglantiKur's wait between attempts for a
 * recorder, so retries run at once and their delays can be checked. The tests cover connection
 * settings and retries, record marshalling, readers and packets into client datasets, streams,
 * errors and their class names, reopening, and UzakCagri.
 */
#include "platform/datasnap/dbxtypes.h"
#include "platform/datasnap/error.h"
#include "platform/datasnap/packet.h"
#include "platform/dataset/clientdataset.h"
#include "platform/net/server.h"
#include "platform/dataset/clientdataset.h"
#include "platform/net/socket.h"
#include "platform/services/recorder.h"
#include "remote/baglanti.h"
#include "remote/records/records.h"
#include "remote/tservermethods1client.h"
#include "remote/uzakcagri.h"
#include "session/ortak.h"

#include <QtTest>

#include <atomic>

using namespace dsnap;
using net::CallContext;

namespace {

std::u16string u16(const QString &s) { return s.toStdU16String(); }

// A table of the given number of rows: SIRANO runs 1..rows, ADI holds accented text in an
// AnsiString column, and UYARI is null on odd rows.
Table kargolar(int rows)
{
    Table t;
    t.columns = {{"SIRANO", ColumnType::Int32}, {"ADI", ColumnType::AnsiString, 30}, {"UYARI", ColumnType::WideString, 60}};
    for (int i = 0; i < rows; ++i)
        t.rows.push_back({std::int64_t(i + 1), u16(QStringLiteral("Kargo Şirketi %1").arg(i)),
                          i % 2 ? Cell{} : Cell{u16(QStringLiteral("Ağır yük ğüşıöçİ"))}});
    return t;
}

// n bytes cycling through 0..252, so any truncated or shifted copy changes the content.
std::string bytesOf(int n)
{
    std::string s(std::size_t(n), '\0');
    for (int i = 0; i < n; ++i)
        s[std::size_t(i)] = char(i % 253);
    return s;
}

// The reference side of the methods these tests call, with the catalogue's signatures.
struct Sunucu {
    net::MethodRegistry reg;
    std::unique_ptr<net::Server> server;
    // connects counts the connect calls the fault hook sees; dropConnects is how many of the next
    // ones to drop.
    std::atomic<int> connects{0};
    std::atomic<int> dropConnects{0};
    // What the last SepetEkle2 and RaporAlinanSiparisler calls received, read back by tests after
    // the call returns.
    records::Json lastRecord;
    double lastDates[2] = {0, 0};

    Sunucu()
    {
        using namespace dsnap::dbx;
        reg.add("TServerMethods1.BuyukGetir", {net::in("idsi", WideString)}, net::returns(JsonValue), [](CallContext &c) {
            TSonucBilgisi s;
            s.ADI = QStringLiteral("ŞÜKRÜ");
            // Echoes the argument into BILGISAYARID so that the test can check the wide-string
            // round trip.
            s.BILGISAYARID = QString::fromStdU16String(c.text(0));
            s.CARINO = 42;
            s.Varmi = true;
            s.Version = 5;
            c.setResult(Value(records::marshal(s)));
        });
        reg.add("TServerMethods1.SepetEkle2",
                {net::in("bilgim", JsonValue), net::in("carino", Int32), net::in("stokno", Int32), net::in("barkod", WideString),
                 net::in("stokadi", WideString), net::in("miktar", Double), net::in("kdv", Double), net::in("fiyat", Double),
                 net::in("ind1", Double), net::in("verenid", Int32), net::in("k", Int32), net::in("ind2", Double),
                 net::in("ind3", Double), net::in("ind4", Double)},
                net::returns(Int32), [this](CallContext &c) {
                    lastRecord = c.json(0);
                    // Returns 1 only when carino is 7, stokadi matches and miktar is 2.5, so a
                    // wrong parameter order or encoding gives 0.
                    c.setResult(c.integer(1) == 7 && c.utf8(4) == "Fren balatası" && c.real(5) == 2.5 ? 1 : 0);
                });
        reg.add("TServerMethods1.KargolarVer", {net::in("gn", Int32)}, net::returns(dbx::Table), [](CallContext &c) {
            // The row count is taken from the gn argument.
            c.setResult(Value(std::make_shared<const dsnap::Table>(kargolar(int(c.integer(0))))));
        });
        reg.add("TServerMethods1.TeslimVer", {}, net::returns(dbx::Table),
                [](CallContext &c) { c.setResult(Value(std::make_shared<const dsnap::Table>(kargolar(3)))); });
        reg.add("TServerMethods1.SepetVer2", {net::in("carino", Int32)}, net::returns(Variant), [](CallContext &c) {
            // Returns the table as a packet inside a Variant, for PaketiYukle.
            c.setResult(Value(Packet{writePacket(kargolar(int(c.integer(0))))}));
        });
        reg.add("TServerMethods1.ResimVer5", {net::in("stokno", Int32), net::out("boy", Int64)}, net::returns(BinaryBlob),
                [](CallContext &c) {
                    // stokno = announced size * 10 + 0 (exact), 1 (shorter), 2 (longer).
                    const int announced = int(c.integer(0) / 10);
                    const int kind = int(c.integer(0) % 10);
                    c.set(1, Value(std::int64_t(announced)));
                    // The out parameter boy carries the announced size, and the stream holds that
                    // many bytes, 100 fewer or 100 more. For example, stokno 15001 announces 1500
                    // and sends 1400.
                    c.setResult(Value(Stream{bytesOf(kind == 0 ? announced : kind == 1 ? announced - 100 : announced + 100)}));
                });
        reg.add("TServerMethods1.SiparisKaydet",
                {net::in("BB", JsonValue), net::in("_carino", Int32), net::in("_teslim", Int32), net::in("_kargo", Int32),
                 net::in("_aciklama", WideString), net::in("_verenid", Int32), net::in("_kargoyeni", Int32)},
                net::returns(Boolean), [](CallContext &c) { c.setResult(c.utf8(4) == "acele"); });
        reg.add("TServerMethods1.KayanYaziGetir", {}, net::returns(WideString),
                [](CallContext &c) { c.setResult("<b>Kampanya</b> başladı: ğüşıöçİ"); });
        reg.add("TServerMethods1.SepetSayisi", {net::in("bil", JsonValue)}, net::returns(Int32), [](CallContext &c) {
            // CARINO 13 throws a MethodError, which the client sees as an exception carrying the
            // server's message.
            if (c.json(0)["fields"]["FCARINO"] == 13)
                throw net::MethodError("Exception", 5, "Cari bulunamadı");
            c.setResult(3);
        });
        reg.add("TServerMethods1.AcilisReklamAdet", {}, net::returns(Int32), [](CallContext &c) { c.setResult(2); });
        reg.add("TServerMethods1.AcilisREklamVer", {net::in("sira", Int32)}, net::returns(JsonValue), [](CallContext &c) {
            TAcilisEkran e;
            e.SiraNo = int(c.integer(0));
            e.Baslik = QStringLiteral("Reklam %1").arg(c.integer(0));
            c.setResult(Value(records::marshal(e)));
        });
        reg.add("TServerMethods1.SiparisAytintisiDip", {net::in("carino", Int32), net::in("siranosu", Int32)},
                net::returns(JsonValue), [](CallContext &c) { c.setResult(Value(std::monostate{})); });
        reg.add("TServerMethods1.RaporAlinanSiparisler",
                {net::in("bilgi", JsonValue), net::in("tarih1", DateTime), net::in("tarih2", Double)}, net::returns(dbx::Table),
                [this](CallContext &c) {
                    // Both date parameters are read as doubles, whichever of DateTime and Double
                    // they are declared as.
                    lastDates[0] = c.real(1);
                    lastDates[1] = c.real(2);
                    c.setResult(Value(std::make_shared<const dsnap::Table>(kargolar(0))));
                });
        // Declared with one parameter fewer than the client sends.
        reg.add("TServerMethods1.KampanyaliVer2", {net::in("cario", Int32)}, net::returns(Variant),
                [](CallContext &c) { c.setResult(Value(Packet{})); });

        net::ServerOptions o;
        // The fault hook runs for every method, but only connect is counted. While dropConnects is
        // positive, each connect is dropped and the count decremented.
        o.faults = [this](std::string_view method, std::string_view) {
            if (method != "connect")
                return net::Fault::None;
            ++connects;
            if (dropConnects > 0) {
                --dropConnects;
                return net::Fault::Drop;
            }
            return net::Fault::None;
        };
        server = std::make_unique<net::Server>(reg, o);
        server->start();
    }

    void ayarla(TSQLConnection &c) const
    {
        c.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        // The port is read after start, whichever one the server bound.
        c.SetParam(QStringLiteral("Port"), QString::number(server->port()));
    }
};

// A server, a connection opened with BaglantiKur, and a proxy on it.
struct Acik {
    Sunucu s;
    TSQLConnection bagc;
    std::unique_ptr<TServerMethods1Client> vekil;
    Acik()
    {
        s.ayarla(bagc);
        // Report 0 means no message to the user on failure; a failure here ends the whole test run
        // through qFatal.
        if (!BaglantiKur(bagc, 0))
            qFatal("no connection to the test server");
        vekil = std::make_unique<TServerMethods1Client>(bagc.DBXConnection());
    }
};

// Records the waits of BaglantiKur instead of sleeping.
struct Beklemeler {
    QList<int> ms;
    Beklemeler()
    {
        // Records each requested wait in milliseconds instead of sleeping.
        BaglantiBeklemesiAyarla([this](std::chrono::milliseconds w) { ms.append(int(w.count())); });
    }
    // Resets the hook with an empty function before ms goes away, since the installed lambda
    // captures this.
    ~Beklemeler() { BaglantiBeklemesiAyarla({}); }
};

} // namespace

class TestProxy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { UzakBildirimleriniKur(); }
    void settings();
    void baglantiKur_data();
    void baglantiKur();
    void proxyNeedsConnection();
    void records();
    void readers();
    void packets();
    void streams_data();
    void streams();
    void scalarsAndErrors();
    void ownership();
    void signatures();
    void reopenedConnection();
    void uzakCagri_data();
    void uzakCagri();
    void hataSinifi_data();
    void hataSinifi();
};

void TestProxy::settings()
{
    TSQLConnection bagc;
    // A fresh connection carries the fixed DataSnap defaults checked below.
    QCOMPARE(bagc.ConnectionName, QStringLiteral("DataSnapCONNECTION"));
    QCOMPARE(bagc.DriverName, QStringLiteral("DataSnap"));
    QVERIFY(!bagc.LoginPrompt);
    const QList<QPair<QString, QString>> expected{{"CommunicationProtocol", "tcp/ip"}, {"Port", "9090"},
                                                  {"DatasnapContext", "datasnap/"}, {"DSProxyPort", "8090"},
                                                  {"Filters", "{}"}};
    for (const auto &p : expected)
        QCOMPARE(bagc.Param(p.first), p.second);
    bagc.SetParam(QStringLiteral("HostName"), QStringLiteral("sunucu.example"));
    // The clone copies the parameters and the name but not the open state.
    const auto klon = bagc.Clone();
    QVERIFY(!klon->Connected());
    QCOMPARE(klon->Params(), bagc.Params());
    QCOMPARE(klon->ConnectionName, bagc.ConnectionName);
    // Never opened, so there is no DBX connection object yet.
    QVERIFY(!bagc.DBXConnection());
}

void TestProxy::baglantiKur_data()
{
    QTest::addColumn<int>("report");
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<int>("messages");
    // 1000 drops outlast every attempt. BaglantiKur gives up after 11 connects, waits 500 ms after
    // each failed one, and shows one message only when report is 1.
    QTest::newRow("never, report 1") << 1 << 1000 << false << 11 << 1;
    QTest::newRow("never, report 0") << 0 << 1000 << false << 11 << 0;
    // With two dropped connects the third opens, after two 500 ms waits.
    QTest::newRow("third attempt") << 1 << 2 << true << 3 << 0;
    QTest::newRow("first attempt") << 1 << 0 << true << 1 << 0;
}

void TestProxy::baglantiKur()
{
    QFETCH(int, report);
    QFETCH(int, failures);
    QFETCH(bool, opened);
    QFETCH(int, attempts);
    QFETCH(int, messages);
    // rec collects the message texts shown to the user so that the test can count them.
    services::Recorder rec;
    Sunucu s;
    Beklemeler waits;
    s.dropConnects = failures;
    TSQLConnection bagc;
    s.ayarla(bagc);
    QCOMPARE(BaglantiKur(bagc, report), opened);
    QCOMPARE(bagc.Connected(), opened);
    QCOMPARE(s.connects.load(), attempts);
    QCOMPARE(waits.ms, QList<int>(opened ? attempts - 1 : attempts, 500));
    QCOMPARE(rec.messageTexts().size(), messages);
    if (messages)
        QCOMPARE(rec.messageTexts().first(), QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
    // BaglantiKur closes an open connection before it opens it again.
    if (opened) {
        s.connects = 0;
        QVERIFY(BaglantiKur(bagc, 1));
        // A second open on a live connection makes exactly one new connect.
        QCOMPARE(s.connects.load(), 1);
    }
}

void TestProxy::proxyNeedsConnection()
{
    TSQLConnection bagc;
    try {
        TServerMethods1Client proxy(bagc.DBXConnection());
        QFAIL("no error");
    } catch (const std::exception &e) {
        // The proxy constructor rejects a null DBX connection with this message.
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
    }
}

void TestProxy::records()
{
    Acik a;
    Sunucu &s = a.s;
    TServerMethods1Client &proxy = *a.vekil;
    TSonucBilgisi *gelen = proxy.BuyukGetir(QStringLiteral("WD-ĞÜŞ"));
    QVERIFY(gelen);
    TSonucBilgisi sbilgi;
    // The returned record is copied into a local one before its fields are checked.
    sbilgi.Kopyala(*gelen);
    QCOMPARE(sbilgi.ADI, QStringLiteral("ŞÜKRÜ"));
    QCOMPARE(sbilgi.BILGISAYARID, QStringLiteral("WD-ĞÜŞ"));
    QCOMPARE(sbilgi.CARINO, 42);
    QVERIFY(sbilgi.Varmi);

    TSonucBilgisi kopya;
    kopya.Kopyala(sbilgi);
    QCOMPARE(proxy.SepetEkle2(kopya, 7, 100, QStringLiteral("869"), QStringLiteral("Fren balatası"), 2.5, 20, 10.5, 0,
                              3, 1, 0, 0, 0),
             1);
    QCOMPARE(s.lastRecord["type"].get<std::string>(), std::string("baglantiu.TSonucBilgisi"));
    QCOMPARE(s.lastRecord["fields"]["FADI"].get<std::string>(), std::string("ŞÜKRÜ"));
    // The marshalled record carries a type name and 20 fields, each named with an F prefix as in
    // FADI.
    QCOMPARE(s.lastRecord["fields"].size(), std::size_t(20));
    // The session record itself is untouched.
    QCOMPARE(sbilgi.ADI, QStringLiteral("ŞÜKRÜ"));
    // A null record comes back as no instance.
    QVERIFY(!proxy.SiparisAytintisiDip(0, 5));
}

void TestProxy::readers()
{
    Acik a;
    TServerMethods1Client &proxy = *a.vekil;

    // Row by row, as the delivery types are read.
    TDBXReader *r = proxy.TeslimVer();
    QStringList names;
    // Next moves to each row in turn and returns false after the last.
    while (r->Next())
        names << QString::number(r->Value(0).AsInt32()) + "=" + r->Value(1).AsString();
    QCOMPARE(names, QStringList({"1=Kargo Şirketi 0", "2=Kargo Şirketi 1", "3=Kargo Şirketi 2"}));

    // Into a client dataset: several rows, then none.
    data::ClientDataSet ds;
    // OkuyucuyuKopyala gives the dataset the reader's columns and rows. A later copy of 0 rows
    // still leaves the dataset active with its 3 fields.
    OkuyucuyuKopyala(*proxy.KargolarVer(250), ds);
    QVERIFY(ds.Active());
    QCOMPARE(ds.RecordCount(), 250);
    QCOMPARE(ds.FieldCount(), 3);
    ds.Last();
    QCOMPARE(ds.FieldByName("SIRANO").AsInteger(), 250);
    QCOMPARE(ds.FieldByName("ADI").AsString(), QStringLiteral("Kargo Şirketi 249"));
    ds.First();
    QCOMPARE(ds.FieldByName("UYARI").AsString(), QStringLiteral("Ağır yük ğüşıöçİ"));
    OkuyucuyuKopyala(*proxy.KargolarVer(0), ds);
    QVERIFY(ds.Active());
    QCOMPARE(ds.RecordCount(), 0);
    QCOMPARE(ds.FieldCount(), 3);

    // Prescribed fields must come first and match by name.
    data::ClientDataSet fixed;
    // SIRANO matches the reader's first column, but EK in second place does not match ADI, so the
    // copy throws.
    fixed.FieldDefs().append({QStringLiteral("SIRANO"), data::FieldType::Int32, 0, false});
    fixed.FieldDefs().append({QStringLiteral("EK"), data::FieldType::WideString, 10, false});
    try {
        OkuyucuyuKopyala(*proxy.KargolarVer(2), fixed);
        QFAIL("no error");
    } catch (const std::exception &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Additional columns must be added after the prescribed columns."));
    }
}

void TestProxy::packets()
{
    Acik a;
    TServerMethods1Client &proxy = *a.vekil;
    for (int rows : {2, 3000}) {
        data::ClientDataSet sepet;
        PaketiYukle(sepet, proxy.SepetVer2(rows));
        QCOMPARE(sepet.RecordCount(), rows);
        sepet.Last();
        // ADI numbers count from 0 in kargolar, so the last row's name ends in rows − 1.
        QCOMPARE(sepet.FieldByName("ADI").AsString(), QStringLiteral("Kargo Şirketi %1").arg(rows - 1));
    }
}

void TestProxy::streams_data()
{
    QTest::addColumn<int>("stokno");
    QTest::addColumn<int>("expected");
    // stokno is the announced size × 10 plus a kind. The two mismatched rows expect AkisiKopyala
    // to return nothing when the stream length differs from boy.
    QTest::newRow("size 0") << 0 << 0;
    QTest::newRow("1024, two reads") << 10240 << 1024;
    QTest::newRow("small") << 10 << 1;
    QTest::newRow("shorter than announced") << 15001 << 0;
    QTest::newRow("longer than announced") << 15002 << 0;
    QTest::newRow("pulled in chunks") << 1000000 << 100000;
}

void TestProxy::streams()
{
    QFETCH(int, stokno);
    QFETCH(int, expected);
    Acik a;
    TServerMethods1Client &proxy = *a.vekil;
    qint64 boy = -1;
    TStream *akis = proxy.ResimVer5(stokno, boy);
    // boy, the out parameter, must come back as stokno / 10.
    QCOMPARE(boy, qint64(stokno / 10));
    const QByteArray icerik = AkisiKopyala(akis, boy);
    QCOMPARE(int(icerik.size()), expected);
    if (expected)
        QCOMPARE(icerik, QByteArray::fromStdString(bytesOf(expected)));
}

void TestProxy::scalarsAndErrors()
{
    Acik a;
    Sunucu &s = a.s;
    TServerMethods1Client &proxy = *a.vekil;
    TSonucBilgisi b;
    QVERIFY(proxy.SiparisKaydet(b, 1, 2, 3, QStringLiteral("acele"), 4, 5));
    QVERIFY(!proxy.SiparisKaydet(b, 1, 2, 3, QStringLiteral("yavaş"), 4, 5));
    QCOMPARE(proxy.KayanYaziGetir(), QStringLiteral("<b>Kampanya</b> başladı: ğüşıöçİ"));
    b.CARINO = 13;
    try {
        proxy.SepetSayisi(b);
        QFAIL("no error");
    } catch (const std::exception &e) {
        // The server's MethodError arrives as an exception whose text is "Remote error: " followed
        // by the server's message.
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Remote error: Cari bulunamadı"));
    }
    b.CARINO = 1;
    QCOMPARE(proxy.SepetSayisi(b), 3); // the same proxy and connection go on
    // A date goes as the server declares it: DateTime for the first, Double for the second.
    const double d1 = 45366.5, d2 = 45370.0;
    proxy.RaporAlinanSiparisler(b, d1, d2);
    // Both doubles arrive unchanged, whichever type carried them.
    QCOMPARE(s.lastDates[0], d1);
    QCOMPARE(s.lastDates[1], d2);
}

void TestProxy::ownership()
{
    Acik a;
    TServerMethods1Client &proxy = *a.vekil;
    TAcilisEkran *ilk = proxy.AcilisREklamVer(0);
    QCOMPARE(proxy.AcilisReklamAdet(), 2);
    QCOMPARE(ilk->Baslik, QStringLiteral("Reklam 0")); // still valid after another method
    TAcilisEkran *ikinci = proxy.AcilisREklamVer(1);
    QCOMPARE(ikinci->Baslik, QStringLiteral("Reklam 1"));
    // Two proxies on one connection, as TeslimVer and KargoVer are called.
    TServerMethods1Client diger(a.bagc.DBXConnection());
    TDBXReader *r1 = proxy.TeslimVer();
    TDBXReader *r2 = diger.KargolarVer(4);
    // r2 is read to the end before r1 starts, so the two readers must keep separate cursors.
    int n2 = 0;
    while (r2->Next())
        ++n2;
    int n1 = 0;
    while (r1->Next())
        ++n1;
    QCOMPARE(n1, 3);
    QCOMPARE(n2, 4);
}

void TestProxy::signatures()
{
    Acik a;
    TServerMethods1Client &proxy = *a.vekil;
    // Sending two arguments where the server declares one raises EDBXError.
    QVERIFY_THROWS_EXCEPTION(EDBXError, proxy.KampanyaliVer2(1, 2));
    // A method the server does not have.
    try {
        proxy.YenilerVer2(1);
        QFAIL("no error");
    } catch (const std::exception &e) {
        // An unregistered method fails with a "method not found" message that names it.
        QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("TServerMethods1.YenilerVer2 method not found")));
    }
    // The proxy still works after both failures.
    QCOMPARE(proxy.KayanYaziGetir().isEmpty(), false);
}

void TestProxy::reopenedConnection()
{
    Acik a;
    TServerMethods1Client &proxy = *a.vekil;
    QCOMPARE(proxy.AcilisReklamAdet(), 2);
    TDBXReader *r = proxy.TeslimVer();
    QVERIFY(r->Next());
    // The connection is opened again under the proxy: its commands are prepared anew.
    QVERIFY(BaglantiKur(a.bagc, 0));
    QCOMPARE(proxy.AcilisReklamAdet(), 2);
    QVERIFY(proxy.TeslimVer()->Next());
    a.bagc.Close();
    // Once the connection is closed, the proxy's calls throw.
    QVERIFY_THROWS_EXCEPTION(std::exception, proxy.AcilisReklamAdet());
}

void TestProxy::uzakCagri_data()
{
    QTest::addColumn<int>("acilis");
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("carino"); // 13: the call raises
    QTest::addColumn<bool>("ran");
    QTest::addColumn<QString>("error"); // the class name of the error that leaves UzakCagri
    QTest::addColumn<int>("messages");
    // With 1000 drops, Bildir shows one message and Sessiz none. The direct modes make exactly one
    // connect: Dogrudan lets the socket error escape, and DogrudanBildir shows the message
    // instead.
    QTest::newRow("opened") << int(Acilis::Bildir) << 0 << 1 << true << QString() << 0;
    QTest::newRow("call raises") << int(Acilis::Bildir) << 0 << 13 << true << QStringLiteral("TDBXError") << 0;
    QTest::newRow("no server, reported") << int(Acilis::Bildir) << 1000 << 1 << false << QString() << 1;
    QTest::newRow("no server, silent") << int(Acilis::Sessiz) << 1000 << 1 << false << QString() << 0;
    QTest::newRow("direct, opened") << int(Acilis::Dogrudan) << 0 << 1 << true << QString() << 0;
    QTest::newRow("direct, no server") << int(Acilis::Dogrudan) << 1 << 1 << false << QStringLiteral("EIdSocketError") << 0;
    QTest::newRow("direct, reported") << int(Acilis::DogrudanBildir) << 1 << 1 << false << QString() << 1;
}

void TestProxy::uzakCagri()
{
    QFETCH(int, acilis);
    QFETCH(int, failures);
    QFETCH(int, carino);
    QFETCH(bool, ran);
    QFETCH(QString, error);
    QFETCH(int, messages);
    services::Recorder rec;
    Sunucu s;
    Beklemeler waits;
    s.dropConnects = failures;
    TSQLConnection bagc;
    s.ayarla(bagc);
    bool calisti = false;
    int sonuc = 0;
    QString hata;
    bool acildi = false;
    try {
        // The lambda runs only once the connection is open. An exception from its proxy call
        // leaves UzakCagri and is classified by HataSinifi.
        acildi = UzakCagri(bagc, Acilis(acilis), [&](TServerMethods1Client &p) {
            calisti = true;
            QVERIFY(bagc.Connected());
            TSonucBilgisi b;
            b.CARINO = carino;
            sonuc = p.SepetSayisi(b);
        });
    } catch (const std::exception &e) {
        hata = HataSinifi(e);
    }
    QCOMPARE(calisti, ran);
    QCOMPARE(hata, error);
    // UzakCagri returns true only when the lambda ran and nothing threw.
    QCOMPARE(acildi, ran && error.isEmpty());
    QCOMPARE(sonuc, acildi ? 3 : 0);
    // Closed on every way out.
    QVERIFY(!bagc.Connected());
    QCOMPARE(rec.messageTexts().size(), messages);
    if (messages)
        QCOMPARE(rec.messageTexts().first(), BaglantiKurulamiyorMetni());
    if (Acilis(acilis) == Acilis::Dogrudan || Acilis(acilis) == Acilis::DogrudanBildir)
        QCOMPARE(s.connects.load(), 1);
}

void TestProxy::hataSinifi_data()
{
    QTest::addColumn<QString>("sinif");
    QTest::addColumn<QString>("metin");
    // SinifliHataMetni prefixes each message with the class name the error maps to. Network errors
    // map to EIdSocketError; remote, protocol and proxy errors to TDBXError; dataset errors to
    // EDatabaseError; EJPEG to itself; anything else to Exception.
    QTest::newRow("socket") << QStringLiteral("EIdSocketError") << SinifliHataMetni(net::NetError(net::NetError::Kind::Refused, "Connection refused"));
    QTest::newRow("server") << QStringLiteral("TDBXError") << SinifliHataMetni(dsnap::RemoteError("Exception", 5, "Cari bulunamadı"));
    QTest::newRow("protocol") << QStringLiteral("TDBXError") << SinifliHataMetni(dsnap::ProtocolError("bad frame"));
    QTest::newRow("proxy") << QStringLiteral("TDBXError") << SinifliHataMetni(EDBXError(QStringLiteral("nil")));
    QTest::newRow("dataset") << QStringLiteral("EDatabaseError") << SinifliHataMetni(data::DataSetError(QStringLiteral("Field 'X' not found")));
    QTest::newRow("picture") << QStringLiteral("EJPEG") << SinifliHataMetni(EJPEG());
    QTest::newRow("other") << QStringLiteral("Exception") << SinifliHataMetni(std::runtime_error("x"));
}

void TestProxy::hataSinifi()
{
    QFETCH(QString, sinif);
    QFETCH(QString, metin);
    // Only the "Class: " prefix is checked, not the message after it.
    QVERIFY2(metin.startsWith(sinif + QStringLiteral(": ")), qPrintable(metin));
}

QTEST_MAIN(TestProxy)
#include "tst_proxy.moc"
