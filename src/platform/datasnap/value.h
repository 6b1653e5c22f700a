#pragma once
// Parameter values of server methods as the server side sees them: what a handler receives
// for its in-parameters and hands back for out-parameters and the return value.

#include "platform/datasnap/table.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace dsnap {

using Json = nlohmann::ordered_json;

// Bytes of a TStream parameter or result (BinaryBlob, 33).
struct Stream {
    std::string bytes;
    bool operator==(const Stream &) const = default;
};

// A dataset packet travelling as an OleVariant byte array (Variant, 35).
struct Packet {
    std::string bytes;
    bool operator==(const Packet &) const = default;
};

// A DateTime/TimeStamp value: milliseconds since 0001-01-01T00:00, no time zone.
struct TimeStamp {
    std::int64_t msecs = 0;
    bool operator==(const TimeStamp &) const = default;
};

using TablePtr = std::shared_ptr<const Table>;

// Null: std::monostate. Integers of every width: int64. Double and Single: double. Strings:
// UTF-16. Marshalled objects and JSON values: Json. Readers: a table. Date parameters declared
// as Double travel as double (days since 1899-12-30).
using Value = std::variant<std::monostate, std::int64_t, double, bool, std::u16string, Json, TablePtr, Stream, Packet,
                           TimeStamp>;

inline bool isNull(const Value &v) { return std::holds_alternative<std::monostate>(v); }

} // namespace dsnap
