#pragma once
// OleVariant values (type 35) as they travel in a byte field: "03" + 8-byte length + the bytes
// of a byte array (dataset packets), or "02" + one streamed variant. Little-endian throughout.

#include "platform/datasnap/limits.h"
#include "platform/datasnap/value.h"

#include <string>
#include <string_view>

namespace dsnap {

// 03 + N as 8 bytes LE + the N bytes.
std::string encodeVariantBytes(std::string_view bytes);
// A scalar as a streamed variant: integers (32-bit when they fit, else 64-bit), doubles,
// Booleans, strings; a TimeStamp as a variant date. Throws ProtocolError for other values.
std::string encodeVariantScalar(const Value &v);

// Byte arrays become Packet, scalars their Value, a null/empty variant std::monostate.
// Trailing bytes are ignored. Throws ProtocolError on anything malformed or unsupported.
Value decodeVariant(std::string_view content, const Limits &limits = defaultLimits());

} // namespace dsnap
