#pragma once

#include <cstddef>
#include <cstdint>

namespace dsnap {

// Hard limits every decoder checks before it allocates or recurses. A count above a limit is
// refused with ProtocolError without reserving memory for it.
struct Limits {
    // Bytes of one frame (including its binary payloads) and of one payload count.
    std::size_t maxFrameBytes = 256u * 1024 * 1024;
    // Nesting of {} and [] in a frame, and of JSON values in a JSON block.
    int maxDepth = 64;
    // Bytes of one framing string (method name, error text, property value ...).
    std::size_t maxStringBytes = 16u * 1024 * 1024;
    // Elements of one framing array (parameter descriptors, columns, properties).
    std::size_t maxElements = 65536;
    // Size of one assembled large value (string, stream, OleVariant) fetched with more_blob.
    std::size_t maxValueBytes = 512u * 1024 * 1024;
    // Dataset packets: whole packet, rows, columns, params, nesting of tables.
    std::size_t maxPacketBytes = 1024u * 1024 * 1024;
    std::size_t maxPacketRows = 50u * 1000 * 1000;
    std::size_t maxColumns = 4096;
    std::size_t maxParams = 65535;
    int maxTableNesting = 8;
};

inline const Limits &defaultLimits()
{
    static const Limits limits;
    return limits;
}

} // namespace dsnap
