// The frame reader and the message parsers of both sides, fed in pieces of varying size.
#include "platform/datasnap/error.h"
#include "platform/datasnap/framing.h"
#include "platform/datasnap/messages.h"

#include <cstddef>
#include <cstdint>

using namespace dsnap;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the reader's role as 0, 1 or 2 by taking it modulo 3; for example, 7
    // gives role 1.
    const auto role = FrameReader::Role(data[0] % 3);
    // The second byte sets how many bytes each feed hands over, from 1 to 64. For example, 65
    // gives 2, so frames arrive split across many feeds.
    const std::size_t step = 1 + data[1] % 64;
    data += 2;
    size -= 2;
    Limits limits;
    limits.maxFrameBytes = 1 << 20;
    limits.maxValueBytes = 1 << 20;
    FrameReader reader(role, limits);
    // A ProtocolError from feed or next ends the whole input, while parse errors are caught per
    // call below.
    try {
        for (std::size_t i = 0; i < size; i += step) {
            // The last piece is clipped: with 10 bytes and a step of 4, the feeds are 4, 4 and 2
            // bytes.
            reader.feed(data + i, std::min(step, size - i));
            Frame f;
            FrameReader::Event e;
            // After each feed, events are drained until NeedMore, and only Frame events are
            // parsed.
            while ((e = reader.next(f)) != FrameReader::Event::NeedMore) {
                if (e != FrameReader::Event::Frame)
                    continue;
                try {
                    parseClientMessage(f, limits);
                } catch (const ProtocolError &) {
                }
                // Each frame is parsed once for every Expect value up to VendorProperty, each in
                // its own try, so one rejection does not skip the rest.
                for (int x = 0; x <= int(Expect::VendorProperty); ++x) {
                    try {
                        parseServerMessage(f, Expect(x), limits);
                    } catch (const ProtocolError &) {
                    }
                }
            }
        }
    } catch (const ProtocolError &) {
    }
    return 0;
}
