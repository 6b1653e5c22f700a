/*
 * Checks the message layer in both directions: each request and reply appears as a message value
 * and as its exact bytes, encode must produce the bytes, and parsing must give back the value.
 * wire() writes raw bytes as hex in angle brackets inside otherwise literal frame text. frames()
 * runs a FrameReader, fed whole or in pieces, and collects Frame events until it needs more input;
 * one() requires exactly one frame. Further tests cover reader replies decoded into tables,
 * marshalled objects inside rows, split input, the probe exchange, tolerance of unknown or short
 * parts, and rejection of malformed streams and messages.
 */
#include "platform/datasnap/dbxtypes.h"
#include "platform/datasnap/error.h"
#include "platform/datasnap/json.h"
#include "platform/datasnap/messages.h"
#include "platform/datasnap/readercodec.h"
#include "platform/datasnap/row.h"

#include <QtTest>

using namespace dsnap;

// Lets std::string serve as a QTest data column type.
Q_DECLARE_METATYPE(std::string)

namespace {

// "text<61 2A>more" -> bytes: hex inside angle brackets, everything else literal.
std::string wire(const std::string &s)
{
    // Example: "a<01 02>b" gives four bytes: 'a', 0x01, 0x02, 'b'. Spaces inside the brackets are
    // removed before hex decoding.
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '<') {
            out.push_back(s[i]);
            continue;
        }
        // The hex run ends at the next '>'; setting i to e makes the loop continue just past it.
        const std::size_t e = s.find('>', i);
        const QByteArray b = QByteArray::fromHex(QByteArray::fromStdString(s.substr(i + 1, e - i - 1)).replace(' ', ""));
        out.append(b.constData(), std::size_t(b.size()));
        i = e;
    }
    return out;
}

std::string fromHex(const char *h)
{
    // Spaces and newlines are removed, so long hex constants can be split across lines.
    const QByteArray b = QByteArray::fromHex(QByteArray(h).replace(' ', "").replace('\n', ""));
    return std::string(b.constData(), std::size_t(b.size()));
}

// step = npos feeds the whole input at once; any other step feeds pieces of that size and drains
// every event after each piece. Events other than Frame, such as Probe, are skipped.
std::vector<Frame> frames(const std::string &bytes, FrameReader::Role role = FrameReader::Role::Raw,
                          std::size_t step = std::string::npos)
{
    FrameReader r(role);
    std::vector<Frame> out;
    for (std::size_t i = 0; i < bytes.size(); i += step) {
        r.feed(bytes.substr(i, step));
        Frame f;
        FrameReader::Event e;
        while ((e = r.next(f)) != FrameReader::Event::NeedMore)
            if (e == FrameReader::Event::Frame)
                out.push_back(f);
        // After a single npos feed everything has been read; adding npos to i must not happen.
        if (step == std::string::npos)
            break;
    }
    return out;
}

Frame one(const std::string &bytes)
{
    const auto f = frames(bytes);
    // Zero or several frames is a ProtocolError that reports the count, so each data row must hold
    // exactly one message.
    if (f.size() != 1)
        throw ProtocolError("expected one frame, got " + std::to_string(f.size()));
    return f[0];
}

// Builds a parameter descriptor from the numbers as the prepare replies list them, so the expected
// value matches field by field.
ParamDesc param(std::int32_t type, std::int32_t sub, std::int32_t dir, const char *name)
{
    ParamDesc p;
    p.dataType = type;
    p.subType = sub;
    p.direction = dir;
    p.name = name;
    return p;
}

// The customer object of the format notes, 263 bytes.
const char *kCustomerJson =
    R"({"type":"CustomerTypes.TCustomer","id":1,"fields":{"FId":7,"FName":"Ann","FBalance":12.5,"FActive":true,)"
    R"("FTags":["vip","eu"],"FOrders":[{"type":"CustomerTypes.TOrder","id":2,"fields":{"FNo":1,"FOwner":)"
    R"({"type":"CustomerTypes.TCustomer","ref":1}}}],"FParent":null}})";

const char *kJose =
    R"({"type":"CustomerTypes.TCustomer","id":1,"fields":{"FId":7,"FName":"Jos\u00E9","FBalance":0,"FActive":false,"FTags":[],"FOrders":[],"FParent":null}})";

} // namespace

class TestMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requests_data();
    void requests();
    void replies_data();
    void replies();
    void exactFrames();
    void readerReply();
    void objectValues();
    void segmentation_data();
    void segmentation();
    void probe();
    void tolerance();
    void malformedStream_data();
    void malformedStream();
    void malformedMessages_data();
    void malformedMessages();
};

void TestMessages::requests_data()
{
    QTest::addColumn<std::string>("bytes");
    // index picks the matching case in requestFor.
    QTest::addColumn<int>("index"); // which message below

    QTest::newRow("connect") << wire(R"({"method":"connect","params":[{"DriverUnit":"Data.DbxDatasnap","HostName":"srv01","Port":"9090","CommunicationProtocol":"tcp/ip","DatasnapContext":"datasnap/","Filters":"{}","DriverName":"DataSnap","DSAuthenticationUser":"alice","DSAuthenticationPassword":"secret"}]})") << 0;
    QTest::newRow("prepare") << wire(R"({"method":"prepare","params":[-1,false,"DataSnap.ServerMethod","TServerMethods1.Concat"]})") << 1;
    QTest::newRow("execute concat") << wire(R"({"method":"execute","params":[{"handle":[0]},{"data":[7,<61 2A 23 61 62 63 C0>]}]})") << 2;
    QTest::newRow("command_close") << wire(R"({"method":"command_close","params":[0]})") << 3;
    QTest::newRow("next") << wire(R"({"method":"next","params":[1,812,3]})") << 4;
    QTest::newRow("reader_close") << wire(R"({"method":"reader_close","params":[1,3]})") << 5;
    QTest::newRow("more_blob") << wire(R"({"method":"more_blob","params":[4,1,0,2,true,0]})") << 6;
    QTest::newRow("disconnect") << wire(R"({"method":"disconnect","params":[0]})") << 7;
    QTest::newRow("execute IsAlive") << wire(R"({"method":"execute","params":[{"handle":[5]},{"data":[1,<C0>]}]})") << 8;
    // A chunk writes its byte count padded with spaces to nine characters; the minus sign goes
    // with chunk(..., false) in requestFor.
    QTest::newRow("chunk to a pull") << wire("{\"data\":[-5557    ,") + std::string(5557, 'z') + "]}" << 9;
    QTest::newRow("execute unprepared") << wire(R"({"method":"execute","params":[{"fields":[-1,false,"DataSnap.ServerMethod","DSAdmin.GetServerMethods"]}]})") << 10;
    QTest::newRow("txend") << wire(R"({"method":"txend","params":[true,3]})") << 11;
    // 269 = 5 prefix bytes + 263 JSON bytes + 1 final byte, the same row that objectValues builds
    // with RowWriter.
    QTest::newRow("execute SaveCustomer") << wire(std::string(R"({"method":"execute","params":[{"handle":[1]},{"data":[269,<40 00 00 01 07>)") + kCustomerJson + "<C0>]}]}") << 12;
}

// Returns the message value for each data row; an index with no case gives UnknownRequest.
static ClientMessage requestFor(int index)
{
    switch (index) {
    case 0:
        return ConnectRequest{{{"DriverUnit", "Data.DbxDatasnap"}, {"HostName", "srv01"}, {"Port", "9090"},
                               {"CommunicationProtocol", "tcp/ip"}, {"DatasnapContext", "datasnap/"}, {"Filters", "{}"},
                               {"DriverName", "DataSnap"}, {"DSAuthenticationUser", "alice"},
                               {"DSAuthenticationPassword", "secret"}}};
    case 1: {
        PrepareRequest p;
        p.text = "TServerMethods1.Concat";
        return p;
    }
    case 2: {
        ExecuteRequest e;
        e.commandHandle = 0;
        e.row = fromHex("612A23616263C0");
        return e;
    }
    case 3: return CommandCloseRequest{0};
    case 4: return NextRequest{1, 812, 3};
    case 5: return ReaderCloseRequest{1, 3};
    case 6: return MoreBlobRequest{4, 1, 0, 2, true, 0};
    case 7: return DisconnectRequest{0};
    case 8: {
        ExecuteRequest e;
        e.commandHandle = 5;
        e.row = fromHex("C0");
        return e;
    }
    case 9: return DataBlock::chunk(std::string(5557, 'z'), false);
    case 10: {
        ExecuteRequest e;
        e.commandHandle = -1;
        // Handle -1 with Unprepared sends the method text inline, which is written as a "fields"
        // part instead of "handle".
        e.unprepared = ExecuteRequest::Unprepared{false, kServerMethodType, "DSAdmin.GetServerMethods"};
        return e;
    }
    case 11: return TxEndRequest{true, 3};
    case 12: {
        ExecuteRequest e;
        e.commandHandle = 1;
        e.row = fromHex("4000000107") + kCustomerJson + fromHex("C0");
        return e;
    }
    }
    return UnknownRequest{};
}

void TestMessages::requests()
{
    QFETCH(std::string, bytes);
    QFETCH(int, index);
    const ClientMessage expected = requestFor(index);
    // encode is called only where an overload exists for that message kind; any other kind gives
    // an empty string, which fails the comparison.
    const std::string written = std::visit(
        [](const auto &m) -> std::string {
            if constexpr (requires { encode(m); })
                return encode(m);
            else
                return {};
        },
        expected);
    QCOMPARE(written, bytes);
    // The other direction: parsing the single frame must give a value equal to the expected
    // message.
    QVERIFY(parseClientMessage(one(bytes)) == expected);
}

void TestMessages::replies_data()
{
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<int>("expect");
    QTest::addColumn<int>("index");
    // Replies are parsed against what the client is waiting for; the expect column carries it,
    // because a bare "result" frame means different things for different requests.
    const int prepare = int(Expect::Prepare), execute = int(Expect::Execute);
    QTest::newRow("probe connect") << wire(R"({"result":[0,"DataSnap",2]})") << int(Expect::Connect) << 0;
    QTest::newRow("prepare Concat") << wire(R"({"result":[{"handle":[0]},{"fields":[0,false]},{"parameters":[3,[6,0,1,0,0,"A",0,0,0],[26,0,1,0,0,"B",0,0,0],[26,0,4,0,0,"ReturnParameter",0,0,0]]}]})") << prepare << 1;
    QTest::newRow("execute Concat") << wire(R"({"result":[{"rows":[0]},{"data":[8,<C0 C0 25 34 32 61 62 63>]}]})") << execute << 2;
    QTest::newRow("prepare SaveCustomer") << wire(R"({"result":[{"handle":[1]},{"fields":[0,false]},{"parameters":[2,[37,40,1,0,0,"ACustomer",0,0,0],[4,0,4,0,0,"ReturnParameter",0,0,0]]}]})") << prepare << 3;
    QTest::newRow("execute SaveCustomer") << wire(R"({"result":[{"rows":[0]},{"data":[2,<C0 60>]}]})") << execute << 4;
    QTest::newRow("prepare DownloadFile") << wire(R"({"result":[{"handle":[4]},{"fields":[0,false]},{"parameters":[3,[26,0,1,0,0,"AName",0,0,0],[18,0,2,0,0,"ASize",0,0,0],[33,40,4,0,0,"ReturnParameter",0,0,0]]}]})") << prepare << 5;
    QTest::newRow("execute DownloadFile") << wire(R"({"result":[{"rows":[0]},{"data":[17,<C0 61 0B 10 00 0B 68 65 6C 6C 6F 20 77 6F 72 6C 64>]}]})") << execute << 6;
    // A chunk with more to follow has a positive count; the last one (next row) is negative,
    // matching the true/false flag in replyFor.
    QTest::newRow("more_blob chunk") << wire("{\"result\":[{\"data\":[32736    ,") + std::string(32736, 'm') + "]}]}" << int(Expect::MoreBlob) << 7;
    QTest::newRow("last chunk") << wire("{\"result\":[{\"data\":[-3816    ,") + std::string(3816, 'm') + "]}]}" << int(Expect::MoreBlob) << 8;
    QTest::newRow("prepare IsAlive") << wire(R"({"result":[{"handle":[5]},{"fields":[0,false]},{"parameters":[1,[4,0,4,0,0,"ReturnParameter",0,0,0]]}]})") << prepare << 9;
    QTest::newRow("execute IsAlive") << wire(R"({"result":[{"rows":[0]},{"data":[1,<60>]}]})") << execute << 10;
    // Error frames parse as ErrorReply whether the client expects Execute or Prepare.
    QTest::newRow("divide by zero") << wire(R"({"error":{"name":"EDivByZero","code":5,"message":"Remote error: Division by zero"})") << execute << 11;
    QTest::newRow("method not found") << wire(R"({"error":{"name":"TDBXError","code":105,"message":"Remote error: TServerMethods1.Nope method not found in the server method list"})") << prepare << 12;
    // A more_blob pull from the server can arrive while the client waits for an execute reply.
    QTest::newRow("pull") << wire(R"({"more_blob":[-1,1,0,0,0]})") << execute << 13;
    QTest::newRow("procedure result") << wire(R"({"result":[{"rows":[0]}]})") << execute << 14;
    // Unlike chunks, a block writes its negative count with no padding.
    QTest::newRow("next block") << wire("{\"data\":[-9000,") + std::string(9000, 'r') + "]}" << int(Expect::Next) << 15;
    QTest::newRow("prepare without params") << wire(R"({"result":[{"handle":[2]},{"fields":[0,false]}]})") << prepare << 16;
    QTest::newRow("next_result") << wire(R"({"result":[false,0,false,-1]})") << int(Expect::NextResult) << 17;
    QTest::newRow("execute GetCustomer") << wire(std::string(R"({"result":[{"rows":[0]},{"data":[154,<C0 40 00 00 00 94>)") + kJose + "]}]}") << execute << 18;
}

// Expected reply value for each replies_data row; an unknown index gives OtherFrame.
static ServerMessage replyFor(int index)
{
    switch (index) {
    case 0: return ConnectReply{};
    case 1: return PrepareReply{0, {param(6, 0, 1, "A"), param(26, 0, 1, "B"), param(26, 0, 4, "ReturnParameter")}};
    case 2: {
        ExecuteReply r;
        r.row = DataBlock::row(fromHex("C0C0253432616263"));
        return r;
    }
    case 3: return PrepareReply{1, {param(37, 40, 1, "ACustomer"), param(4, 0, 4, "ReturnParameter")}};
    case 4: {
        ExecuteReply r;
        r.row = DataBlock::row(fromHex("C060"));
        return r;
    }
    case 5:
        return PrepareReply{4, {param(26, 0, 1, "AName"), param(18, 0, 2, "ASize"), param(33, 40, 4, "ReturnParameter")}};
    case 6: {
        ExecuteReply r;
        r.row = DataBlock::row(fromHex("C0610B10000B") + "hello world");
        return r;
    }
    case 7: return MoreBlobReply{DataBlock::chunk(std::string(32736, 'm'), true)};
    case 8: return MoreBlobReply{DataBlock::chunk(std::string(3816, 'm'), false)};
    case 9: return PrepareReply{5, {param(4, 0, 4, "ReturnParameter")}};
    case 10: {
        ExecuteReply r;
        r.row = DataBlock::row(fromHex("60"));
        return r;
    }
    case 11: return ErrorReply{"EDivByZero", 5, "Remote error: Division by zero"};
    case 12:
        return ErrorReply{"TDBXError", 105, "Remote error: TServerMethods1.Nope method not found in the server method list"};
    case 13: return MoreBlobPull{-1, 1, 0, 0, 0};
    // A reply holding only the rows part equals a default ExecuteReply.
    case 14: return ExecuteReply{};
    case 15: return DataBlock::block(std::string(9000, 'r'), false);
    case 16: return PrepareReply{2, {}};
    case 17: return NextResultReply{};
    case 18: {
        ExecuteReply r;
        r.row = DataBlock::row(fromHex("C04000000094") + kJose);
        return r;
    }
    }
    return OtherFrame{};
}

void TestMessages::replies()
{
    QFETCH(std::string, bytes);
    QFETCH(int, expect);
    QFETCH(int, index);
    const ServerMessage expected = replyFor(index);
    const std::string written = std::visit(
        [](const auto &m) -> std::string {
            if constexpr (requires { encode(m); })
                return encode(m);
            else
                return {};
        },
        expected);
    QCOMPARE(written, bytes);
    QVERIFY(parseServerMessage(one(bytes), Expect(expect)) == expected);
}

void TestMessages::exactFrames()
{
    // The two frames given byte by byte.
    ExecuteRequest e;
    // With the default commandHandle, this is the same frame as the "execute concat" request row.
    e.row = fromHex("612A23616263C0");
    QCOMPARE(encode(e), fromHex("7B 22 6D 65 74 68 6F 64 22 3A 22 65 78 65 63 75 74 65 22 2C 22 70 61 72 61 6D 73 22 3A 5B"
                                "7B 22 68 61 6E 64 6C 65 22 3A 5B 30 5D 7D 2C 7B 22 64 61 74 61 22 3A 5B 37 2C 61 2A 23 61"
                                "62 63 C0 5D 7D 5D 7D"));
    ExecuteReply r;
    r.row = DataBlock::row(fromHex("C0C0253432616263"));
    QCOMPARE(encode(r), fromHex("7B 22 72 65 73 75 6C 74 22 3A 5B 7B 22 72 6F 77 73 22 3A 5B 30 5D 7D 2C 7B 22 64 61 74 61"
                                "22 3A 5B 38 2C C0 C0 25 34 32 61 62 63 5D 7D 5D 7D"));
    // Reply 47 bytes, request 67: the byte lists above, counted in full.
    QCOMPARE(encode(r).size(), std::size_t(47));
    QCOMPARE(encode(e).size(), std::size_t(67));
    // The unbalanced error frame is complete after its inner object.
    const std::string err = encode(ErrorReply{"EDivByZero", 5, "Remote error: Division by zero"});
    QCOMPARE(err.back(), '}');
    QCOMPARE(std::count(err.begin(), err.end(), '{'), 2);
    QCOMPARE(std::count(err.begin(), err.end(), '}'), 1);
}

void TestMessages::readerReply()
{
    // One execute reply carrying a table descriptor, followed by a separate data frame of 15 bytes
    // whose negative count marks it as the last block.
    const std::string bytes = wire(
        R"({"result":[{"rows":[0]},{"data":[2,<C0 60>]},{"table":[{"fields":[3,false,1,0,true]},{"columns":[2,["ID",6,0,0,0,4,0,0],["NAME",26,0,20,20,20,0,0]]}]}]}{"data":[-15,<61 01 23 41 6E 6E 61 02 23 42 6F 62 61 03 C0>]})");
    const auto fs = frames(bytes);
    QCOMPARE(fs.size(), std::size_t(2));
    const auto reply = std::get<ExecuteReply>(parseServerMessage(fs[0], Expect::Execute));
    QCOMPARE(reply.tables.size(), std::size_t(1));
    const TablePart &t = reply.tables[0];
    QCOMPARE(t.fields, (TableFields{3, false, 1, 0, true}));
    QCOMPARE(t.columns[1].name, std::string("NAME"));
    // The second frame parses as a Next block, and its negative count makes more() false.
    const DataBlock block = std::get<DataBlock>(parseServerMessage(fs[1], Expect::Next));
    QVERIFY(!block.more());
    TableBuilder b;
    // The decoder is built from the column descriptors of the reply, and the builder takes its
    // columns from the decoder before decode fills in rows.
    RowDecoder dec(t.columns);
    b.setColumns(dec.columns());
    QCOMPARE(dec.decode(block.bytes, b), std::size_t(3));
    const Table rows = b.take();
    // Row 0 holds an int64 and a UTF-16 string; in row 2 the second cell is std::monostate, a
    // null.
    QVERIFY(rows.rows[0] == (std::vector<Cell>{std::int64_t(1), u"Ann"}));
    QVERIFY(rows.rows[2] == (std::vector<Cell>{std::int64_t(3), std::monostate{}}));

    // Our server writes the same bytes for the same reply.
    ExecuteReply ours;
    ours.row = DataBlock::row(fromHex("C060"));
    TablePart part;
    part.fields = {3, false, 1, 0, true};
    part.columns = t.columns;
    ours.tables.push_back(part);
    // Encoding the reply with its blocks must give back the received bytes exactly, frame
    // separator included.
    QCOMPARE(encode(ours, {block}), bytes);

    // An empty result set, and two readers separated by a comma.
    const auto empty = frames(encode(ours, {DataBlock::emptyReader()}));
    QCOMPARE(empty.size(), std::size_t(2));
    QCOMPARE(std::get<DataBlock>(parseServerMessage(empty[1], Expect::Next)).count, 0);
    // Two blocks give three frames: the reply plus one data frame per block.
    QCOMPARE(frames(encode(ours, {block, DataBlock::block({}, false)})).size(), std::size_t(3));
}

void TestMessages::objectValues()
{
    // A marshalled object in a parameter row: 40 + 4-byte length + the JSON text.
    const Json customer = parseJson(kCustomerJson);
    // Parse then write reproduces the text exactly, including key order and number forms.
    QCOMPARE(writeJson(customer), std::string(kCustomerJson));
    QCOMPARE(writeJson(customer).size(), std::size_t(263));
    std::string row;
    RowWriter w(row);
    // RowWriter appends to row: the JSON value, then a null, giving the same 269-byte row as the
    // SaveCustomer request.
    w.json(writeJson(customer));
    w.null();
    QCOMPARE(row.size(), std::size_t(269));
    QCOMPARE(row.substr(0, 5), fromHex("4000000107"));

    const std::string jose = kJose;
    QCOMPARE(jose.size(), std::size_t(148));
    QCOMPARE(writeJson(parseJson(jose)), jose);
    QCOMPARE(parseJson(jose)["fields"]["FName"].get<std::string>(), std::string("Jos\xC3\xA9"));
}

void TestMessages::segmentation_data()
{
    QTest::addColumn<std::size_t>("step");
    QTest::newRow("one segment") << std::string::npos;
    QTest::newRow("byte by byte") << std::size_t(1);
    QTest::newRow("odd pieces") << std::size_t(7);
}

void TestMessages::segmentation()
{
    QFETCH(std::size_t, step);
    // Six frames: a reply with a table; a 3-byte data frame whose bytes look like closing brackets
    // but are counted, not parsed; a zero-count frame after a comma; an error with an escaped
    // quote and brace in its message; a spaced-out chunk after whitespace and CRLF; and a metadata
    // frame.
    const std::string stream = wire(
        "{\"result\":[{\"rows\":[0]},{\"data\":[2,<C0 60>]},{\"table\":[{\"fields\":[3,false,1,0,true]},{\"columns\":[1,[\"S\",26,0,0,0,0,0,0]]}]}]}"
        "{\"data\":[3,<22 7D 5D>]},{\"data\":[0]}"
        "{\"error\":{\"name\":\"E\",\"code\":5,\"message\":\"a \\\"}\\\" b\"}}"
        " \r\n{ \"result\" : [ { \"data\" : [ -3    ,<7B 5B 22> ] } ] }"
        "{\"metadata\":[2,<7B 7D>]}");
    // Whatever the step, even one byte at a time, the same six frames must come out.
    const auto fs = frames(stream, FrameReader::Role::Raw, step);
    QCOMPARE(fs.size(), std::size_t(6));
    QCOMPARE(fs[1].kind, FrameKind::Data);
    QCOMPARE(std::get<DataBlock>(parseServerMessage(fs[1], Expect::Next)).bytes, fromHex("227D5D"));
    QCOMPARE(fs[3].kind, FrameKind::Error);
    QCOMPARE(std::get<ErrorReply>(parseServerMessage(fs[3], Expect::Execute)).message, std::string("a \"}\" b"));
    QCOMPARE(std::get<MoreBlobReply>(parseServerMessage(fs[4], Expect::MoreBlob)).chunk.bytes, std::string("{[\""));
    QCOMPARE(fs[5].kind, FrameKind::Metadata);
}

void TestMessages::probe()
{
    // Client: the answer to the probe comes first.
    QCOMPARE(frames(std::string(kProbeReply) + R"({"result":[0,"DataSnap",2]})", FrameReader::Role::Client).size(),
             std::size_t(1));
    // Any other leading bytes in the Client role are a ProtocolError.
    QVERIFY_THROWS_EXCEPTION(ProtocolError,
                             frames(fromHex("0D00000010") + "{}", FrameReader::Role::Client));
    // Server: with or without the probe.
    const std::string req = encode(DisconnectRequest{});
    FrameReader withProbe(FrameReader::Role::Server);
    withProbe.feed(std::string(kProbe) + req);
    Frame f;
    // A Server-role reader reports the probe as its own event before the first frame.
    QCOMPARE(withProbe.next(f), FrameReader::Event::Probe);
    QCOMPARE(withProbe.next(f), FrameReader::Event::Frame);
    // The Server role also accepts a stream with no probe, fed whole or byte by byte.
    QCOMPARE(frames(req, FrameReader::Role::Server).size(), std::size_t(1));
    QCOMPARE(frames(req, FrameReader::Role::Server, 1).size(), std::size_t(1));
}

void TestMessages::tolerance()
{
    // Unknown parts in any order, short descriptors, five-element table fields missing.
    const auto reply = std::get<ExecuteReply>(parseServerMessage(
        one(wire(R"({"result":[{"session":[true,1,"x"]},{"table":[{"columns":[1,["A",6,0,0,0,4,0]]},{"fields":[3,false]}]},{"data":[0,]},{"handle":[9]},{"future":{"x":[1,2]}}]})")),
        Expect::Execute));
    // With no "rows" part, rowsAffected stays unset; the "handle" part inside an execute reply is
    // picked up.
    QVERIFY(!reply.rowsAffected);
    QCOMPARE(reply.row->count, 0);
    QCOMPARE(*reply.commandHandle, 9);
    QCOMPARE(reply.tables[0].fields.bcdFormat, 1);
    QCOMPARE(reply.tables[0].columns[0].name, std::string("A"));
    // The parameters part may come before the handle, and an 8-element descriptor is enough.
    const auto prep = std::get<PrepareReply>(parseServerMessage(
        one(R"({"result":[{"parameters":[1,[6,0,1,0,0,"A",0,0]]},{"handle":[4]},{"fields":[0,false]}]})"), Expect::Prepare));
    QCOMPARE(prep.commandHandle, 4);
    QCOMPARE(prep.parameters[0].name, std::string("A"));
    // An extra nested "error" inside the error object is ignored.
    const auto err = std::get<ErrorReply>(
        parseServerMessage(one(R"({"error":{"name":"E","code":29,"message":"Invalid command handle:  7","error":{}}})"),
                           Expect::Execute));
    QCOMPARE(err.code, 29);
    // Latin-1 raw bytes and escapes in framing strings.
    const auto conn = std::get<ConnectReply>(parseServerMessage(one("{\"result\":[0,\"Dat\xE9\\u011F\",3]}"), Expect::Connect));
    QCOMPARE(conn.productName, std::string("Dat\xC3\xA9\xC4\x9F"));
    QCOMPARE(conn.protocolVersion, 3);
    // Our writer escapes everything above ASCII.
    ConnectReply out;
    out.productName = "ğü";
    QCOMPARE(encode(out), std::string(R"({"result":[0,"\u011F\u00FC",2]})"));
}

void TestMessages::malformedStream_data()
{
    QTest::addColumn<std::string>("bytes");
    // Each row is a byte stream the reader must reject at the framing stage.
    QTest::newRow("garbage between frames") << std::string("{\"data\":[0]}xyz");
    QTest::newRow("mismatched brackets") << std::string("{\"result\":[}");
    // A byte count too large for a signed 32-bit integer.
    QTest::newRow("absurd byte count") << std::string("{\"data\":[2147483647999,");
    QTest::newRow("count without bytes") << std::string("{\"data\":[5]}");
    QTest::newRow("bad count") << std::string("{\"data\":[--5,ab]}");
    // 100 unclosed brackets must be refused rather than nested without limit.
    QTest::newRow("deep nesting") << std::string(100, '[').insert(0, "{\"a\":");
    QTest::newRow("control byte") << std::string("{\"a\":\x01}");
    // Starts with binary header bytes instead of a frame.
    QTest::newRow("legacy header minor 0") << fromHex("B70000000800000000");
}

void TestMessages::malformedStream()
{
    QFETCH(std::string, bytes);
    FrameReader r;
    r.feed(bytes);
    Frame f;
    // Reads until the reader throws; the while statement is passed as the expression under test.
    QVERIFY_THROWS_EXCEPTION(ProtocolError, while (r.next(f) != FrameReader::Event::NeedMore) {});
    // Once out of step, it stays so.
    QVERIFY_THROWS_EXCEPTION(ProtocolError, r.next(f));
}

void TestMessages::malformedMessages_data()
{
    // expect -1: a request the server parses; otherwise the reply the client waits for.
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<int>("expect");
    // Each row is already one frame but must fail message parsing. Here "method" must be the first
    // key.
    QTest::newRow("params before method") << std::string(R"({"params":[0],"method":"disconnect"})") << -1;
    // Integer parameters reject fractions, and the next row rejects values beyond 32 bits.
    QTest::newRow("number with fraction") << std::string(R"({"method":"next","params":[1.5,0,0]})") << -1;
    QTest::newRow("number overflow") << std::string(R"({"method":"next","params":[99999999999,0,0]})") << -1;
    QTest::newRow("too few params") << std::string(R"({"method":"more_blob","params":[4,1]})") << -1;
    QTest::newRow("execute without command") << std::string(R"({"method":"execute","params":[{"data":[1,)") + "\xC0" + "]}]}" << -1;
    // The declared parameter count (3) is larger than the descriptors actually sent (1).
    QTest::newRow("parameter count lies") << std::string(R"({"result":[{"handle":[0]},{"parameters":[3,[6,0,1,0,0,"A",0,0,0]]}]})") << int(Expect::Prepare);
    QTest::newRow("column count absurd") << std::string(R"({"result":[{"table":[{"fields":[1,false,1,0,true]},{"columns":[99999999]}]}]})") << int(Expect::Execute);
    QTest::newRow("prepare without handle") << std::string(R"({"result":[{"fields":[0,false]}]})") << int(Expect::Prepare);
    QTest::newRow("bad escape") << std::string(R"({"result":[0,"\u00G1",2]})") << int(Expect::Connect);
    // A client waiting for a Next block must reject a "result" frame.
    QTest::newRow("result instead of data") << std::string(R"({"result":[]})") << int(Expect::Next);
}

void TestMessages::malformedMessages()
{
    QFETCH(std::string, bytes);
    QFETCH(int, expect);
    Frame f;
    // The Frame is built directly, skipping FrameReader, so only the parse stage runs.
    f.bytes = bytes;
    // A negative expect means the frame is parsed as a client request; otherwise it is parsed as a
    // server reply.
    if (expect < 0)
        QVERIFY_THROWS_EXCEPTION(ProtocolError, parseClientMessage(f));
    else
        QVERIFY_THROWS_EXCEPTION(ProtocolError, parseServerMessage(f, Expect(expect)));
}

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
