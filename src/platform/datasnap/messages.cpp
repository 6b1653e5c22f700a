/*
 * Builds and reads the text of protocol messages: encode overloads turn request, reply and pull
 * structs into frame strings by direct concatenation through the framing token writers, and
 * parseClientMessage and parseServerMessage read a complete Frame back through a Cursor. A parser
 * opens the outer object, reads its first key and dispatches on it; for a result frame, the
 * caller's Expect value chooses the reply shape, since the frame does not name its request.
 * Readers accept extra trailing array elements and unknown keys by skipping them, and they check
 * each announced count against Limits before reading elements. Error frames are written with their
 * outer object left open, and the parsers accept them with or without that closing brace.
 */
#include "platform/datasnap/messages.h"

#include "platform/datasnap/error.h"

#include <limits>

namespace dsnap {
namespace {

// ---------------------------------------------------------------- writing helpers

void appendOne(std::string &out, bool v) { appendBool(out, v); }
// Overloads chosen by static type, so that appendList and readList can take mixed argument packs;
// both integer widths are written by appendInt.
void appendOne(std::string &out, std::int32_t v) { appendInt(out, v); }
void appendOne(std::string &out, std::int64_t v) { appendInt(out, v); }
void appendOne(std::string &out, const std::string &v) { appendString(out, v); }

// Comma-separated values.
template <class... T>
void appendList(std::string &out, const T &...v)
{
    // The fold writes a comma before every value but the first: appendList(out, 7, true, s) gives
    // 7,true,"..." in argument order.
    bool first = true;
    ((first ? void() : out.push_back(','), first = false, appendOne(out, v)), ...);
}

// {"method":"name","params":[values - without the closing "]}"
template <class... T>
std::string openRequest(const char *method, const T &...v)
{
    // The params array is left open so that callers can append parts that need more than
    // appendList; each caller must finish it with "]}".
    std::string out = "{\"method\":\"";
    out += method;
    out += "\",\"params\":[";
    appendList(out, v...);
    return out;
}

// The whole request in one step, for requests whose params are plain values.
template <class... T>
std::string request(const char *method, const T &...v)
{
    return openRequest(method, v...) + "]}";
}

// {"key":[values]}
template <class... T>
std::string frame(const char *key, const T &...v)
{
    // A single-key object whose value is an array of plain values, as in {"result":[...]} or
    // {"handle":[5]}.
    std::string out = "{\"";
    out += key;
    out += "\":[";
    appendList(out, v...);
    out += "]}";
    return out;
}

void appendParamDesc(std::string &out, const ParamDesc &p)
{
    // A literal value travels as a tenth element, announced by setting dbx::Literal in the flags;
    // readParamDesc clears that bit again, so a ParamDesc keeps its literal only in p.literal.
    out.push_back('[');
    appendList(out, p.dataType, p.subType, p.direction, p.precision, p.scale, p.name, p.childPosition, p.size,
               p.literal ? (p.flags | dbx::Literal) : p.flags);
    if (p.literal) {
        out.push_back(',');
        appendString(out, *p.literal);
    }
    out.push_back(']');
}

void appendParameters(std::string &out, const std::vector<ParamDesc> &params)
{
    // The descriptor count comes first; readParameters requires exactly that many descriptors to
    // follow.
    out += "{\"parameters\":[";
    appendInt(out, std::int64_t(params.size()));
    for (const ParamDesc &p : params) {
        out.push_back(',');
        appendParamDesc(out, p);
    }
    out += "]}";
}

void appendTablePart(std::string &out, const TablePart &t)
{
    // Written as {"table":[{"fields":[...]},{"columns":[n,[...],...]}]}; the column element order
    // must match what readColumnDesc reads, with direction last.
    out += "{\"table\":[{\"fields\":[";
    appendList(out, t.fields.commandHandle, t.fields.updatable, t.fields.rowHandle, t.fields.bcdFormat,
               t.fields.useDbxFlags);
    out += "]},{\"columns\":[";
    appendInt(out, std::int64_t(t.columns.size()));
    for (const ColumnDesc &c : t.columns) {
        out += ",[";
        appendList(out, c.name, c.dataType, c.subType, c.precision, c.scale, c.size, c.flags, c.direction);
        out.push_back(']');
    }
    out += "]}]}";
}

void appendDataObject(std::string &out, const DataBlock &d)
{
    out += "{\"data\":[";
    // A block that has neither a comma nor bytes is written as its bare count, which keeps the
    // form in which such a block was read.
    if (!d.hasComma && d.bytes.empty()) {
        appendInt(out, d.count);
    } else {
        appendPayload(out, d.count, d.bytes, d.padded);
    }
    out += "]}";
}

// ---------------------------------------------------------------- parsing helpers

// Reads the elements of an array after its '[' up to and including ']', calling f for each.
template <class F>
void forEachElement(Cursor &c, const Limits &limits, F &&f)
{
    // An empty array is closed at once; otherwise each element is counted against maxElements
    // before f is called with its zero-based index.
    if (c.tryConsume(']'))
        return;
    std::size_t n = 0;
    do {
        if (++n > limits.maxElements)
            throw ProtocolError("malformed frame: too many array elements");
        f(n - 1);
    } while (c.tryConsume(','));
    c.expect(']');
}

void readOne(Cursor &c, std::int32_t &v) { v = c.readInt32(); }
void readOne(Cursor &c, std::int64_t &v) { v = c.readInt(); }
void readOne(Cursor &c, bool &v) { v = c.readBool(); }
void readOne(Cursor &c, std::string &v) { v = c.readString(); }

// Comma-separated values.
template <class... T>
void readList(Cursor &c, T &...v)
{
    // Mirrors appendList: a comma is required between values, and each value is read into the
    // matching argument by type.
    bool first = true;
    ((first ? void() : c.expect(','), first = false, readOne(c, v)), ...);
}

// Skips the rest of an array after `done` elements were read: extra elements are ignored.
void skipRestOfArray(Cursor &c)
{
    // Later versions may add elements; each extra one is skipped whatever its kind, and the array
    // must then close.
    while (c.tryConsume(','))
        c.skipValue();
    c.expect(']');
}

ParamDesc readParamDesc(Cursor &c)
{
    // The eight fixed fields are required; flags and a literal are optional, so a shorter
    // descriptor keeps the defaults of ParamDesc.
    ParamDesc p;
    c.expect('[');
    readList(c, p.dataType, p.subType, p.direction, p.precision, p.scale, p.name, p.childPosition, p.size);
    if (c.tryConsume(',')) {
        p.flags = c.readInt32();
        // A literal is read only when the flag announces one and an element follows; the bit is
        // then cleared to match how appendParamDesc derives it from p.literal.
        if ((p.flags & dbx::Literal) && c.tryConsume(',')) {
            p.literal = c.readString();
            p.flags &= ~dbx::Literal;
        }
    }
    skipRestOfArray(c);
    return p;
}

std::vector<ParamDesc> readParameters(Cursor &c, const Limits &limits)
{
    // after {"parameters": -> [N,desc...]
    c.expect('[');
    // The count is checked before anything is stored, so a huge announced count allocates nothing;
    // a count of 2 followed by one descriptor throws "fewer", and one followed by three throws
    // "more".
    const std::int64_t n = c.readInt();
    if (n < 0 || std::uint64_t(n) > limits.maxElements)
        throw ProtocolError("malformed frame: bad parameter count");
    std::vector<ParamDesc> out;
    while (c.tryConsume(',')) {
        if (out.size() >= std::size_t(n))
            throw ProtocolError("malformed frame: more parameter descriptors than announced");
        out.push_back(readParamDesc(c));
    }
    c.expect(']');
    if (out.size() != std::size_t(n))
        throw ProtocolError("malformed frame: fewer parameter descriptors than announced");
    return out;
}

ColumnDesc readColumnDesc(Cursor &c)
{
    ColumnDesc d;
    c.expect('[');
    // The eighth element, direction, is optional and keeps its default when absent.
    readList(c, d.name, d.dataType, d.subType, d.precision, d.scale, d.size, d.flags);
    if (c.tryConsume(','))
        d.direction = c.readInt32();
    skipRestOfArray(c);
    return d;
}

TableFields readTableFields(Cursor &c)
{
    TableFields f;
    c.expect('[');
    readList(c, f.commandHandle, f.updatable);
    // These defaults stand when the peer sends only the command handle and updatable; rowHandle
    // keeps its default unless a third element is present.
    f.bcdFormat = 1; // what a peer means by sending fewer than four elements
    f.useDbxFlags = false;
    if (c.tryConsume(',')) {
        f.rowHandle = c.readInt32();
        if (c.tryConsume(',')) {
            f.bcdFormat = c.readInt32();
            if (c.tryConsume(','))
                f.useDbxFlags = c.readBool();
        }
    }
    skipRestOfArray(c);
    return f;
}

// After the "table" key: [{"fields":[...]},{"columns":[...]}] (objects in any order).
TablePart readTablePart(Cursor &c, const Limits &limits)
{
    // The fields object may be absent, leaving the defaults of TableFields, but a table without a
    // columns object is refused.
    TablePart t;
    bool haveColumns = false;
    c.expect('[');
    forEachElement(c, limits, [&](std::size_t) {
        c.expect('{');
        const std::string key = c.readKey();
        if (key == "fields") {
            t.fields = readTableFields(c);
        } else if (key == "columns") {
            c.expect('[');
            const std::int64_t n = c.readInt();
            // The column count is bounded by maxColumns rather than maxElements, and the number of
            // descriptors that follow must equal it exactly.
            if (n < 0 || std::uint64_t(n) > limits.maxColumns)
                throw ProtocolError("malformed frame: bad column count");
            while (c.tryConsume(',')) {
                if (t.columns.size() >= std::size_t(n))
                    throw ProtocolError("malformed frame: more columns than announced");
                t.columns.push_back(readColumnDesc(c));
            }
            c.expect(']');
            if (t.columns.size() != std::size_t(n))
                throw ProtocolError("malformed frame: fewer columns than announced");
            haveColumns = true;
        } else {
            c.skipValue();
        }
        // Only the first key of each object is interpreted; any further key/value pairs in the
        // same object are skipped.
        while (c.tryConsume(',')) {
            c.readKey();
            c.skipValue();
        }
        c.expect('}');
    });
    if (!haveColumns)
        throw ProtocolError("malformed frame: table without columns");
    return t;
}

// After the "data" key: [count(,bytes)]
DataBlock readDataArray(Cursor &c, const Limits &limits)
{
    // The count is signed: DataBlock::block stores the byte count as positive when more blocks
    // follow and negative for the last one.
    DataBlock d;
    c.expect('[');
    std::string_view bytes;
    bool comma = false;
    d.count = c.readPayload(bytes, comma);
    // The minimum int64 is refused first because negating it overflows; otherwise the magnitude is
    // bounded, so -5 passes as 5 and any count whose size exceeds maxFrameBytes throws.
    if (d.count == std::numeric_limits<std::int64_t>::min() || std::uint64_t(d.count < 0 ? -d.count : d.count) > limits.maxFrameBytes)
        throw ProtocolError("malformed frame: data count out of range");
    d.hasComma = comma;
    d.bytes.assign(bytes);
    c.expect(']');
    return d;
}

// {"data":[...]} as one object (the cursor is before '{').
DataBlock readDataObject(Cursor &c, const Limits &limits)
{
    // Used for the block that follows a table part in an execute request, which has its own braces
    // and key.
    c.expect('{');
    c.expectKey("data");
    DataBlock d = readDataArray(c, limits);
    c.expect('}');
    return d;
}

// Only the first element is the handle; any others are skipped.
std::int32_t readHandleObjectValue(Cursor &c)
{
    c.expect('[');
    const std::int32_t h = c.readInt32();
    skipRestOfArray(c);
    return h;
}

// Closes the outer object and requires that nothing follows it in the frame, whitespace aside.
void expectFrameEnd(Cursor &c)
{
    c.expect('}');
    if (!c.atEnd())
        throw ProtocolError("malformed frame: bytes after the end of the frame");
}

// Opens {"<first>":[ and returns the first key.
std::string openFrame(Cursor &c)
{
    c.expect('{');
    return c.readKey();
}

ErrorReply readErrorBody(Cursor &c, const Limits &limits)
{
    (void)limits;
    // Keys may come in any order and unknown ones are skipped; a missing name stays empty, and
    // code is clamped into int32, so 5000000000 becomes 2147483647.
    ErrorReply e;
    e.name.clear();
    c.expect('{');
    if (!c.tryConsume('}')) {
        do {
            const std::string key = c.readKey();
            if (key == "name")
                e.name = c.readString();
            else if (key == "code")
                e.code = std::int32_t(std::max<std::int64_t>(std::numeric_limits<std::int32_t>::min(),
                                                             std::min<std::int64_t>(std::numeric_limits<std::int32_t>::max(), c.readInt())));
            else if (key == "message")
                e.message = c.readString();
            else
                c.skipValue();
        } while (c.tryConsume(','));
        c.expect('}');
    }
    return e;
}

// Metadata and callback frames carry a length-prefixed JSON text; a negative length is refused
// here, unlike a data block, and the length is returned to the caller.
std::int64_t readMetadataLike(Cursor &c, std::string &json, const Limits &limits)
{
    c.expect('[');
    std::string_view bytes;
    bool comma;
    const std::int64_t n = c.readPayload(bytes, comma);
    if (n < 0 || std::uint64_t(n) > limits.maxFrameBytes)
        throw ProtocolError("malformed frame: bad length");
    json.assign(bytes);
    c.expect(']');
    return n;
}

} // namespace

// ---------------------------------------------------------------- DataBlock

DataBlock DataBlock::row(std::string bytes)
{
    // A parameter row always uses the positive byte count.
    DataBlock d;
    d.count = std::int64_t(bytes.size());
    d.bytes = std::move(bytes);
    return d;
}

// The sign marks the last block: 3 bytes with more following give count 3, a final 3 bytes give
// -3, and an empty final block gives 0.
DataBlock DataBlock::block(std::string bytes, bool more)
{
    DataBlock d;
    const auto n = std::int64_t(bytes.size());
    d.count = more ? n : -n;
    d.bytes = std::move(bytes);
    return d;
}

// Same count as block, written in the stream-chunk form with its 9-byte count field.
DataBlock DataBlock::chunk(std::string bytes, bool more)
{
    DataBlock d = block(std::move(bytes), more);
    d.padded = true;
    return d;
}

// With hasComma false and no bytes, appendDataObject writes only the count.
DataBlock DataBlock::emptyReader()
{
    DataBlock d;
    d.hasComma = false;
    return d;
}

// ---------------------------------------------------------------- writers: requests

std::string encode(const ConnectRequest &m)
{
    // The connection properties form one object as the single params element, written in the order
    // they are stored.
    std::string out = openRequest("connect");
    out.push_back('{');
    bool first = true;
    for (const auto &[k, v] : m.properties) {
        if (!first)
            out.push_back(',');
        first = false;
        appendString(out, k);
        out.push_back(':');
        appendString(out, v);
    }
    out += "}]}";
    return out;
}

std::string encode(const DisconnectRequest &m) { return request("disconnect", m.connectionHandle); }

std::string encode(const PrepareRequest &m)
{
    // The parameters object is appended only when present and closes its own braces before "]}".
    std::string out = openRequest("prepare", m.commandHandle, m.updatable, m.commandType, m.text);
    if (m.parameters) {
        out.push_back(',');
        appendParameters(out, *m.parameters);
    }
    out += "]}";
    return out;
}

std::string encode(const ExecuteRequest &m)
{
    // The command is sent either as a handle to a prepared command or as a fields array that
    // carries the text; the parts that follow must stay in this order for parseRequest.
    std::string out = openRequest("execute");
    if (m.unprepared) {
        out += "{\"fields\":[";
        appendList(out, m.commandHandle, m.unprepared->updatable, m.unprepared->commandType, m.unprepared->text);
        out += "]}";
    } else {
        out += frame("handle", m.commandHandle);
    }
    if (m.parameters) {
        out.push_back(',');
        appendParameters(out, *m.parameters);
    }
    if (m.row) {
        out.push_back(',');
        appendDataObject(out, DataBlock::row(*m.row));
    }
    // Each input table is followed directly by its first data block with no comma, which the
    // execute parser relies on.
    for (const InputTable &t : m.tables) {
        out.push_back(',');
        appendTablePart(out, t.table);
        appendDataObject(out, t.firstBlock);
    }
    out += "]}";
    return out;
}

// Element orders here must match readList in parseRequest exactly, since those fields are read by
// position.
std::string encode(const NextRequest &m) { return request("next", m.rowHandle, m.position, m.commandHandle); }

std::string encode(const MoreBlobRequest &m)
{
    return request("more_blob", m.commandHandle, m.blobHandle, m.row, m.ordinal, m.isParameterRow, m.rowHandle);
}

std::string encode(const ReaderCloseRequest &m) { return request("reader_close", m.rowHandle, m.commandHandle); }
std::string encode(const CommandCloseRequest &m) { return request("command_close", m.commandHandle); }
std::string encode(const NextResultRequest &m) { return request("next_result", m.commandHandle); }
std::string encode(const TxBeginRequest &m) { return request("txbegin", m.isolation); }
std::string encode(const TxEndRequest &m) { return request("txend", m.commit, m.transactionHandle); }
std::string encode(const VendorPropertyRequest &m) { return request("vendor_property", m.name); }

// ---------------------------------------------------------------- writers: replies

std::string encode(const ConnectReply &m)
{
    return frame("result", m.connectionHandle, m.productName, m.protocolVersion);
}

std::string encode(const PrepareReply &m)
{
    // The fields object is fixed and never read by readPrepareResult, which skips unknown keys.
    std::string out = "{\"result\":[" + frame("handle", m.commandHandle) + ",{\"fields\":[0,false]}";
    if (!m.parameters.empty()) {
        out.push_back(',');
        appendParameters(out, m.parameters);
    }
    out += "]}";
    return out;
}

std::string encode(const ExecuteReply &m)
{
    // Each optional part is written only when present, so a reply with none of them is
    // {"result":[]}.
    std::string out = "{\"result\":[";
    bool first = true;
    auto sep = [&] {
        if (!first)
            out.push_back(',');
        first = false;
    };
    if (m.rowsAffected) {
        sep();
        out += frame("rows", *m.rowsAffected);
    }
    if (m.commandHandle) {
        sep();
        out += frame("handle", *m.commandHandle);
    }
    if (m.parameters) {
        sep();
        appendParameters(out, *m.parameters);
    }
    if (m.row) {
        sep();
        appendDataObject(out, *m.row);
    }
    for (const TablePart &t : m.tables) {
        sep();
        appendTablePart(out, t);
    }
    out += "]}";
    return out;
}

std::string encode(const ExecuteReply &m, const std::vector<DataBlock> &firstBlocks)
{
    // The first blocks of the readers follow the result frame as separate data frames, with commas
    // between those blocks but none after the result; for two readers:
    // {"result":[...]}{"data":[...]},{"data":[...]}.
    std::string out = encode(m);
    for (std::size_t i = 0; i < firstBlocks.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        appendDataObject(out, firstBlocks[i]);
    }
    return out;
}

std::string encode(const MoreBlobReply &m)
{
    std::string out = "{\"result\":[";
    appendDataObject(out, m.chunk);
    out += "]}";
    return out;
}

// A fixed answer; readResult skips all of its elements and keeps none of them.
std::string encode(const NextResultReply &) { return "{\"result\":[false,0,false,-1]}"; }
std::string encode(const TxBeginReply &m) { return frame("result", m.transactionHandle); }
std::string encode(const TxEndReply &) { return "{\"result\":[]}"; }
std::string encode(const VendorPropertyReply &m) { return frame("result", m.value); }

// Parsers take the error body and then tryConsume the outer brace, so frames with or without it
// are accepted.
std::string encode(const ErrorReply &m)
{
    // The outer object stays open, as every platform peer writes it.
    std::string out = "{\"error\":{\"name\":";
    appendString(out, m.name);
    out += ",\"code\":";
    appendInt(out, m.code);
    out += ",\"message\":";
    appendString(out, m.message);
    out.push_back('}');
    return out;
}

std::string encode(const MoreBlobPull &m)
{
    return frame("more_blob", m.commandHandle, m.blobHandle, m.row, m.ordinal, m.rowHandle);
}

std::string encode(const NextPull &m) { return frame("next", m.rowHandle, m.position, m.commandHandle); }

namespace {
// The unpadded payload form: the JSON text's byte length, a comma and the text itself.
std::string lengthPrefixed(const char *key, const std::string &json)
{
    std::string out = "{\"";
    out += key;
    out += "\":[";
    appendPayload(out, std::int64_t(json.size()), json);
    out += "]}";
    return out;
}
} // namespace

// Callback and metadata frames differ only in their key.
std::string encode(const CallbackPull &m) { return lengthPrefixed("callback", m.json); }
std::string encode(const MetadataFrame &m) { return lengthPrefixed("metadata", m.json); }

std::string encode(const DataBlock &m)
{
    std::string out;
    appendDataObject(out, m);
    return out;
}

// ---------------------------------------------------------------- parsers

namespace {

ClientMessage parseRequest(Cursor &c, const Limits &limits)
{
    // {"method":"name","params":[...]} - both keys literally in this order.
    const std::string method = c.readString();
    c.expect(',');
    c.expectKey("params");
    c.expect('[');
    ClientMessage result;
    // Properties are kept as a list in received order, so duplicate keys survive; their number is
    // capped at maxElements.
    if (method == "connect") {
        ConnectRequest r;
        c.expect('{');
        if (!c.tryConsume('}')) {
            do {
                if (r.properties.size() >= limits.maxElements)
                    throw ProtocolError("malformed frame: too many connection properties");
                std::string k = c.readKey();
                std::string v = c.readString();
                r.properties.emplace_back(std::move(k), std::move(v));
            } while (c.tryConsume(','));
            c.expect('}');
        }
        c.expect(']');
        result = std::move(r);
    } else if (method == "disconnect") {
        DisconnectRequest r;
        // The handle is optional; an empty array leaves the default of DisconnectRequest.
        if (c.peek() != ']')
            r.connectionHandle = c.readInt32();
        skipRestOfArray(c);
        result = r;
    } else if (method == "prepare") {
        PrepareRequest r;
        readList(c, r.commandHandle, r.updatable, r.commandType, r.text);
        if (c.tryConsume(',')) {
            c.expect('{');
            c.expectKey("parameters");
            r.parameters = readParameters(c, limits);
            c.expect('}');
        }
        c.expect(']');
        result = std::move(r);
    } else if (method == "execute") {
        // Each element of params is a single-key object; the loop runs while a comma follows, and
        // at least one element is required since the first '{' is expected unconditionally.
        ExecuteRequest r;
        bool haveCommand = false;
        bool more = true;
        std::size_t parts = 0;
        while (more) {
            if (++parts > limits.maxElements)
                throw ProtocolError("malformed frame: too many execute parts");
            c.expect('{');
            const std::string key = c.readKey();
            if (key == "handle") {
                r.commandHandle = readHandleObjectValue(c);
                haveCommand = true;
                c.expect('}');
            } else if (key == "fields") {
                ExecuteRequest::Unprepared u;
                c.expect('[');
                // The fields form carries the command handle as its first element, so it sets
                // commandHandle as the handle form does.
                readList(c, r.commandHandle, u.updatable, u.commandType, u.text);
                skipRestOfArray(c);
                r.unprepared = std::move(u);
                haveCommand = true;
                c.expect('}');
            } else if (key == "parameters") {
                r.parameters = readParameters(c, limits);
                c.expect('}');
            } else if (key == "data") {
                DataBlock d = readDataArray(c, limits);
                // A parameter row has no continuation blocks, so only a zero or positive count is
                // valid.
                if (d.count < 0)
                    throw ProtocolError("malformed frame: negative parameter row length");
                r.row = std::move(d.bytes);
                c.expect('}');
            } else if (key == "table") {
                InputTable t;
                t.table = readTablePart(c, limits);
                c.expect('}');
                // The first block follows the table object without a comma.
                t.firstBlock = readDataObject(c, limits);
                r.tables.push_back(std::move(t));
            } else {
                c.skipValue();
                c.expect('}');
            }
            more = c.tryConsume(',');
        }
        c.expect(']');
        // Parameters, rows or tables without either a handle or a fields object are refused.
        if (!haveCommand)
            throw ProtocolError("malformed frame: execute without a command");
        result = std::move(r);
    } else if (method == "next") {
        NextRequest r;
        readList(c, r.rowHandle, r.position, r.commandHandle);
        skipRestOfArray(c);
        result = r;
    } else if (method == "more_blob") {
        MoreBlobRequest r;
        readList(c, r.commandHandle, r.blobHandle, r.row, r.ordinal, r.isParameterRow, r.rowHandle);
        skipRestOfArray(c);
        result = r;
    } else if (method == "reader_close") {
        ReaderCloseRequest r;
        readList(c, r.rowHandle, r.commandHandle);
        skipRestOfArray(c);
        result = r;
    } else if (method == "command_close") {
        CommandCloseRequest r;
        r.commandHandle = c.readInt32();
        skipRestOfArray(c);
        result = r;
    } else if (method == "next_result") {
        NextResultRequest r;
        r.commandHandle = c.readInt32();
        skipRestOfArray(c);
        result = r;
    } else if (method == "txbegin") {
        TxBeginRequest r;
        r.isolation = c.readInt32();
        skipRestOfArray(c);
        result = r;
    } else if (method == "txend") {
        TxEndRequest r;
        readList(c, r.commit, r.transactionHandle);
        skipRestOfArray(c);
        result = r;
    } else if (method == "vendor_property") {
        VendorPropertyRequest r;
        r.name = c.readString();
        skipRestOfArray(c);
        result = std::move(r);
    } else {
        // Unknown methods are not refused: their params are skipped and only the name is kept for
        // the caller to answer.
        forEachElement(c, limits, [&](std::size_t) { c.skipValue(); });
        result = UnknownRequest{method};
    }
    // Every request branch must leave the cursor just before the outer closing brace.
    expectFrameEnd(c);
    return result;
}

} // namespace

// A server reading from a client also accepts data frames, error frames and metadata frames; any
// other first key is refused.
ClientMessage parseClientMessage(const Frame &frame, const Limits &limits)
{
    Cursor c(frame.bytes, limits);
    const std::string key = openFrame(c);
    if (key == "method")
        return parseRequest(c, limits);
    if (key == "data") {
        DataBlock d = readDataArray(c, limits);
        expectFrameEnd(c);
        return d;
    }
    if (key == "error") {
        ErrorReply e = readErrorBody(c, limits);
        // The closing brace is optional here because peers write error frames with the outer
        // object still open.
        c.tryConsume('}');
        return e;
    }
    if (key == "metadata") {
        MetadataFrame m;
        readMetadataLike(c, m.json, limits);
        expectFrameEnd(c);
        return m;
    }
    throw ProtocolError("malformed frame: a request must start with \"method\"");
}

namespace {

ExecuteReply readExecuteResult(Cursor &c, const Limits &limits)
{
    ExecuteReply r;
    // Cleared so that a reply without a rows object can be told apart from zero rows affected.
    r.rowsAffected.reset();
    // Parts are single-key objects in any order; several tables may appear, bounded by
    // maxElements, and a later rows, parameters, data or handle replaces an earlier one.
    forEachElement(c, limits, [&](std::size_t) {
        c.expect('{');
        const std::string key = c.readKey();
        if (key == "rows") {
            c.expect('[');
            r.rowsAffected = c.readInt();
            skipRestOfArray(c);
        } else if (key == "parameters") {
            r.parameters = readParameters(c, limits);
        } else if (key == "data") {
            r.row = readDataArray(c, limits);
        } else if (key == "table") {
            if (r.tables.size() >= limits.maxElements)
                throw ProtocolError("malformed frame: too many tables");
            r.tables.push_back(readTablePart(c, limits));
        } else if (key == "handle") {
            r.commandHandle = readHandleObjectValue(c);
        } else {
            c.skipValue(); // "session" and anything newer
        }
        while (c.tryConsume(',')) {
            c.readKey();
            c.skipValue();
        }
        c.expect('}');
    });
    return r;
}

PrepareReply readPrepareResult(Cursor &c, const Limits &limits)
{
    PrepareReply r;
    // The handle is the one required part of a prepare reply; parameters stay empty when absent.
    bool haveHandle = false;
    forEachElement(c, limits, [&](std::size_t) {
        c.expect('{');
        const std::string key = c.readKey();
        if (key == "handle") {
            r.commandHandle = readHandleObjectValue(c);
            haveHandle = true;
        } else if (key == "parameters") {
            r.parameters = readParameters(c, limits);
        } else {
            c.skipValue();
        }
        while (c.tryConsume(',')) {
            c.readKey();
            c.skipValue();
        }
        c.expect('}');
    });
    if (!haveHandle)
        throw ProtocolError("malformed frame: prepare reply without a command handle");
    return r;
}

ServerMessage readResult(Cursor &c, Expect expect, const Limits &limits)
{
    // The result array has no tag of its own, so the caller's Expect value names the request it
    // answers.
    c.expect('[');
    switch (expect) {
    case Expect::Connect: {
        ConnectReply r;
        r.connectionHandle = c.readInt32();
        r.productName.clear();
        // A bare handle means the defaults: an empty product name and protocol version 1.
        r.protocolVersion = 1;
        if (c.tryConsume(',')) {
            r.productName = c.readString();
            if (c.tryConsume(','))
                r.protocolVersion = c.readInt32();
        }
        skipRestOfArray(c);
        return r;
    }
    case Expect::Prepare:
        return readPrepareResult(c, limits);
    case Expect::Execute:
        return readExecuteResult(c, limits);
    case Expect::MoreBlob: {
        MoreBlobReply r;
        bool have = false;
        // Unlike the execute and prepare parts, each object here is read without skipping extra
        // keys, so a second key makes expect('}') throw.
        forEachElement(c, limits, [&](std::size_t) {
            c.expect('{');
            const std::string key = c.readKey();
            if (key == "data") {
                r.chunk = readDataArray(c, limits);
                have = true;
            } else {
                c.skipValue();
            }
            c.expect('}');
        });
        if (!have)
            throw ProtocolError("malformed frame: more_blob reply without data");
        return r;
    }
    case Expect::NextResult:
        forEachElement(c, limits, [&](std::size_t) { c.skipValue(); });
        return NextResultReply{};
    case Expect::TxBegin: {
        TxBeginReply r;
        r.transactionHandle = c.readInt32();
        skipRestOfArray(c);
        return r;
    }
    case Expect::TxEnd:
        forEachElement(c, limits, [&](std::size_t) { c.skipValue(); });
        return TxEndReply{};
    case Expect::VendorProperty: {
        VendorPropertyReply r;
        // An empty result leaves the value at the default of VendorPropertyReply.
        if (c.peek() != ']')
            r.value = c.readString();
        skipRestOfArray(c);
        return r;
    }
    case Expect::Next:
        break;
    }
    // Next has no result shape, since fetched rows arrive as data frames, so a result frame is
    // refused there as well.
    throw ProtocolError("malformed frame: a result where a data frame was expected");
}

} // namespace

// Each frame is classified by its first key; unlike the client-side parser, an unknown key is not
// an error and is returned as OtherFrame with that key.
ServerMessage parseServerMessage(const Frame &frame, Expect expect, const Limits &limits)
{
    Cursor c(frame.bytes, limits);
    const std::string key = openFrame(c);
    if (key == "error") {
        ErrorReply e = readErrorBody(c, limits);
        c.tryConsume('}');
        return e;
    }
    if (key == "result") {
        // expectFrameEnd then requires the closing brace of the result frame and nothing after it.
        ServerMessage m = readResult(c, expect, limits);
        expectFrameEnd(c);
        return m;
    }
    if (key == "data") {
        DataBlock d = readDataArray(c, limits);
        expectFrameEnd(c);
        return d;
    }
    // A server-initiated pull: the fields are read by position and have no isParameterRow element,
    // unlike MoreBlobRequest.
    if (key == "more_blob") {
        MoreBlobPull p;
        c.expect('[');
        readList(c, p.commandHandle, p.blobHandle, p.row, p.ordinal, p.rowHandle);
        skipRestOfArray(c);
        expectFrameEnd(c);
        return p;
    }
    if (key == "next") {
        NextPull p;
        c.expect('[');
        readList(c, p.rowHandle, p.position, p.commandHandle);
        skipRestOfArray(c);
        expectFrameEnd(c);
        return p;
    }
    if (key == "callback") {
        CallbackPull p;
        readMetadataLike(c, p.json, limits);
        expectFrameEnd(c);
        return p;
    }
    if (key == "metadata") {
        MetadataFrame m;
        readMetadataLike(c, m.json, limits);
        expectFrameEnd(c);
        return m;
    }
    return OtherFrame{key};
}

} // namespace dsnap
