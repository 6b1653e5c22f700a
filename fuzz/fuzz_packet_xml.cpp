// The xml dataset packet decoder.
#include "packetroundtrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Runs the xml decoder through packetRoundTrip's decode, rebuild and rewrite checks.
    return packetRoundTrip(data, size, [](std::string_view bytes, dsnap::RowSink &b, const dsnap::PacketOptions &o) {
        dsnap::decodeXmlPacket(bytes, b, o);
    });
}
