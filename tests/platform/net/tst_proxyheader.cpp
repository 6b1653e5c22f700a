// The balancer's PROXY header (text v1 and binary v2): what a good one gives, where a bad one is
// refused, and the address ranges that say whose connections carry one.

#include "platform/net/proxyheader.h"

#include <QtTest>

#include <string>

namespace {

// The twelve bytes that every header built by v2() begins with; passing the length keeps the
// embedded zero byte, where construction from a bare char pointer would stop.
const std::string kSig{"\r\n\r\n\0\r\nQUIT\n", 12};

// Two bytes, most significant first: 4711 gives 0x12 then 0x67.
std::string be16(unsigned v) { return {char(v >> 8), char(v & 0xff)}; }

// A v2 header: version/command byte, family/transport byte, the address block.
std::string v2(unsigned char verCmd, unsigned char famProto, const std::string &block)
{
    // The length field counts only the block, so a header is 16 bytes plus its block: an IPv4
    // block of 12 gives the 28 that the "v2 tcp4" rows expect as used.
    return kSig + char(verCmd) + char(famProto) + be16(unsigned(block.size())) + block;
}

// Four source bytes, four destination bytes, then the two ports: 12 bytes in all.
std::string ipv4Block(const char src[4], const char dst[4], unsigned sport, unsigned dport)
{
    return std::string(src, 4) + std::string(dst, 4) + be16(sport) + be16(dport);
}

std::string ipv6Block(const std::string &src16, unsigned sport)
{
    // Source address, an all-zero destination, the given source port and destination port 9090: 36
    // bytes, hence the 52 used in the tcp6 rows.
    return src16 + std::string(16, '\0') + be16(sport) + be16(9090);
}

QByteArray bytes(const std::string &s) { return QByteArray(s.data(), qsizetype(s.size())); }

} // namespace

// Table-driven checks of net::parseProxyHeader on whole and cut inputs, and of
// net::parseAddressRanges with net::inRanges.
class TestProxyHeader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headers_data();
    void headers();
    void ranges_data();
    void ranges();
    void badRangeLists_data();
    void badRangeLists();
};

// result: "done", "incomplete" or "invalid"; source "" for a local header; used: its length
// (client bytes may follow it).
void TestProxyHeader::headers_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("used");

    // The v2 rows expect src to come back as 203.0.113.7.
    const char src[4] = {char(203), 0, char(113), 7};
    const char dst[4] = {10, 0, 0, 1};
    // One proxied IPv4 header, used whole, with bytes after it, and cut short in the rows below.
    const std::string v2tcp4 = v2(0x21, 0x11, ipv4Block(src, dst, 4711, 9090));
    // Sixteen address bytes whose text form the tcp6 row expects as 2001:db8::5.
    std::string v6src(16, '\0');
    v6src.replace(0, 4, "\x20\x01\x0d\xb8");
    v6src[15] = 5;
    // Ten zero bytes, two 0xff bytes and four IPv4 bytes form an IPv4-mapped IPv6 address, which
    // the mapped row expects in dotted IPv4 form.
    std::string mapped(10, '\0');
    mapped += "\xff\xff\xc0\xa8\x01\x09";

    // v1
    QTest::newRow("v1 tcp4") << QByteArray("PROXY TCP4 198.51.100.22 10.0.0.1 35646 9090\r\n") << "done"
                             << "198.51.100.22" << 35646 << 46;
    // used stops at the line end (42 bytes), leaving "ABC" to the client stream.
    QTest::newRow("v1 tcp4, client bytes follow") << QByteArray("PROXY TCP4 198.51.100.22 10.0.0.1 1 9090\r\nABC")
                                                  << "done" << "198.51.100.22" << 1 << 42;
    QTest::newRow("v1 tcp6") << QByteArray("PROXY TCP6 2001:db8::5 2001:db8::1 65535 9090\r\n") << "done"
                             << "2001:db8::5" << 65535 << 47;
    // A mapped IPv6 source is reported as plain IPv4, and port 0 is accepted.
    QTest::newRow("v1 tcp6 mapped v4") << QByteArray("PROXY TCP6 ::ffff:192.168.1.9 ::1 0 9090\r\n") << "done"
                                       << "192.168.1.9" << 0 << 42;
    // UNKNOWN gives no source, so local is expected, and used is the 15 bytes of the line.
    QTest::newRow("v1 unknown") << QByteArray("PROXY UNKNOWN\r\n") << "done" << "" << 0 << 15;
    // After UNKNOWN the rest of the line is not parsed as addresses; used is still the whole
    // 59-byte line.
    QTest::newRow("v1 unknown with addresses")
        << QByteArray("PROXY UNKNOWN ffff:f...f:ffff ffff:f...f:ffff 65535 65535\r\n") << "done" << "" << 0 << 59;
    // Without a line end the parser waits for more bytes rather than refusing.
    QTest::newRow("v1 not yet ended") << QByteArray("PROXY TCP4 198.51.100.22 10.0.") << "incomplete" << "" << 0 << 0;
    QTest::newRow("v1 signature cut") << QByteArray("PROX") << "incomplete" << "" << 0 << 0;
    // 111 bytes with no line end, already past the 107 a v1 line may have, so refused instead of
    // waited for.
    QTest::newRow("v1 over 107 bytes") << QByteArray("PROXY TCP4 " + QByteArray(100, '1')) << "invalid" << "" << 0 << 0;
    // The line must end in CR LF; a bare LF is refused.
    QTest::newRow("v1 LF without CR") << QByteArray("PROXY TCP4 1.2.3.4 5.6.7.8 1 2\n") << "invalid" << "" << 0 << 0;
    QTest::newRow("v1 lower case") << QByteArray("proxy TCP4 1.2.3.4 5.6.7.8 1 2\r\n") << "invalid" << "" << 0 << 0;
    QTest::newRow("v1 unknown protocol") << QByteArray("PROXY UDP4 1.2.3.4 5.6.7.8 1 2\r\n") << "invalid" << "" << 0 << 0;
    // The address text must match the declared family, in both directions (this row and the next).
    QTest::newRow("v1 v6 address as tcp4") << QByteArray("PROXY TCP4 ::1 ::1 1 2\r\n") << "invalid" << "" << 0 << 0;
    QTest::newRow("v1 v4 address as tcp6") << QByteArray("PROXY TCP6 1.2.3.4 ::1 1 2\r\n") << "invalid" << "" << 0 << 0;
    QTest::newRow("v1 host name") << QByteArray("PROXY TCP4 localhost 5.6.7.8 1 2\r\n") << "invalid" << "" << 0 << 0;
    QTest::newRow("v1 octet over 255") << QByteArray("PROXY TCP4 1.2.3.256 5.6.7.8 1 2\r\n") << "invalid" << "" << 0 << 0;
    QTest::newRow("v1 port over 65535") << QByteArray("PROXY TCP4 1.2.3.4 5.6.7.8 65536 2\r\n") << "invalid" << "" << 0 << 0;
    // Ports are plain decimal: no leading zero, no sign, nothing above 65535.
    QTest::newRow("v1 port with zero") << QByteArray("PROXY TCP4 1.2.3.4 5.6.7.8 080 2\r\n") << "invalid" << "" << 0 << 0;
    QTest::newRow("v1 negative port") << QByteArray("PROXY TCP4 1.2.3.4 5.6.7.8 -1 2\r\n") << "invalid" << "" << 0 << 0;
    // Fields are separated by exactly one space.
    QTest::newRow("v1 two blanks") << QByteArray("PROXY TCP4  1.2.3.4 5.6.7.8 1 2\r\n") << "invalid" << "" << 0 << 0;
    QTest::newRow("v1 missing port") << QByteArray("PROXY TCP4 1.2.3.4 5.6.7.8 1\r\n") << "invalid" << "" << 0 << 0;
    QTest::newRow("v1 extra field") << QByteArray("PROXY TCP4 1.2.3.4 5.6.7.8 1 2 3\r\n") << "invalid" << "" << 0 << 0;
    // A zone suffix is refused in a header, although ranges() accepts one on the address under
    // test.
    QTest::newRow("v1 zone") << QByteArray("PROXY TCP6 fe80::1%eth0 ::1 1 2\r\n") << "invalid" << "" << 0 << 0;
    QTest::newRow("v1 empty") << QByteArray("PROXY \r\n") << "invalid" << "" << 0 << 0;

    // v2
    QTest::newRow("v2 tcp4") << bytes(v2tcp4) << "done" << "203.0.113.7" << 4711 << 28;
    // The bytes after the 28-byte header are not counted in used.
    QTest::newRow("v2 tcp4, client bytes follow") << bytes(v2tcp4 + std::string("\0\0\0\x10xyz", 7)) << "done" << "203.0.113.7"
                                                  << 4711 << 28;
    // Six extra bytes after the address block make the declared block 18, so used is 34; the
    // source still comes from the addresses.
    QTest::newRow("v2 tcp4 with extensions") << bytes(v2(0x21, 0x11, ipv4Block(src, dst, 80, 9090) + std::string("\x04\x00\x03" "abc", 6)))
                                             << "done" << "203.0.113.7" << 80 << 34;
    QTest::newRow("v2 tcp6") << bytes(v2(0x21, 0x21, ipv6Block(v6src, 1234))) << "done" << "2001:db8::5" << 1234 << 52;
    QTest::newRow("v2 tcp6 mapped v4") << bytes(v2(0x21, 0x21, ipv6Block(mapped, 5))) << "done" << "192.168.1.9" << 5
                                       << 52;
    // A local command with an empty block is done after just the 16 fixed bytes, with no source.
    QTest::newRow("v2 local (health check)") << bytes(v2(0x20, 0x00, "")) << "done" << "" << 0 << 16;
    // A local command ignores the addresses it carries, yet used still covers its block.
    QTest::newRow("v2 local with addresses") << bytes(v2(0x20, 0x11, ipv4Block(src, dst, 1, 2))) << "done" << "" << 0
                                             << 28;
    QTest::newRow("v2 proxy, family unspecified") << bytes(v2(0x21, 0x00, "")) << "done" << "" << 0 << 16;
    // A 216-byte unix-socket block is consumed (232 used) but gives no source.
    QTest::newRow("v2 unix socket") << bytes(v2(0x21, 0x31, std::string(216, 'u'))) << "done" << "" << 0 << 232;
    QTest::newRow("v2 signature cut") << bytes(kSig.substr(0, 7)) << "incomplete" << "" << 0 << 0;
    QTest::newRow("v2 fixed part cut") << bytes(v2tcp4.substr(0, 15)) << "incomplete" << "" << 0 << 0;
    // The length announces 12 block bytes but only 11 are here.
    QTest::newRow("v2 addresses cut") << bytes(v2tcp4.substr(0, 27)) << "incomplete" << "" << 0 << 0;
    // Only version 2 is accepted; this row and the next three each change one nibble of 0x21 or
    // 0x11.
    QTest::newRow("v2 version 1") << bytes(v2(0x11, 0x11, ipv4Block(src, dst, 1, 2))) << "invalid" << "" << 0 << 0;
    QTest::newRow("v2 unknown command") << bytes(v2(0x22, 0x11, ipv4Block(src, dst, 1, 2))) << "invalid" << "" << 0 << 0;
    QTest::newRow("v2 udp") << bytes(v2(0x21, 0x12, ipv4Block(src, dst, 1, 2))) << "invalid" << "" << 0 << 0;
    QTest::newRow("v2 unknown family") << bytes(v2(0x21, 0x41, ipv4Block(src, dst, 1, 2))) << "invalid" << "" << 0 << 0;
    // A complete block shorter than its family needs (12 for IPv4) is refused, not waited on.
    QTest::newRow("v2 block too short for tcp4") << bytes(v2(0x21, 0x11, std::string(11, '\0'))) << "invalid" << ""
                                                 << 0 << 0;
    // Likewise 35 bytes against the 36 an IPv6 block needs.
    QTest::newRow("v2 block too short for tcp6") << bytes(v2(0x21, 0x21, std::string(35, '\0'))) << "invalid" << ""
                                                 << 0 << 0;
    // Refused on the length alone, before the block comes.
    QTest::newRow("v2 oversized") << bytes(kSig + "\x21\x11" + be16(4000)) << "invalid" << "" << 0 << 0;

    // Anything else is not a header: the client's own first bytes, a probe.
    QTest::newRow("no header: a frame") << QByteArray("\x00\x00\x00\x10{\"method\"", 13) << "invalid" << "" << 0 << 0;
    QTest::newRow("no header: text") << QByteArray("GET / HTTP/1.0\r\n\r\n") << "invalid" << "" << 0 << 0;
    // Starts like the v2 signature but differs at the fifth byte, so it is refused instead of
    // waited for.
    QTest::newRow("no header: CR LF only") << QByteArray("\r\n\r\nX") << "invalid" << "" << 0 << 0;
    // Empty input could still become either version.
    QTest::newRow("nothing yet") << QByteArray() << "incomplete" << "" << 0 << 0;
}

void TestProxyHeader::headers()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, result);
    QFETCH(QString, source);
    QFETCH(int, port);
    QFETCH(int, used);

    net::ProxyHeader h;
    std::size_t n = 0;
    std::string error;
    // h, n and error are outputs; n is checked only when the result is Done.
    const net::ProxyParse r = net::parseProxyHeader(std::string_view(input.constData(), std::size_t(input.size())), h, n,
                                                    error);
    // Mapping the enum to the column's words makes a failure print readable text.
    const QString got = r == net::ProxyParse::Done ? QStringLiteral("done")
                        : r == net::ProxyParse::Incomplete ? QStringLiteral("incomplete")
                                                           : QStringLiteral("invalid");
    QCOMPARE(got, result);
    // Error text is set exactly when the result is Invalid, and left empty for Done and
    // Incomplete.
    QCOMPARE(error.empty(), r != net::ProxyParse::Invalid);
    if (r != net::ProxyParse::Done)
        return;
    QCOMPARE(int(n), used);
    // local is expected exactly when the row gives no source, which covers UNKNOWN, local,
    // unspecified-family and unix-socket headers.
    QCOMPARE(h.local, source.isEmpty());
    QCOMPARE(QString::fromStdString(h.sourceAddress), source);
    QCOMPARE(int(h.sourcePort), port);

    // Arriving a byte at a time, a good header is incomplete until its last byte.
    for (int i = 0; i < used; ++i) {
        net::ProxyHeader part;
        std::size_t m = 0;
        std::string e;
        // i runs from 0 (empty input) to used minus one, so every prefix lacks at least the
        // header's last byte.
        QCOMPARE(int(net::parseProxyHeader(std::string_view(input.constData(), std::size_t(i)), part, m, e)),
                 int(net::ProxyParse::Incomplete));
    }
}

void TestProxyHeader::ranges_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("inside");

    QTest::newRow("one address") << "127.0.0.1" << "127.0.0.1" << true;
    QTest::newRow("another address") << "127.0.0.1" << "127.0.0.2" << false;
    QTest::newRow("/8") << "10.0.0.0/8" << "10.200.3.4" << true;
    QTest::newRow("outside /8") << "10.0.0.0/8" << "11.0.0.1" << false;
    QTest::newRow("/23 upper half") << "192.168.2.0/23" << "192.168.3.77" << true;
    QTest::newRow("outside /23") << "192.168.2.0/23" << "192.168.4.1" << false;
    QTest::newRow("/0") << "0.0.0.0/0" << "8.8.8.8" << true;
    QTest::newRow("host bits set") << "10.1.2.3/16" << "10.1.99.1" << true;
    QTest::newRow("second of a list") << "10.0.0.1, 10.0.0.2" << "10.0.0.2" << true;
    // A mapped IPv6 address, as a dual-stack socket reports an IPv4 peer, matches an IPv4 range.
    QTest::newRow("v4 socket of a dual-stack listener") << "10.0.0.0/8" << "::ffff:10.1.1.1" << true;
    QTest::newRow("v6 /64") << "fd00:1:2:3::/64" << "fd00:1:2:3:aaaa::1" << true;
    QTest::newRow("outside v6 /64") << "fd00:1:2:3::/64" << "fd00:1:2:4::1" << false;
    // A zone on the address under test does not stop a match, though a zone in a range list is
    // refused.
    QTest::newRow("v6 with zone") << "fe80::/10" << "fe80::1%eth0" << true;
    // Families do not mix: even the IPv4 /0 excludes an IPv6 address.
    QTest::newRow("v4 range, v6 address") << "0.0.0.0/0" << "2001:db8::1" << false;
    QTest::newRow("mapped range") << "::ffff:10.0.0.0/104" << "10.9.9.9" << true;
    // An unparseable address is simply outside, not an error.
    QTest::newRow("not an address") << "127.0.0.1" << "?" << false;
}

void TestProxyHeader::ranges()
{
    QFETCH(QString, list);
    QFETCH(QString, address);
    QFETCH(bool, inside);
    const auto ranges = net::parseAddressRanges(list.toStdString());
    QCOMPARE(net::inRanges(ranges, address.toStdString()), inside);
}

// Lists parseAddressRanges must refuse as a whole, including an empty list and one empty entry
// among good ones.
void TestProxyHeader::badRangeLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("empty") << "";
    QTest::newRow("empty entry") << "127.0.0.1,,10.0.0.1";
    QTest::newRow("host name") << "balancer.local";
    QTest::newRow("prefix over 32") << "10.0.0.0/33";
    QTest::newRow("prefix over 128") << "::/129";
    QTest::newRow("prefix not a number") << "10.0.0.0/x";
    QTest::newRow("prefix empty") << "10.0.0.0/";
    QTest::newRow("short address") << "10.0.0";
    QTest::newRow("zone") << "fe80::1%eth0";
}

void TestProxyHeader::badRangeLists()
{
    QFETCH(QString, list);
    // Each list throws std::invalid_argument from the parse itself.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, net::parseAddressRanges(list.toStdString()));
}

QTEST_APPLESS_MAIN(TestProxyHeader)
#include "tst_proxyheader.moc"
