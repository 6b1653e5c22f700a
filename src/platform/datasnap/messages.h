#pragma once
// Typed requests and replies of the DataSnap TCP protocol, with writers and parsers for both
// directions: a client encodes requests and parses replies, a server parses requests and
// encodes replies. Our writers emit exactly what an XE2 peer writes; the reply parsers
// tolerate what other servers may send (parts in any order, unknown parts, short descriptors,
// padded counts, an extra "error":{} member).

#include "platform/datasnap/dbxtypes.h"
#include "platform/datasnap/framing.h"
#include "platform/datasnap/limits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace dsnap {

inline constexpr const char *kServerMethodType = "DataSnap.ServerMethod";

// [dataType,subType,direction,precision,scale,"name",childPosition,size,flags(,"literal")]
struct ParamDesc {
    std::int32_t dataType = dbx::Unknown;
    std::int32_t subType = 0;
    std::int32_t direction = dbx::In;
    std::int64_t precision = 0;
    std::int32_t scale = 0;
    std::string name;
    std::int32_t childPosition = 0;
    std::int32_t size = 0;
    std::int32_t flags = 0;
    std::optional<std::string> literal; // written with flag 0x200
    bool operator==(const ParamDesc &) const = default;
};

// ["name",dataType,subType,precision,scale,size,flags,direction]
struct ColumnDesc {
    std::string name;
    std::int32_t dataType = dbx::Unknown;
    std::int32_t subType = 0;
    std::int64_t precision = 0;
    std::int32_t scale = 0;
    std::int32_t size = 0;
    std::int32_t flags = 0;
    std::int32_t direction = 0;
    bool operator==(const ColumnDesc &) const = default;
};

// {"fields":[cmdHandle,updatable,rowHandle,bcdFormat,useDbxFlags]} of a table part.
struct TableFields {
    std::int32_t commandHandle = 0;
    bool updatable = false;
    std::int32_t rowHandle = 1;
    std::int32_t bcdFormat = 0; // 0 = BCD as text; a peer sending fewer elements means 1
    bool useDbxFlags = true;
    bool operator==(const TableFields &) const = default;
};

struct TablePart {
    TableFields fields;
    std::vector<ColumnDesc> columns;
    bool operator==(const TablePart &) const = default;
};

// {"data":[count,bytes]}: a parameter row, a row block or a stream chunk.
// count > 0: more follows (next / more_blob); count <= 0: last, |count| bytes.
struct DataBlock {
    std::int64_t count = 0;
    std::string bytes;
    bool hasComma = true; // false only for the empty reader {"data":[0]}
    bool padded = false;  // stream chunk: the count takes nine bytes (writer only)
    bool more() const { return count > 0; }
    bool operator==(const DataBlock &o) const { return count == o.count && bytes == o.bytes && hasComma == o.hasComma; }

    static DataBlock row(std::string bytes);                   // parameter row: n = size
    static DataBlock block(std::string bytes, bool more);      // reader block
    static DataBlock chunk(std::string bytes, bool more);      // padded stream chunk
    static DataBlock emptyReader();                             // {"data":[0]}
};

// ---------------------------------------------------------------- requests (client -> server)

struct ConnectRequest {
    std::vector<std::pair<std::string, std::string>> properties;
    bool operator==(const ConnectRequest &) const = default;
};
struct DisconnectRequest {
    std::int32_t connectionHandle = 0;
    bool operator==(const DisconnectRequest &) const = default;
};
struct PrepareRequest {
    std::int32_t commandHandle = -1; // -1 = allocate a new command
    bool updatable = false;
    std::string commandType = kServerMethodType;
    std::string text;
    std::optional<std::vector<ParamDesc>> parameters;
    bool operator==(const PrepareRequest &) const = default;
};
struct InputTable {
    TablePart table;
    DataBlock firstBlock;
    bool operator==(const InputTable &) const = default;
};
struct ExecuteRequest {
    // Prepared form {"handle":[h]}, or the unprepared {"fields":[h,false,"type","text"]}.
    std::int32_t commandHandle = 0;
    struct Unprepared {
        bool updatable = false;
        std::string commandType = kServerMethodType;
        std::string text;
        bool operator==(const Unprepared &) const = default;
    };
    std::optional<Unprepared> unprepared;
    std::optional<std::vector<ParamDesc>> parameters;
    std::optional<std::string> row; // the parameter row; absent when the method has no parameters
    std::vector<InputTable> tables;
    bool operator==(const ExecuteRequest &) const = default;
};
struct NextRequest {
    std::int32_t rowHandle = 1;
    std::int64_t position = 0;
    std::int32_t commandHandle = 0;
    bool operator==(const NextRequest &) const = default;
};
struct MoreBlobRequest {
    std::int32_t commandHandle = 0;
    std::int32_t blobHandle = 1;
    std::int64_t row = 0;
    std::int32_t ordinal = 0;
    bool isParameterRow = true;
    std::int32_t rowHandle = 0;
    bool operator==(const MoreBlobRequest &) const = default;
};
struct ReaderCloseRequest {
    std::int32_t rowHandle = 1;
    std::int32_t commandHandle = 0;
    bool operator==(const ReaderCloseRequest &) const = default;
};
struct CommandCloseRequest {
    std::int32_t commandHandle = 0;
    bool operator==(const CommandCloseRequest &) const = default;
};
struct NextResultRequest {
    std::int32_t commandHandle = 0;
    bool operator==(const NextResultRequest &) const = default;
};
struct TxBeginRequest {
    std::int32_t isolation = 0;
    bool operator==(const TxBeginRequest &) const = default;
};
struct TxEndRequest {
    bool commit = true;
    std::int32_t transactionHandle = 0;
    bool operator==(const TxEndRequest &) const = default;
};
struct VendorPropertyRequest {
    std::string name;
    bool operator==(const VendorPropertyRequest &) const = default;
};
// A request with a method name we do not know (an XE2 server stays silent).
struct UnknownRequest {
    std::string method;
    bool operator==(const UnknownRequest &) const = default;
};

// ---------------------------------------------------------------- replies (server -> client)

struct ConnectReply {
    std::int32_t connectionHandle = 0;
    std::string productName = "DataSnap";
    std::int32_t protocolVersion = 2; // a reply without it means 1
    bool operator==(const ConnectReply &) const = default;
};
struct PrepareReply {
    std::int32_t commandHandle = 0;
    std::vector<ParamDesc> parameters; // the "parameters" part is omitted when empty
    bool operator==(const PrepareReply &) const = default;
};
struct ExecuteReply {
    std::optional<std::int64_t> rowsAffected = 0; // {"rows":[0]}, written first
    std::optional<std::vector<ParamDesc>> parameters;
    std::optional<DataBlock> row;                 // the output parameter row
    std::vector<TablePart> tables;                // one per non-nil output reader
    std::optional<std::int32_t> commandHandle;    // {"handle":[h]} (never sent by XE2)
    bool operator==(const ExecuteReply &) const = default;
};
struct MoreBlobReply {
    DataBlock chunk; // padded stream chunk
    bool operator==(const MoreBlobReply &) const = default;
};
struct NextResultReply {
    bool operator==(const NextResultReply &) const = default;
};
struct TxBeginReply {
    std::int32_t transactionHandle = 0;
    bool operator==(const TxBeginReply &) const = default;
};
struct TxEndReply {
    bool operator==(const TxEndReply &) const = default;
};
struct VendorPropertyReply {
    std::string value;
    bool operator==(const VendorPropertyReply &) const = default;
};
// {"error":{"name":..,"code":..,"message":..} - written without the outer closing brace.
struct ErrorReply {
    std::string name = "Exception";
    std::int32_t code = 5;
    std::string message;
    bool operator==(const ErrorReply &) const = default;
};

// Server pulls during an execute.
struct MoreBlobPull {
    std::int32_t commandHandle = -1;
    std::int32_t blobHandle = 1;
    std::int64_t row = 0;
    std::int32_t ordinal = 0;
    std::int32_t rowHandle = 0;
    bool operator==(const MoreBlobPull &) const = default;
};
struct NextPull {
    std::int32_t rowHandle = 1;
    std::int64_t position = 0;
    std::int32_t commandHandle = 0;
    bool operator==(const NextPull &) const = default;
};
struct CallbackPull {
    std::string json; // [ordinal,argKind,argument]
    bool operator==(const CallbackPull &) const = default;
};
struct MetadataFrame {
    std::string json;
    bool operator==(const MetadataFrame &) const = default;
};
// A frame of a kind this side does not handle; skipped.
struct OtherFrame {
    std::string firstKey;
    bool operator==(const OtherFrame &) const = default;
};

// ---------------------------------------------------------------- writers

std::string encode(const ConnectRequest &m);
std::string encode(const DisconnectRequest &m);
std::string encode(const PrepareRequest &m);
std::string encode(const ExecuteRequest &m);
std::string encode(const NextRequest &m);
std::string encode(const MoreBlobRequest &m);
std::string encode(const ReaderCloseRequest &m);
std::string encode(const CommandCloseRequest &m);
std::string encode(const NextResultRequest &m);
std::string encode(const TxBeginRequest &m);
std::string encode(const TxEndRequest &m);
std::string encode(const VendorPropertyRequest &m);
std::string encode(const ConnectReply &m);
std::string encode(const PrepareReply &m);
std::string encode(const ExecuteReply &m);
// The result followed by the first block of each reader, comma-separated.
std::string encode(const ExecuteReply &m, const std::vector<DataBlock> &firstBlocks);
std::string encode(const MoreBlobReply &m);
std::string encode(const NextResultReply &m);
std::string encode(const TxBeginReply &m);
std::string encode(const TxEndReply &m);
std::string encode(const VendorPropertyReply &m);
std::string encode(const ErrorReply &m);
std::string encode(const MoreBlobPull &m);
std::string encode(const NextPull &m);
std::string encode(const CallbackPull &m);
std::string encode(const MetadataFrame &m);
// A bare data frame: a reader block (reply to next) or a chunk answering a server pull.
std::string encode(const DataBlock &m);

// ---------------------------------------------------------------- parsers

using ClientMessage = std::variant<ConnectRequest, DisconnectRequest, PrepareRequest, ExecuteRequest, NextRequest,
                                   MoreBlobRequest, ReaderCloseRequest, CommandCloseRequest, NextResultRequest,
                                   TxBeginRequest, TxEndRequest, VendorPropertyRequest, UnknownRequest, DataBlock,
                                   ErrorReply, MetadataFrame>;

// Server side. Requests are read strictly: "method" must be the first key and "params" the
// second. Bare data frames (answers to pulls), error frames (callback failures) and metadata
// frames are returned as such.
ClientMessage parseClientMessage(const Frame &frame, const Limits &limits = defaultLimits());

// What the client waits for after each request; decides how a "result" frame reads.
enum class Expect { Connect, Prepare, Execute, MoreBlob, Next, NextResult, TxBegin, TxEnd, VendorProperty };

using ServerMessage = std::variant<ConnectReply, PrepareReply, ExecuteReply, MoreBlobReply, NextResultReply,
                                   TxBeginReply, TxEndReply, VendorPropertyReply, DataBlock, ErrorReply, MoreBlobPull,
                                   NextPull, CallbackPull, MetadataFrame, OtherFrame>;

// Client side.
ServerMessage parseServerMessage(const Frame &frame, Expect expect, const Limits &limits = defaultLimits());

} // namespace dsnap
