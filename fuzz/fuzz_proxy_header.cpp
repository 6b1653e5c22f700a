// The PROXY header a balancer sends before the client's bytes, and the balancers' address list
// of the settings. Input: the bytes a listed connection starts with.
#include "platform/net/proxyheader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

net::ProxyParse parse(std::string_view data, net::ProxyHeader &h, std::size_t &used)
{
    std::string error;
    const net::ProxyParse r = net::parseProxyHeader(data, h, used, error);
    if ((r == net::ProxyParse::Invalid) == error.empty())
        std::abort();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char *>(data), size);
    net::ProxyHeader h;
    std::size_t used = 0;
    const net::ProxyParse r = parse(in, h, used);
    if (r == net::ProxyParse::Done) {
        if (used == 0 || used > in.size() || used > net::kProxyV2MaxBytes)
            std::abort();
        // The header alone says the same; one byte less is not yet a header.
        net::ProxyHeader again;
        std::size_t used2 = 0;
        if (parse(in.substr(0, used), again, used2) != net::ProxyParse::Done || used2 != used
            || again.sourceAddress != h.sourceAddress || again.sourcePort != h.sourcePort || again.local != h.local)
            std::abort();
        if (parse(in.substr(0, used - 1), again, used2) != net::ProxyParse::Incomplete)
            std::abort();
        // A client's address is a numeric address the range list takes back.
        if (h.local != h.sourceAddress.empty())
            std::abort();
        if (!h.local && !net::inRanges(net::parseAddressRanges(h.sourceAddress), h.sourceAddress))
            std::abort();
    } else if (r == net::ProxyParse::Incomplete) {
        if (in.size() >= net::kProxyV2MaxBytes)
            std::abort();
    } else {
        // More bytes never mend a bad start.
        const std::string more = std::string(in) + "\r\n";
        net::ProxyHeader again;
        std::size_t used2 = 0;
        if (parse(more, again, used2) != net::ProxyParse::Invalid)
            std::abort();
    }

    try {
        const auto ranges = net::parseAddressRanges(in);
        (void)net::inRanges(ranges, "127.0.0.1");
        (void)net::inRanges(ranges, "2001:db8::1");
        (void)net::inRanges(ranges, in);
    } catch (const std::invalid_argument &) {
    }
    return 0;
}
