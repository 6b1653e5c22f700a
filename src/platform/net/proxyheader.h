#pragma once
// The PROXY protocol header (text version 1 and binary version 2) that a TCP load balancer
// sends before the client's own bytes, naming the client it connects for; and the address
// ranges whose connections must start with one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace net {

struct ProxyHeader {
    // The balancer speaks for itself (v2 LOCAL, v1 UNKNOWN, an address family other than IP):
    // a health check, say. The connection keeps its own address.
    bool local = false;
    std::string sourceAddress; // numeric; an IPv4-mapped IPv6 address as IPv4
    std::uint16_t sourcePort = 0;
};

enum class ProxyParse {
    Incomplete, // a header may still come: read more
    Done,       // `header` and `used` (its length; what follows is the client's) are set
    Invalid     // not a header, or a bad one; `error` says why
};

inline constexpr std::size_t kProxyV1MaxBytes = 107;          // "PROXY ... \r\n" at most
inline constexpr std::size_t kProxyV2MaxBytes = 16 + 2048;    // fixed part + addresses and extensions

// Reads a header at the start of `data`. Invalid as soon as the bytes cannot begin one, or a
// header would be longer than the limits above.
ProxyParse parseProxyHeader(std::string_view data, ProxyHeader &header, std::size_t &used, std::string &error);

// An address or a CIDR range: "10.0.0.7", "10.0.0.0/8", "::1", "fd00::/8".
struct AddressRange {
    int family = 0; // AF_INET or AF_INET6
    unsigned char bytes[16] = {};
    int prefix = 0;
    bool contains(std::string_view address) const;
};

// Comma-separated ranges (blanks around the commas allowed); throws std::invalid_argument
// naming the entry that is not one.
std::vector<AddressRange> parseAddressRanges(std::string_view list);
bool inRanges(const std::vector<AddressRange> &ranges, std::string_view address);

} // namespace net
