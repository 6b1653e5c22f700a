#pragma once
// Shared body of the packet decoder targets: what a decoder accepts, our writer must write
// stably — writing what was read back from our own bytes gives the same bytes.

#include "platform/datasnap/error.h"
#include "platform/datasnap/packet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

template <class Decode>
int packetRoundTrip(const std::uint8_t *data, std::size_t size, Decode decode)
{
    using namespace dsnap;
    PacketOptions o;
    o.limits.maxPacketRows = 100000;
    TableBuilder b;
    try {
        decode(std::string_view(reinterpret_cast<const char *>(data), size), b, o);
    } catch (const ProtocolError &) {
        return 0;
    }
    std::string once;
    try {
        once = writePacket(b.take(), o);
    } catch (const ProtocolError &) {
        return 0; // a table the writer refuses (a value out of range for its column and the like)
    }
    // Our own bytes must read back (an exception here is a finding) and write the same again.
    if (writePacket(readPacket(once, o), o) != once)
        std::abort();
    return 0;
}
