/*
 * Recognizes a PROXY protocol header at the start of a connection's bytes, takes from it the
 * client address it names, and matches addresses against CIDR ranges. parseProxyHeader picks the
 * version by comparing as many leading bytes as have arrived with each signature, so a short
 * prefix gives Incomplete rather than Invalid. parseV1 splits the text line into fields; parseV2
 * reads the fixed 16-byte part and then the address block. parseIp, ipText and isMapped serve both
 * parsers and the range code, and IPv4-mapped IPv6 addresses are folded to IPv4 in header results
 * and in range matching alike.
 */
#include "platform/net/proxyheader.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>

namespace net {

namespace {

constexpr std::string_view kV1Signature = "PROXY ";
// The signature holds a NUL byte, so its length of 12 is given explicitly; built from the plain
// literal it would end at the NUL.
constexpr std::string_view kV2Signature{"\r\n\r\n\0\r\nQUIT\n", 12};

// The caller must supply 16 readable bytes; when they are mapped, the IPv4 address sits in bytes
// 12 to 15.
bool isMapped(const unsigned char *b)
{
    static const unsigned char prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::memcmp(b, prefix, 12) == 0;
}

// A numeric address of the given family (0: either); an IPv6 zone ("%eth0") is left out.
bool parseIp(std::string_view text, int family, int &parsedFamily, unsigned char out[16])
{
    // At most 63 characters keeps the copy and its terminator within buf; inet_pton needs a
    // NUL-terminated string, hence the copy.
    if (text.empty() || text.size() > 63)
        return false;
    // The zone is cut off only when IPv6 may be accepted; with AF_INET the '%' stays and inet_pton
    // rejects the text.
    if (const std::size_t pct = text.find('%'); pct != std::string_view::npos && family != AF_INET)
        text = text.substr(0, pct);
    char buf[64];
    std::memcpy(buf, text.data(), text.size());
    buf[text.size()] = '\0';
    std::memset(out, 0, 16);
    if (family != AF_INET6 && ::inet_pton(AF_INET, buf, out) == 1) {
        parsedFamily = AF_INET;
        return true;
    }
    if (family != AF_INET && ::inet_pton(AF_INET6, buf, out) == 1) {
        parsedFamily = AF_INET6;
        return true;
    }
    return false;
}

// Text of an address; an IPv4-mapped IPv6 one as IPv4, as the socket of a dual-stack listener
// would show the same client otherwise.
std::string ipText(int family, const unsigned char *b)
{
    char buf[INET6_ADDRSTRLEN] = {};
    if (family == AF_INET6 && isMapped(b))
        return ipText(AF_INET, b + 12);
    ::inet_ntop(family, b, buf, sizeof buf);
    return buf;
}

bool parsePort(std::string_view s, std::uint16_t &port)
{
    // Rejects leading zeros such as "080" but allows "0"; five digits stay below 99999, so v
    // cannot overflow before the 65535 check.
    if (s.empty() || s.size() > 5 || (s.size() > 1 && s[0] == '0'))
        return false;
    unsigned v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + unsigned(c - '0');
    }
    if (v > 65535)
        return false;
    port = std::uint16_t(v);
    return true;
}

ProxyParse invalid(std::string &error, std::string text)
{
    error = std::move(text);
    return ProxyParse::Invalid;
}

ProxyParse parseV1(std::string_view data, ProxyHeader &header, std::size_t &used, std::string &error)
{
    // Only the first 107 bytes are searched: no LF among them once 107 bytes have arrived means
    // the line is too long; fewer bytes means wait for more.
    const std::size_t scan = std::min(data.size(), kProxyV1MaxBytes);
    const std::size_t lf = data.substr(0, scan).find('\n');
    if (lf == std::string_view::npos) {
        if (data.size() >= kProxyV1MaxBytes)
            return invalid(error, "PROXY header line longer than 107 bytes");
        return ProxyParse::Incomplete;
    }
    if (lf == 0 || data[lf - 1] != '\r')
        return invalid(error, "PROXY header line not ended by CR LF");
    const std::string_view line = data.substr(kV1Signature.size(), lf - 1 - kV1Signature.size());
    std::vector<std::string_view> fields;
    // Splitting stops at six fields, so extra fields fail the count check below; doubled spaces
    // give empty fields, which the address or port parsing rejects.
    for (std::size_t pos = 0;;) {
        const std::size_t sp = line.find(' ', pos);
        fields.push_back(line.substr(pos, sp == std::string_view::npos ? std::string_view::npos : sp - pos));
        if (sp == std::string_view::npos || fields.size() > 5)
            break;
        pos = sp + 1;
    }
    header = ProxyHeader{};
    // Anything after UNKNOWN is ignored; the whole line is still consumed.
    if (fields[0] == "UNKNOWN") {
        header.local = true;
        used = lf + 1;
        return ProxyParse::Done;
    }
    int family = 0;
    if (fields[0] == "TCP4")
        family = AF_INET;
    else if (fields[0] == "TCP6")
        family = AF_INET6;
    else
        return invalid(error, "PROXY header with an unknown protocol");
    if (fields.size() != 5)
        return invalid(error, "PROXY header without exactly two addresses and two ports");
    unsigned char src[16], dst[16];
    int f1 = 0, f2 = 0;
    // Both addresses must be of the declared family; a zone suffix is refused here even though
    // parseIp would drop it for TCP6.
    if (!parseIp(fields[1], family, f1, src) || !parseIp(fields[2], family, f2, dst) || fields[1].find('%') != std::string_view::npos
        || fields[2].find('%') != std::string_view::npos)
        return invalid(error, "PROXY header with an address that is not one of its protocol");
    std::uint16_t sport = 0, dport = 0;
    if (!parsePort(fields[3], sport) || !parsePort(fields[4], dport))
        return invalid(error, "PROXY header with a port that is not a number from 0 to 65535");
    // Only the source is kept; the destination address and port are parsed only to validate the
    // line.
    header.sourceAddress = ipText(family, src);
    header.sourcePort = sport;
    used = lf + 1;
    return ProxyParse::Done;
}

ProxyParse parseV2(std::string_view data, ProxyHeader &header, std::size_t &used, std::string &error)
{
    if (data.size() < 16)
        return ProxyParse::Incomplete;
    const auto *b = reinterpret_cast<const unsigned char *>(data.data());
    // Byte 12 holds the version in its high nibble and the command (0 LOCAL, 1 PROXY) in its low
    // one; bytes 14 and 15 are the big-endian length of the rest.
    if ((b[12] >> 4) != 2)
        return invalid(error, "PROXY header of an unknown version");
    const int command = b[12] & 0x0f;
    if (command > 1)
        return invalid(error, "PROXY header with an unknown command");
    const std::size_t length = std::size_t(b[14]) << 8 | b[15];
    // Checked before the completeness test, so an oversized declared length fails at once instead
    // of waiting: a length of 2049 gives 2065 > 2064.
    if (16 + length > kProxyV2MaxBytes)
        return invalid(error, "PROXY header longer than " + std::to_string(kProxyV2MaxBytes) + " bytes");
    if (data.size() < 16 + length)
        return ProxyParse::Incomplete;
    // Byte 13: address family in the high nibble (1 IPv4, 2 IPv6, 3 UNIX), transport in the low
    // one (1 TCP).
    const int family = b[13] >> 4;
    const int transport = b[13] & 0x0f;
    if (family > 3 || transport > 2)
        return invalid(error, "PROXY header with an unknown address family or transport");
    header = ProxyHeader{};
    // used covers the whole declared length, extensions included, even for a local header.
    used = 16 + length;
    if (command == 0 || family == 0 || family == 3) { // LOCAL, unspecified, or a UNIX socket
        header.local = true;
        return ProxyParse::Done;
    }
    if (transport != 1)
        return invalid(error, "PROXY header for a transport other than TCP");
    // IPv4 needs two 4-byte addresses and two 2-byte ports (12); IPv6 needs 16+16+2+2 (36). The
    // source port follows both addresses, at offset 8 or 32.
    const std::size_t need = family == 1 ? 12 : 36;
    if (length < need)
        return invalid(error, "PROXY header too short for its addresses");
    const unsigned char *addr = b + 16;
    const std::size_t portAt = family == 1 ? 8 : 32;
    header.sourceAddress = ipText(family == 1 ? AF_INET : AF_INET6, addr);
    header.sourcePort = std::uint16_t(addr[portAt] << 8 | addr[portAt + 1]);
    return ProxyParse::Done;
}

} // namespace

ProxyParse parseProxyHeader(std::string_view data, ProxyHeader &header, std::size_t &used, std::string &error)
{
    used = 0;
    // Empty data matches no v1 prefix but does match the empty v2 prefix below, so it gives
    // Incomplete.
    const std::size_t n1 = std::min(data.size(), kV1Signature.size());
    if (data.substr(0, n1) == kV1Signature.substr(0, n1) && n1 > 0) {
        if (n1 < kV1Signature.size())
            return ProxyParse::Incomplete;
        return parseV1(data, header, used, error);
    }
    const std::size_t n2 = std::min(data.size(), kV2Signature.size());
    if (data.substr(0, n2) == kV2Signature.substr(0, n2)) {
        if (n2 < kV2Signature.size())
            return ProxyParse::Incomplete;
        return parseV2(data, header, used, error);
    }
    return invalid(error, "no PROXY header");
}

bool AddressRange::contains(std::string_view address) const
{
    int f = 0;
    unsigned char b[16];
    if (!parseIp(address, 0, f, b))
        return false;
    if (f == AF_INET6 && isMapped(b)) {
        std::memmove(b, b + 12, 4);
        f = AF_INET;
    }
    if (f != family)
        return false;
    const int whole = prefix / 8;
    if (std::memcmp(b, bytes, std::size_t(whole)) != 0)
        return false;
    const int rest = prefix % 8;
    if (rest == 0)
        return true;
    const unsigned char mask = static_cast<unsigned char>(0xff << (8 - rest));
    return (b[whole] & mask) == (bytes[whole] & mask);
}

std::vector<AddressRange> parseAddressRanges(std::string_view list)
{
    std::vector<AddressRange> ranges;
    const auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
            s.remove_suffix(1);
        return s;
    };
    for (std::size_t pos = 0; pos <= list.size();) {
        std::size_t comma = list.find(',', pos);
        if (comma == std::string_view::npos)
            comma = list.size();
        const std::string_view entry = trim(list.substr(pos, comma - pos));
        pos = comma + 1;
        const auto bad = [&] {
            return std::invalid_argument("\"" + std::string(entry) + "\" is not an address or an address/prefix range");
        };
        if (entry.empty())
            throw std::invalid_argument("an empty entry in the address list");
        AddressRange r;
        const std::size_t slash = entry.find('/');
        const std::string_view ip = entry.substr(0, slash);
        if (ip.find('%') != std::string_view::npos || !parseIp(ip, 0, r.family, r.bytes))
            throw bad();
        const int bits = r.family == AF_INET ? 32 : 128;
        r.prefix = bits;
        if (slash != std::string_view::npos) {
            const std::string_view p = entry.substr(slash + 1);
            // Up to three digits without a leading zero; the value must then be at most 32 for
            // IPv4 or 128 for IPv6.
            if (p.empty() || p.size() > 3 || (p.size() > 1 && p[0] == '0'))
                throw bad();
            int v = 0;
            for (const char c : p) {
                if (c < '0' || c > '9')
                    throw bad();
                v = v * 10 + (c - '0');
            }
            if (v > bits)
                throw bad();
            r.prefix = v;
        }
        if (r.family == AF_INET6 && isMapped(r.bytes) && r.prefix >= 96) {
            std::memmove(r.bytes, r.bytes + 12, 4);
            std::memset(r.bytes + 4, 0, 12);
            r.family = AF_INET;
            r.prefix -= 96;
        }
        ranges.push_back(r);
    }
    return ranges;
}

// An empty list contains no address.
bool inRanges(const std::vector<AddressRange> &ranges, std::string_view address)
{
    return std::any_of(ranges.begin(), ranges.end(), [&](const AddressRange &r) { return r.contains(address); });
}

} // namespace net
