/*
 * Drives the command-line client cli::run against an in-process net::Server whose registry answers
 * a few TServerMethods1 calls with fixed values, then compares what the client writes.
 * initTestCase starts the server once. run puts the server's port in place of each PORT token,
 * calls cli::run with string streams and returns both streams and the exit status. commands checks
 * a table of invocations: status 0 must give exactly the expected standard output plus a newline
 * and an empty standard error, and any other status a standard error starting with the expected
 * text and an empty standard output. streamToFile and everyFixture cover writing a returned stream
 * to a file and decoding each stored data packet.
 */
#include "cli/kolvexcli.h"
#include "platform/datasnap/datetime.h"
#include "platform/datasnap/dbxtypes.h"
#include "platform/datasnap/packet.h"
#include "platform/net/server.h"
#include "remote/records/records.h"

#include <QtTest>

#include <sstream>

using namespace dsnap;
using net::CallContext;

namespace {

// One table with a column of each type the client prints. Row 1 has a value in every column, while
// row 2 has nulls (std::monostate) everywhere but SIRANO and SEC, so the expected JSON shows how
// nulls come out.
dsnap::Table cargo()
{
    dsnap::Table t;
    t.columns = {{"SIRANO", ColumnType::Int32}, {"ADI", ColumnType::WideString, 20}, {"TARIH", ColumnType::Date},
                 {"SAAT", ColumnType::Time}, {"ZAMAN", ColumnType::DateTime}, {"TUTAR", ColumnType::Double},
                 {"SEC", ColumnType::Boolean}, {"RESIM", ColumnType::Blob}};
    // Date values are milliseconds at midnight of the day, Time values are milliseconds since
    // midnight, and DateTime is their sum. For example 49530250 = 13 h (46800000) + 45 min
    // (2700000) + 30250, which the expected JSON prints as 13:45:30.250.
    t.rows = {{std::int64_t(1), u"Yurtiçi", daysFromCivil(2024, 3, 15) * kMsPerDay, std::int64_t(49530250),
               daysFromCivil(2024, 3, 15) * kMsPerDay + 49530250, 12.5, true, std::string("\x01\x02\x03")},
              {std::int64_t(2), std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{},
               false, std::monostate{}}};
    return t;
}

net::MethodRegistry registry()
{
    net::MethodRegistry reg;
    reg.add("TServerMethods1.BuyukGetir", {net::in("idsi", dbx::WideString)}, net::returns(dbx::JsonValue), [](CallContext &c) {
        // The argument YOK makes the method return a null value; the nil record and no session
        // rows rely on it.
        if (c.utf8(0) == "YOK")
            return c.setResult(Value(std::monostate{}));
        TSonucBilgisi s;
        s.BILGISAYARID = QString::fromStdString(c.utf8(0));
        s.CARINO = 77;
        s.ADI = QStringLiteral("Ayşe");
        c.setResult(Value(records::marshal(s)));
    });
    reg.add("TServerMethods1.SepetSayisi", {net::in("bil", dbx::JsonValue)}, net::returns(dbx::Int32),
            [](CallContext &c) { c.setResult(c.json(0)["fields"]["FCARINO"].get<int>()); });
    reg.add("TServerMethods1.KargolarVer", {net::in("gn", dbx::Int32)}, net::returns(dbx::Table),
            [](CallContext &c) { c.setResult(Value(std::make_shared<const dsnap::Table>(cargo()))); });
    reg.add("TServerMethods1.SepetVer2", {net::in("carino", dbx::Int32)}, net::returns(dbx::Variant),
            [](CallContext &c) { c.setResult(Value(Packet{writePacket(cargo())})); });
    reg.add("TServerMethods1.ResimVer5", {net::in("stokno", dbx::Int32), net::out("boy", dbx::Int64)},
            net::returns(dbx::BinaryBlob), [](CallContext &c) {
                // Sets the out parameter boy to 5, the length of the stream returned below.
                c.set(1, 5);
                c.setResult(Value(Stream{"JFIF!"}));
            });
    reg.add("TServerMethods1.RaporAlinanSiparisler",
            {net::in("bilgi", dbx::JsonValue), net::in("tarih1", dbx::Double), net::in("tarih2", dbx::DateTime)},
            net::returns(dbx::WideString), [](CallContext &c) {
                // Echoes both date arguments as reals with six decimals, which exposes the day
                // numbers the client sends for the dates it was given.
                c.setResult(std::to_string(c.real(1)) + " " + std::to_string(c.real(2)));
            });
    reg.add("TServerMethods1.SiparisKaydet", {net::in("ok", dbx::Boolean)}, net::returns(dbx::Boolean),
            [](CallContext &c) { c.setResult(c.boolean(0)); });
    reg.add("TServerMethods1.Fail", {}, net::returns(dbx::Int32),
            [](CallContext &) -> void { throw net::MethodError("Exception", 5, "Sunucu hatası"); });
    return reg;
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void commands_data();
    void commands();
    void streamToFile();
    void everyFixture();

private:
    // Declared before m_server, so it is built before the server and destroyed after it.
    net::MethodRegistry m_registry = registry();
    std::unique_ptr<net::Server> m_server;
    int run(QStringList args, std::string &out, std::string &err);
};

void TestCli::initTestCase()
{
    m_server = std::make_unique<net::Server>(m_registry);
    m_server->start();
}

int TestCli::run(QStringList args, std::string &out, std::string &err)
{
    // The server's port is only known once it runs, so the table rows use the token PORT and it is
    // filled in here.
    for (QString &a : args)
        a.replace(QLatin1String("PORT"), QString::number(m_server->port()));
    std::ostringstream o, e;
    const int rc = cli::run(args, o, e);
    out = o.str();
    err = e.str();
    return rc;
}

void TestCli::commands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output"); // exact standard output, or the start of standard error
    const QStringList at{"--host", "127.0.0.1", "--port", "PORT"};
    QTest::newRow("ping") << at + QStringList{"ping"} << 0 << R"({"server":"127.0.0.1:PORT","product":"DataSnap"})";
    QTest::newRow("record") << at + QStringList{"call", "BuyukGetir", "WD-1"} << 0
                            << R"({"BILGISAYARID":"WD-1","SaticiMail":"","Sirano":0,"CariAdi":"","SIFRE":"","SaticiNo":0,"CARINO":77,"AKTIF":0,"Kullanicimail":"","ADI":"Ayşe","SaticiTelefon":"","carikod":"","Varmi":false,"SaticiAdi":"","BilgiSayarAdi":"","Disip":"","Icip":"","BilgisayarKullanici":"","MusteriTipi":1,"Version":1})";
    QTest::newRow("nil record") << at + QStringList{"call", "BuyukGetir", "YOK"} << 0 << "null";
    // No positional argument is given. The 77 is the CARINO that BuyukGetir sets, so this row
    // depends on the client fetching the record for --computer-id WD-1 and passing it as the JSON
    // argument.
    QTest::newRow("session record") << at + QStringList{"--computer-id", "WD-1", "call", "SepetSayisi"} << 0 << "77";
    const QString table =
        R"({"fields":[{"name":"SIRANO","type":"Int32","size":0},{"name":"ADI","type":"WideString","size":20},{"name":"TARIH","type":"Date","size":0},{"name":"SAAT","type":"Time","size":0},{"name":"ZAMAN","type":"DateTime","size":0},{"name":"TUTAR","type":"Double","size":0},{"name":"SEC","type":"Boolean","size":0},{"name":"RESIM","type":"Blob","size":0}],)"
        R"("rows":[[1,"Yurtiçi","2024-03-15","13:45:30.250","2024-03-15T13:45:30.250",12.5,true,"AQID"],[2,null,null,null,null,null,false,null]]})";
    QTest::newRow("rows") << at + QStringList{"call", "KargolarVer", "3"} << 0 << table;
    QTest::newRow("packet") << at + QStringList{"call", "SepetVer2", "3"} << 0 << table;
    // Without --out a returned stream is reported by its length, the five bytes of JFIF!.
    QTest::newRow("stream without file") << at + QStringList{"call", "ResimVer5", "9"} << 0 << R"({"boy":5,"result":5})";
    // The two dates fill tarih1 and tarih2, and the record for computer X fills the JSON
    // parameter. 2024-03-16T06:00:00 is one day and a quarter after 2024-03-15, hence 45367.25
    // against 45366.
    QTest::newRow("dates") << at + QStringList{"--computer-id", "X", "call", "RaporAlinanSiparisler", "2024-03-15", "2024-03-16T06:00:00"}
                           << 0 << R"("45366.000000 45367.250000")";
    QTest::newRow("boolean") << at + QStringList{"call", "SiparisKaydet", "true"} << 0 << "true";
    QTest::newRow("server error") << at + QStringList{"call", "Fail"} << 1 << "kolvex-cli: Remote error: Sunucu hatası";
    QTest::newRow("unknown method") << at + QStringList{"call", "Nope"} << 1
                                    << "kolvex-cli: Remote error: TServerMethods1.Nope method not found";
    QTest::newRow("missing argument") << at + QStringList{"call", "KargolarVer"} << 1 << "kolvex-cli: KargolarVer takes 1 argument(s): gn";
    QTest::newRow("bad integer") << at + QStringList{"call", "KargolarVer", "x"} << 1 << "kolvex-cli: argument gn: \"x\" is not an integer";
    // BuyukGetir returns null for YOK, and the client turns that into an error and status 1.
    QTest::newRow("no session") << at + QStringList{"--computer-id", "YOK", "call", "SepetSayisi"} << 1
                                << "kolvex-cli: the server has no session record for computer YOK";
    QTest::newRow("no command") << at << 1 << "kolvex-cli: no command given";
    // Port 1 is expected to refuse the connection.
    QTest::newRow("no server") << QStringList{"--port", "1", "ping"} << 1 << "kolvex-cli: cannot connect";
    // The packet command reads a local file and needs no server.
    QTest::newRow("no file") << QStringList{"packet", "/nonexistent.cds"} << 1 << "kolvex-cli: cannot read";
}

void TestCli::commands()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, output);
    // The expected text may contain the port too, as in the ping row.
    output.replace(QLatin1String("PORT"), QString::number(m_server->port()));
    std::string out, err;
    QCOMPARE(run(args, out, err), status);
    if (status == 0) {
        QCOMPARE(QString::fromStdString(out), output + "\n");
        QVERIFY(err.empty());
    } else {
        // Only the start is compared, so the error text may continue after the expected prefix;
        // the actual text goes into the failure report.
        QVERIFY2(QString::fromStdString(err).startsWith(output), err.c_str());
        QVERIFY(out.empty());
    }
}

void TestCli::streamToFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("resim.jpg");
    std::string out, err;
    // With --out the stream's bytes go to the file, while standard output still gets the same JSON
    // as without it.
    QCOMPARE(run({"--port", "PORT", "--out", file, "call", "ResimVer5", "9"}, out, err), 0);
    QCOMPARE(out, std::string(R"({"boy":5,"result":5})" "\n"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("JFIF!"));
}

void TestCli::everyFixture()
{
    // The fixture folder comes from the KOLVEX_SHARED environment variable; if it is unset, the
    // path begins at /fixtures and the count check fails.
    const QDir dir(qEnvironmentVariable("KOLVEX_SHARED") + "/fixtures/datapackets");
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    // Exactly 40 files are expected, so adding or removing a fixture means changing this number.
    QCOMPARE(files.size(), 40);
    for (const QString &f : files) {
        std::string out, err;
        QCOMPARE(run({"packet", dir.filePath(f)}, out, err), 0);
        // Each file must give output that parses as JSON with non-empty fields and rows.
        const Json j = Json::parse(out);
        QVERIFY(!j["fields"].empty());
        QVERIFY(!j["rows"].empty());
    }
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
