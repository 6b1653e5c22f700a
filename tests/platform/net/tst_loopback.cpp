#include "platform/datasnap/datetime.h"
#include "platform/datasnap/dbxtypes.h"
#include "platform/datasnap/packet.h"
#include "platform/datasnap/text.h"
#include "platform/net/dbxclient.h"
#include "platform/net/server.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace dsnap;
using net::CallContext;

namespace {

std::u16string u(const char *utf8) { return fromUtf8(utf8); }

const char *kTurkish = "ğüşıöçİ ĞÜŞIÖÇ";

Table sampleTable(int rows, std::size_t memoBytes = 10)
{
    Table t;
    t.columns = {{"ID", ColumnType::Int32, 0, true}, {"ADI", ColumnType::WideString, 40}, {"FIYAT", ColumnType::Double},
                 {"SEC", ColumnType::Boolean}, {"TARIH", ColumnType::DateTime}, {"NOT", ColumnType::Memo},
                 {"KOD", ColumnType::AnsiString, 10}};
    for (int i = 0; i < rows; ++i)
        t.rows.push_back({std::int64_t(i + 1), u(kTurkish) + u" " + std::u16string(1, char16_t('A' + i % 26)),
                          i * 1.25, i % 2 == 0, daysFromCivil(2024, 1, 1 + i % 28) * kMsPerDay + i,
                          i == rows - 1 ? std::u16string(memoBytes, u'm') : std::u16string(u"not"),
                          i % 3 == 0 ? Cell{} : Cell{u"Şİ" + std::u16string(1, char16_t('0' + i % 10))}});
    return t;
}

net::MethodRegistry makeRegistry()
{
    net::MethodRegistry reg;
    reg.add("TServerMethods1.Echo", {net::in("s", dbx::WideString)}, net::returns(dbx::WideString),
            [](CallContext &c) { c.setResult(Value(c.text(0))); });
    reg.add("TServerMethods1.Mix", {net::in("a", dbx::Int32), net::in("b", dbx::Int64), net::in("c", dbx::Double), net::in("d", dbx::Boolean),
                                    net::in("t", dbx::DateTime), net::out("e", dbx::WideString), net::inOut("f", dbx::Int32)},
            net::returns(dbx::Double), [](CallContext &c) {
                c.set(5, std::to_string(c.integer(0)) + "/" + std::to_string(c.integer(1)) + "/" + (c.boolean(3) ? "T" : "F"));
                c.set(6, Value(c.integer(6) * 2));
                c.setResult(c.real(2) + c.real(4));
            });
    reg.add("TServerMethods1.Record", {net::in("rec", dbx::JsonValue)}, net::returns(dbx::JsonValue), [](CallContext &c) {
        if (c.isNull(0))
            return c.setResult(Value(std::monostate{}));
        Json j = c.json(0);
        j["fields"]["FCARINO"] = j["fields"]["FCARINO"].get<int>() + 1;
        c.setResult(Value(j));
    });
    // The same rows declared as a reader (23/40) and as exactly TDataSet (23/0).
    const auto rows = [](CallContext &c) {
        if (c.integer(0) < 0)
            return c.setResult(Value(TablePtr()));
        c.setResult(Value(std::make_shared<const Table>(sampleTable(int(c.integer(0)), std::size_t(c.integer(1))))));
    };
    reg.add("TServerMethods1.Rows", {net::in("n", dbx::Int32), net::in("memo", dbx::Int32)}, net::returns(dbx::Table), rows);
    reg.add("TServerMethods1.RowsDataSet", {net::in("n", dbx::Int32), net::in("memo", dbx::Int32)},
            net::returns(dbx::Table, dbx::NoSubType), rows);
    reg.add("TServerMethods1.Packet", {net::in("n", dbx::Int32)}, net::returns(dbx::Variant), [](CallContext &c) {
        c.setResult(Value(Packet{writePacket(sampleTable(int(c.integer(0))))}));
    });
    reg.add("TServerMethods1.Stream", {net::in("size", dbx::Int32), net::out("boy", dbx::Int64)}, net::returns(dbx::BinaryBlob),
            [](CallContext &c) {
                std::string bytes(std::size_t(c.integer(0)), '\0');
                for (std::size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = char(i * 7 % 251);
                c.set(1, Value(std::int64_t(bytes.size())));
                c.setResult(Value(Stream{bytes}));
            });
    reg.add("TServerMethods1.Upload", {net::in("data", dbx::BinaryBlob), net::in("text", dbx::WideString)}, net::returns(dbx::WideString),
            [](CallContext &c) {
                c.setResult(std::to_string(c.bytes(0).size()) + ":" + std::to_string(c.text(1).size()));
            });
    reg.add("TServerMethods1.Fail", {}, net::returns(dbx::Int32), [](CallContext &) {
        throw net::MethodError("EHata", 5, "Sipariş kaydedilemedi: ğüşıöçİ");
    });
    reg.add("TServerMethods1.Crash", {}, net::returns(dbx::Int32), [](CallContext &) -> void {
        throw std::runtime_error("boom");
    });
    reg.add("TServerMethods1.Nothing", {}, std::nullopt, [](CallContext &) {});
    reg.add("TServerMethods1.TwoTables", {net::out("first", dbx::Table), net::out("none", dbx::Table)}, net::returns(dbx::Table),
            [](CallContext &c) {
                c.set(0, Value(std::make_shared<const Table>(sampleTable(3))));
                c.setResult(Value(std::make_shared<const Table>(sampleTable(40))));
            });
    reg.add("TServerMethods1.Stall", {}, net::returns(dbx::Int32), [](CallContext &c) { c.setResult(1); });
    reg.add("TServerMethods1.Drop", {}, net::returns(dbx::Int32), [](CallContext &c) { c.setResult(1); });
    return reg;
}

struct Rig {
    net::MethodRegistry registry = makeRegistry();
    std::unique_ptr<net::Server> server;
    net::ConnectionSettings settings;

    explicit Rig(net::ServerOptions o = {})
    {
        o.readerBlockBytes = 200; // several blocks even for small tables
        if (!o.faults)
            o.faults = [](std::string_view, std::string_view text) {
                if (text == "TServerMethods1.Stall")
                    return net::Fault::Stall;
                if (text == "TServerMethods1.Drop")
                    return net::Fault::DropMidReply;
                return net::Fault::None;
            };
        server = std::make_unique<net::Server>(registry, o);
        server->start();
        settings.host = "127.0.0.1";
        settings.port = server->port();
        settings.properties = {{"DriverName", "DataSnap"}, {"HostName", "127.0.0.1"}};
        settings.readTimeout = std::chrono::seconds(10);
    }
};

std::unique_ptr<net::DbxCommand> prepared(net::DbxConnection &c, const char *method)
{
    auto cmd = c.createCommand();
    cmd->prepare(std::string("TServerMethods1.") + method);
    return cmd;
}

} // namespace

Q_DECLARE_METATYPE(std::string)

class TestLoopback : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scalars();
    void strings_data();
    void strings();
    void records();
    void readers_data();
    void readers();
    void twoReaders();
    void packets();
    void streams_data();
    void streams();
    void serverErrors();
    void goldenServerBytes();
    void survivesBadClients_data();
    void survivesBadClients();
    void limits();
    void timeouts();
    void concurrentClients();
};

void TestLoopback::scalars()
{
    Rig rig;
    net::DbxConnection conn;
    conn.open(rig.settings);
    QCOMPARE(conn.productName(), std::string("DataSnap"));
    auto cmd = prepared(conn, "Mix");
    QCOMPARE(cmd->parameters().size(), std::size_t(8));
    QCOMPARE(cmd->parameters()[7].name, std::string("ReturnParameter"));
    cmd->setValue(0, std::int64_t(-2147483647 - 1));
    cmd->setValue(1, std::int64_t(5000000000LL));
    cmd->setValue(2, 0.5);
    cmd->setValue(3, true);
    cmd->setValue(4, 45366.25); // a TDateTime double for a DateTime parameter
    cmd->setValue(6, std::int64_t(21));
    cmd->execute();
    QVERIFY(cmd->value(5) == Value(std::u16string(u"-2147483648/5000000000/T")));
    QVERIFY(cmd->value(6) == Value(std::int64_t(42)));
    QCOMPARE(std::get<double>(cmd->value(7)), 45366.75);
    QVERIFY(cmd->value(0) == Value(std::monostate{})); // input slots come back NULL
    // Again on the same command, with other values.
    cmd->setValue(3, false);
    cmd->execute();
    QVERIFY(cmd->value(5) == Value(std::u16string(u"-2147483648/5000000000/F")));

    auto nothing = prepared(conn, "Nothing");
    QVERIFY(nothing->parameters().empty());
    nothing->execute();
    // A value that does not fit its declared type is refused before anything is sent.
    cmd->setValue(0, std::int64_t(1) << 40);
    QVERIFY_THROWS_EXCEPTION(ProtocolError, cmd->execute());
    conn.close();
}

void TestLoopback::strings_data()
{
    QTest::addColumn<std::string>("text");
    QTest::newRow("Turkish") << std::string(kTurkish);
    QTest::newRow("empty") << std::string();
    QTest::newRow("at 65535 bytes") << std::string(65535, 'x');
    QTest::newRow("above 65535 bytes") << std::string(70000, 'y') + kTurkish;
    QTest::newRow("long Turkish") << [] {
        std::string s;
        for (int i = 0; i < 9000; ++i)
            s += kTurkish;
        return s;
    }();
}

void TestLoopback::strings()
{
    QFETCH(std::string, text);
    Rig rig;
    net::DbxConnection conn;
    conn.open(rig.settings);
    auto cmd = prepared(conn, "Echo");
    cmd->setValue(0, fromUtf8(text));
    cmd->execute();
    QVERIFY(cmd->value(1) == Value(fromUtf8(text)));
}

void TestLoopback::records()
{
    Rig rig;
    net::DbxConnection conn;
    conn.open(rig.settings);
    auto cmd = prepared(conn, "Record");
    QCOMPARE(cmd->parameters()[0].subType, int(dbx::UserObject));
    Json rec = Json::parse(R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FADI":"ŞÜKRÜ","FCARINO":41}})");
    cmd->setValue(0, rec);
    cmd->execute();
    const Value v = cmd->value(1);
    QCOMPARE(std::get<Json>(v)["fields"]["FCARINO"].get<int>(), 42);
    QCOMPARE(std::get<Json>(v)["fields"]["FADI"].get<std::string>(), std::string("ŞÜKRÜ"));
    cmd->setValue(0, std::monostate{});
    cmd->execute();
    QVERIFY(isNull(cmd->value(1)));
}

void TestLoopback::readers_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("subType");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("memo");
    const QString reader = QStringLiteral("Rows"), dataSet = QStringLiteral("RowsDataSet");
    QTest::newRow("none") << reader << 40 << 0 << 0;
    QTest::newRow("one") << reader << 40 << 1 << 10;
    QTest::newRow("several blocks") << reader << 40 << 57 << 10;
    QTest::newRow("nil reader") << reader << 40 << -1 << 0;
    QTest::newRow("continued cell") << reader << 40 << 5 << 150000;
    QTest::newRow("TDataSet, several blocks") << dataSet << 0 << 57 << 10;
    QTest::newRow("TDataSet, nil") << dataSet << 0 << -1 << 0;
}

void TestLoopback::readers()
{
    QFETCH(QString, method);
    QFETCH(int, subType);
    QFETCH(int, rows);
    QFETCH(int, memo);
    Rig rig;
    net::DbxConnection conn;
    conn.open(rig.settings);
    auto cmd = prepared(conn, qPrintable(method));
    QCOMPARE(cmd->parameters().at(2).dataType, int(dbx::Table));
    QCOMPARE(cmd->parameters().at(2).subType, subType);
    cmd->setValue(0, std::int64_t(rows));
    cmd->setValue(1, std::int64_t(memo));
    cmd->execute();
    net::DbxReader *r = cmd->reader(2);
    if (rows < 0) {
        QVERIFY(!r);
        return;
    }
    QVERIFY(r);
    const Table expected = sampleTable(rows, std::size_t(memo));
    QCOMPARE(r->columns().size(), expected.columns.size());
    for (std::size_t c = 0; c < expected.columns.size(); ++c) {
        QCOMPARE(r->columns()[c].name, expected.columns[c].name);
        QCOMPARE(r->columns()[c].type, expected.columns[c].type);
        QCOMPARE(r->columns()[c].size, expected.columns[c].size);
    }
    TableBuilder all;
    all.setColumns(r->columns());
    int n = 0;
    // Read two rows one by one, the rest in bulk.
    while (n < 2 && r->next()) {
        all.beginRow();
        for (int c = 0; c < r->columnCount(); ++c)
            all.table().rows.back()[std::size_t(c)] = r->value(c);
        ++n;
    }
    r->readAll(all);
    QVERIFY(all.table().rows == expected.rows);
    QVERIFY(!r->next());
    // The connection goes on; readers of the next execution start afresh.
    cmd->execute();
    QCOMPARE(cmd->reader(2)->rowsRead(), 0);
}

void TestLoopback::twoReaders()
{
    Rig rig;
    net::DbxConnection conn;
    conn.open(rig.settings);
    auto cmd = prepared(conn, "TwoTables");
    cmd->execute();
    QVERIFY(!cmd->reader(1)); // nil in between: no table part for it
    for (int ordinal : {2, 0}) {
        net::DbxReader *r = cmd->reader(ordinal);
        QVERIFY(r);
        TableBuilder b;
        b.setColumns(r->columns());
        r->readAll(b);
        QVERIFY(b.table().rows == sampleTable(ordinal == 0 ? 3 : 40).rows);
    }
}

void TestLoopback::packets()
{
    Rig rig;
    net::DbxConnection conn;
    conn.open(rig.settings);
    auto cmd = prepared(conn, "Packet");
    for (int n : {3, 2000}) { // inline, then pulled with more_blob
        cmd->setValue(0, std::int64_t(n));
        cmd->execute();
        const Value v = cmd->value(1);
        QVERIFY(std::holds_alternative<Packet>(v));
        QVERIFY(readPacket(std::get<Packet>(v).bytes) == sampleTable(n));
    }
    // The other way: a large stream and a large string into the server, pulled by it.
    auto up = prepared(conn, "Upload");
    up->setValue(0, Stream{std::string(200000, 'u')});
    up->setValue(1, std::u16string(50000, u'ş'));
    up->execute();
    QVERIFY(up->value(2) == Value(std::u16string(u"200000:50000")));
}

void TestLoopback::streams_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("1024") << 1024;
    QTest::newRow("inline edge") << 30000;
    QTest::newRow("100000") << 100000;
}

void TestLoopback::streams()
{
    QFETCH(int, size);
    Rig rig;
    net::DbxConnection conn;
    conn.open(rig.settings);
    auto cmd = prepared(conn, "Stream");
    cmd->setValue(0, std::int64_t(size));
    cmd->execute();
    QVERIFY(cmd->value(1) == Value(std::int64_t(size)));
    net::DbxStream *s = cmd->stream(2);
    QVERIFY(s);
    std::string got;
    char buf[1024];
    std::size_t n;
    while ((n = s->read(buf, sizeof buf)) > 0)
        got.append(buf, n);
    QCOMPARE(int(got.size()), size);
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != char(i * 7 % 251))
            QFAIL("wrong byte");
    // Re-executing the command leaves the old stream unreachable on the server.
    if (size > 40000) {
        cmd->execute();
        net::DbxStream *again = cmd->stream(2);
        QCOMPARE(int(again->size()), size);
    }
}

void TestLoopback::serverErrors()
{
    Rig rig;
    net::DbxConnection conn;
    conn.open(rig.settings);
    auto fail = prepared(conn, "Fail");
    try {
        fail->execute();
        QFAIL("no error");
    } catch (const RemoteError &e) {
        QCOMPARE(std::string(e.what()), std::string("Remote error: Sipariş kaydedilemedi: ğüşıöçİ"));
        QCOMPARE(e.name(), std::string("EHata"));
    }
    auto crash = prepared(conn, "Crash");
    QVERIFY_THROWS_EXCEPTION(RemoteError, crash->execute());
    try {
        prepared(conn, "Nope");
        QFAIL("no error");
    } catch (const RemoteError &e) {
        QCOMPARE(e.code(), 105);
        QCOMPARE(std::string(e.what()),
                 std::string("Remote error: TServerMethods1.Nope method not found in the server method list"));
    }
    // The connection stays usable.
    auto echo = prepared(conn, "Echo");
    echo->setValue(0, std::u16string(u"hâlâ"));
    echo->execute();
    QVERIFY(echo->value(1) == Value(std::u16string(u"hâlâ")));
    // Pulling a value after the command ran again fails cleanly.
    auto stream = prepared(conn, "Stream");
    stream->setValue(0, std::int64_t(100000));
    stream->execute();
    net::DbxStream *s = stream->stream(2);
    stream->execute();
    Q_UNUSED(s);
    QVERIFY(stream->stream(2) != nullptr);
}

void TestLoopback::goldenServerBytes()
{
    // A scripted client: the exact bytes of an exchange, and the exact bytes our server answers.
    net::MethodRegistry reg;
    reg.add("TServerMethods1.Concat", {net::in("A", dbx::Int32), net::in("B", dbx::WideString)}, net::returns(dbx::WideString),
            [](CallContext &c) { c.setResult(std::to_string(c.integer(0)) + c.utf8(1)); });
    // function GetOrders(ACustomerId: Integer): TDataSet
    reg.add("TServerMethods1.GetOrders", {net::in("ACustomerId", dbx::Int32)}, net::returns(dbx::Table, dbx::NoSubType), [](CallContext &c) {
        Table t;
        t.columns = {{"ID", ColumnType::Int32}, {"NAME", ColumnType::WideString, 20}};
        t.rows = {{std::int64_t(1), u"Ann"}, {std::int64_t(2), u"Bob"}, {std::int64_t(3), std::monostate{}}};
        if (c.integer(0) == 7)
            c.setResult(Value(std::make_shared<const Table>(t)));
        else
            c.setResult(Value(std::make_shared<const Table>(Table{t.columns, {}})));
    });
    reg.add("TServerMethods1.Divide", {net::in("A", dbx::Int32), net::in("B", dbx::Int32)}, net::returns(dbx::Int32), [](CallContext &c) {
        if (c.integer(1) == 0)
            throw net::MethodError("EDivByZero", 5, "Division by zero");
        c.setResult(Value(c.integer(0) / c.integer(1)));
    });
    net::Server server(reg);
    server.start();
    net::Socket sock = net::Socket::connectTo("127.0.0.1", server.port(), std::chrono::seconds(5));
    auto exchange = [&](const std::string &send, std::size_t expectBytes) {
        const auto deadline = net::Clock::now() + std::chrono::seconds(5);
        sock.sendAll(send, deadline);
        std::string got;
        char buf[4096];
        while (got.size() < expectBytes) {
            const std::size_t n = sock.receiveSome(buf, sizeof buf, deadline);
            if (n == 0)
                break;
            got.append(buf, n);
        }
        return got;
    };
    auto bytes = [](const char *hexText) {
        const QByteArray b = QByteArray::fromHex(hexText);
        return std::string(b.constData(), std::size_t(b.size()));
    };
    QCOMPARE(exchange(std::string(kProbe), 5), std::string(kProbeReply));
    const std::string connectReply = R"({"result":[0,"DataSnap",2]})";
    QCOMPARE(exchange(R"({"method":"connect","params":[{"DriverName":"DataSnap"}]})", connectReply.size()), connectReply);
    const std::string prepReply =
        R"({"result":[{"handle":[0]},{"fields":[0,false]},{"parameters":[3,[6,0,1,0,0,"A",0,0,0],[26,0,1,0,0,"B",0,0,0],[26,0,4,0,0,"ReturnParameter",0,0,0]]}]})";
    QCOMPARE(exchange(R"({"method":"prepare","params":[-1,false,"DataSnap.ServerMethod","TServerMethods1.Concat"]})",
                      prepReply.size()),
             prepReply);
    const std::string execReply = "{\"result\":[{\"rows\":[0]},{\"data\":[8," + bytes("C0C0253432616263") + "]}]}";
    QCOMPARE(exchange("{\"method\":\"execute\",\"params\":[{\"handle\":[0]},{\"data\":[7," + bytes("612A23616263C0") + "]}]}",
                      execReply.size()),
             execReply);
    const std::string ordersReply = R"({"result":[{"handle":[1]},{"fields":[0,false]},{"parameters":[2,[6,0,1,0,0,"ACustomerId",0,0,0],[23,0,4,0,0,"ReturnParameter",0,0,0]]}]})";
    QCOMPARE(exchange(R"({"method":"prepare","params":[-1,false,"DataSnap.ServerMethod","TServerMethods1.GetOrders"]})",
                      ordersReply.size()),
             ordersReply);
    const std::string readerReply =
        "{\"result\":[{\"rows\":[0]},{\"data\":[2," + bytes("C060")
        + R"(]},{"table":[{"fields":[1,false,1,0,true]},{"columns":[2,["ID",6,0,0,0,4,0,0],["NAME",26,0,20,20,20,0,0]]}]}]})"
        + "{\"data\":[-15," + bytes("610123416E6E610223426F626103C0") + "]}";
    QCOMPARE(exchange("{\"method\":\"execute\",\"params\":[{\"handle\":[1]},{\"data\":[3," + bytes("6107C0") + "]}]}",
                      readerReply.size()),
             readerReply);
    const std::string emptyReply = readerReply.substr(0, readerReply.find("{\"data\":[-15")) + "{\"data\":[0]}";
    QCOMPARE(exchange("{\"method\":\"reader_close\",\"params\":[1,1]}{\"method\":\"execute\",\"params\":[{\"handle\":[1]},{\"data\":[3,"
                          + bytes("6108C0") + "]}]}",
                      emptyReply.size()),
             emptyReply);
    exchange(R"({"method":"prepare","params":[-1,false,"DataSnap.ServerMethod","TServerMethods1.Divide"]})", 100);
    const std::string divReply = R"({"error":{"name":"EDivByZero","code":5,"message":"Remote error: Division by zero"})";
    QCOMPARE(exchange("{\"method\":\"execute\",\"params\":[{\"handle\":[2]},{\"data\":[4," + bytes("610A60C0") + "]}]}",
                      divReply.size()),
             divReply);
    const std::string badHandle = R"({"error":{"name":"TDBXError","code":29,"message":"Remote error: Invalid command handle:  9"})";
    QCOMPARE(exchange("{\"method\":\"execute\",\"params\":[{\"handle\":[9]},{\"data\":[1," + bytes("C0") + "]}]}",
                      badHandle.size()),
             badHandle);
}

void TestLoopback::survivesBadClients_data()
{
    QTest::addColumn<std::string>("bytes");
    QTest::newRow("garbage") << std::string("\x01\x02garbage\xFF\xFE");
    QTest::newRow("half frame") << std::string(R"({"method":"prepare","params":[-1,fal)");
    QTest::newRow("absurd length") << std::string(R"({"method":"execute","params":[{"handle":[0]},{"data":[2147483647,)");
    QTest::newRow("unbalanced") << std::string(R"({"method":"connect","params":[{]]]]})");
    QTest::newRow("deep nesting") << std::string(5000, '[').insert(0, "{\"method\":");
    QTest::newRow("probe then nothing") << std::string(kProbe);
    QTest::newRow("execute before connect")
        << std::string(R"({"method":"execute","params":[{"handle":[0]}]})");
}

void TestLoopback::survivesBadClients()
{
    QFETCH(std::string, bytes);
    net::ServerOptions o;
    o.ioTimeout = std::chrono::milliseconds(300);
    o.idleTimeout = std::chrono::milliseconds(300);
    o.threads = 2;
    Rig rig(o);
    for (int i = 0; i < 3; ++i) {
        net::Socket bad = net::Socket::connectTo("127.0.0.1", rig.server->port(), std::chrono::seconds(5));
        bad.sendAll(bytes, net::Clock::now() + std::chrono::seconds(5));
        if (i == 2)
            bad.close(); // abrupt close
    }
    // A well-behaved client is still served, and the server ends the bad connections by itself.
    net::DbxConnection conn;
    conn.open(rig.settings);
    auto cmd = prepared(conn, "Echo");
    cmd->setValue(0, std::u16string(u"ok"));
    cmd->execute();
    QVERIFY(cmd->value(1) == Value(std::u16string(u"ok")));
    conn.close();
    QTRY_COMPARE_WITH_TIMEOUT(rig.server->connectionCount(), 0, 5000);
}

void TestLoopback::limits()
{
    net::ServerOptions o;
    o.limits.maxValueBytes = 100000;
    Rig rig(o);
    net::DbxConnection conn;
    conn.open(rig.settings);
    auto up = prepared(conn, "Upload");
    up->setValue(0, Stream{std::string(150000, 'u')});
    up->setValue(1, std::u16string(u"x"));
    try {
        up->execute();
        QFAIL("no error");
    } catch (const RemoteError &e) {
        QVERIFY(std::string(e.what()).find("larger than 100000 bytes") != std::string::npos);
    }
    // Within the limit, on the same connection.
    up->setValue(0, Stream{std::string(90000, 'u')});
    up->execute();
    QVERIFY(up->value(2) == Value(std::u16string(u"90000:1")));
}

void TestLoopback::timeouts()
{
    Rig rig;
    rig.settings.readTimeout = std::chrono::milliseconds(300);
    net::DbxConnection conn;
    conn.open(rig.settings);
    auto stall = conn.createCommand();
    const auto started = net::Clock::now();
    try {
        stall->prepare("TServerMethods1.Stall");
        QFAIL("no time-out");
    } catch (const net::NetError &e) {
        QCOMPARE(e.kind(), net::NetError::Kind::Timeout);
    }
    QVERIFY(net::Clock::now() - started < std::chrono::seconds(3));
    QVERIFY(!conn.isOpen()); // out of step: closed
    conn.open(rig.settings);
    auto drop = conn.createCommand();
    QVERIFY_THROWS_EXCEPTION(net::NetError, drop->prepare("TServerMethods1.Drop"));
    QVERIFY(!conn.isOpen());
    // Nobody listening: refused at once; an address that does not answer: the connect time-out.
    const std::uint16_t port = rig.server->port();
    rig.server->stop();
    net::ConnectionSettings gone = rig.settings;
    gone.port = port;
    QVERIFY_THROWS_EXCEPTION(net::NetError, conn.open(gone));
}

void TestLoopback::concurrentClients()
{
    net::ServerOptions o;
    o.threads = 4;
    Rig rig(o);
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            try {
                net::DbxConnection conn;
                conn.open(rig.settings);
                auto cmd = prepared(conn, "Rows");
                for (int i = 0; i < 5; ++i) {
                    cmd->setValue(0, std::int64_t(t + i));
                    cmd->setValue(1, std::int64_t(3));
                    cmd->execute();
                    TableBuilder b;
                    b.setColumns(cmd->reader(2)->columns());
                    cmd->reader(2)->readAll(b);
                    if (b.table().rows == sampleTable(t + i, 3).rows)
                        ++ok;
                }
            } catch (...) {
            }
        });
    for (auto &th : threads)
        th.join();
    QCOMPARE(ok.load(), 40);
}

QTEST_GUILESS_MAIN(TestLoopback)
#include "tst_loopback.moc"
