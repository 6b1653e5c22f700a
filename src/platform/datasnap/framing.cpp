/*
 * Reads and writes the JSON-like frames exchanged with the peer. The append functions build
 * outgoing text: they escape strings so that only printable ASCII goes out, and they write a
 * payload as a decimal byte count, a comma and the raw bytes. FrameReader accepts bytes in any
 * split through feed. On each call to next it resumes a byte scanner that finds where a top-level
 * frame ends, skips binary payloads by their count and sets the kind from the first key. Cursor
 * then parses one complete frame; both enforce Limits and throw ProtocolError.
 */
#include "platform/datasnap/framing.h"

#include "platform/datasnap/error.h"
#include "platform/datasnap/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace dsnap {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

FrameKind kindOf(std::string_view key)
{
    if (key == "method") return FrameKind::Method;
    if (key == "result") return FrameKind::Result;
    if (key == "error") return FrameKind::Error;
    if (key == "data") return FrameKind::Data;
    if (key == "more_blob") return FrameKind::MoreBlob;
    if (key == "next") return FrameKind::Next;
    if (key == "callback") return FrameKind::Callback;
    if (key == "metadata") return FrameKind::Metadata;
    return FrameKind::Other;
}

// Under these keys a '[' opens a payload, a byte count followed by raw bytes that need not be
// valid JSON text.
bool isPayloadKey(std::string_view key) { return key == "data" || key == "metadata" || key == "callback"; }

} // namespace

// ---------------------------------------------------------------- writers

void appendEscapedUnit(std::string &out, char16_t u, bool escapeSlash)
{
    static const char hex[] = "0123456789ABCDEF";
    switch (u) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case 0x08: out += "\\b"; return;
    case 0x0C: out += "\\f"; return;
    case 0x0A: out += "\\n"; return;
    case 0x0D: out += "\\r"; return;
    case 0x09: out += "\\t"; return;
    case '/':
        if (escapeSlash) {
            out += "\\/";
            return;
        }
        break;
    default: break;
    }
    if (u >= 0x20 && u < 0x80) {
        out.push_back(char(u));
        return;
    }
    const char buf[6] = {'\\', 'u', hex[(u >> 12) & 0xF], hex[(u >> 8) & 0xF], hex[(u >> 4) & 0xF], hex[u & 0xF]};
    out.append(buf, 6);
}

void appendString16(std::string &out, std::u16string_view text)
{
    out.push_back('"');
    for (char16_t u : text)
        appendEscapedUnit(out, u, false);
    out.push_back('"');
}

// Pure ASCII is escaped byte by byte. Otherwise the whole text is first converted with fromUtf8,
// so each character gets UTF-16 escapes rather than one escape per UTF-8 byte.
void appendString(std::string &out, std::string_view utf8)
{
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        appendString16(out, fromUtf8(utf8));
        return;
    }
    out.push_back('"');
    for (char c : utf8)
        appendEscapedUnit(out, char16_t(static_cast<unsigned char>(c)), false);
    out.push_back('"');
}

void appendInt(std::string &out, std::int64_t v) { out += std::to_string(v); }
void appendBool(std::string &out, bool v) { out += v ? "true" : "false"; }

// With padded set, the count is space-filled to nine characters, so 42 becomes "42       ,". The
// scanner's CountPad state and readPayload both accept this, and longer counts are left as they
// are.
void appendPayload(std::string &out, std::int64_t count, std::string_view bytes, bool padded)
{
    std::string n = std::to_string(count);
    if (padded && n.size() < 9)
        n.append(9 - n.size(), ' ');
    out += n;
    out.push_back(',');
    out.append(bytes);
}

// ---------------------------------------------------------------- Cursor

void Cursor::fail(const char *what) const
{
    throw ProtocolError(std::string("malformed frame: ") + what + " at offset " + std::to_string(m_i));
}

void Cursor::skipWs()
{
    while (m_i < m_s.size() && isBlank(m_s[m_i]))
        ++m_i;
}

bool Cursor::atEnd()
{
    skipWs();
    return m_i >= m_s.size();
}

char Cursor::peek()
{
    skipWs();
    return m_i < m_s.size() ? m_s[m_i] : '\0';
}

// peek returns '\0' at the end of input, so the bound check stops tryConsume('\0') from succeeding
// there.
bool Cursor::tryConsume(char c)
{
    if (peek() == c && m_i < m_s.size()) {
        ++m_i;
        return true;
    }
    return false;
}

void Cursor::expect(char c)
{
    if (!tryConsume(c)) {
        char msg[32] = "expected '?'";
        msg[10] = c;
        fail(msg);
    }
}

// Bytes that are not escapes are widened one by one into UTF-16 units, so bytes of 0x80 and above
// are not UTF-8 decoded. The length limit counts raw bytes consumed, escapes included.
std::u16string Cursor::readString16()
{
    expect('"');
    std::u16string out;
    const std::size_t start = m_i;
    while (true) {
        if (m_i >= m_s.size())
            fail("unterminated string");
        if (m_i - start > m_limits.maxStringBytes)
            fail("string too long");
        const auto b = static_cast<unsigned char>(m_s[m_i++]);
        if (b == '"')
            break;
        if (b != '\\') {
            out.push_back(char16_t(b));
            continue;
        }
        if (m_i >= m_s.size())
            fail("unterminated escape");
        const char e = m_s[m_i++];
        switch (e) {
        case 'b': out.push_back(0x08); break;
        case 'f': out.push_back(0x0C); break;
        case 'n': out.push_back(0x0A); break;
        case 'r': out.push_back(0x0D); break;
        case 't': out.push_back(0x09); break;
        case 'u': {
            if (m_s.size() - m_i < 4)
                fail("short \\u escape");
            char16_t u = 0;
            for (int k = 0; k < 4; ++k) {
                const char h = m_s[m_i++];
                int v;
                if (h >= '0' && h <= '9') v = h - '0';
                else if (h >= 'a' && h <= 'f') v = h - 'a' + 10;
                else if (h >= 'A' && h <= 'F') v = h - 'A' + 10;
                else fail("bad hex digit in \\u escape");
                u = char16_t((u << 4) | v);
            }
            out.push_back(u);
            break;
        }
        default: out.push_back(char16_t(static_cast<unsigned char>(e))); break;
        }
    }
    fixSurrogates(out.data(), out.size());
    return out;
}

std::string Cursor::readString() { return toUtf8(readString16()); }

std::string Cursor::readKey()
{
    std::string k = readString();
    expect(':');
    return k;
}

void Cursor::expectKey(std::string_view key)
{
    const std::size_t at = m_i;
    if (readKey() != key) {
        m_i = at;
        fail((std::string("expected key \"") + std::string(key) + "\"").c_str());
    }
}

// The bound is one higher for negatives, so -9223372036854775808 parses. The check rejects a digit
// before it overflows: unsigned 9223372036854775808 fails at its last digit because
// 922337203685477580 > (max - 8) / 10.
std::int64_t Cursor::readInt()
{
    skipWs();
    bool neg = false;
    if (m_i < m_s.size() && (m_s[m_i] == '-' || m_s[m_i] == '+')) {
        neg = m_s[m_i] == '-';
        ++m_i;
    }
    if (m_i >= m_s.size() || m_s[m_i] < '0' || m_s[m_i] > '9')
        fail("expected a number");
    std::uint64_t v = 0;
    const std::uint64_t max = neg ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                  : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    while (m_i < m_s.size() && m_s[m_i] >= '0' && m_s[m_i] <= '9') {
        const unsigned d = unsigned(m_s[m_i] - '0');
        if (v > (max - d) / 10)
            fail("number out of range");
        v = v * 10 + d;
        ++m_i;
    }
    if (m_i < m_s.size() && (m_s[m_i] == '.' || m_s[m_i] == 'e' || m_s[m_i] == 'E'))
        fail("fractions and exponents are not allowed in frames");
    return neg ? std::int64_t(0 - v) : std::int64_t(v);
}

std::int32_t Cursor::readInt32()
{
    const std::int64_t v = readInt();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        fail("32-bit number out of range");
    return std::int32_t(v);
}

bool Cursor::readBool()
{
    skipWs();
    if (m_s.substr(m_i, 4) == "true") {
        m_i += 4;
        return true;
    }
    if (m_s.substr(m_i, 5) == "false") {
        m_i += 5;
        return false;
    }
    fail("expected true or false");
}

// The magnitude of a negative count is used as the length. A missing comma is allowed only for a
// count of zero, and hadComma tells the caller which form was present.
std::int64_t Cursor::readPayload(std::string_view &bytes, bool &hadComma)
{
    const std::int64_t count = readInt();
    while (m_i < m_s.size() && m_s[m_i] == ' ')
        ++m_i;
    bytes = {};
    hadComma = false;
    if (m_i < m_s.size() && m_s[m_i] == ',') {
        ++m_i;
        hadComma = true;
        if (count == std::numeric_limits<std::int64_t>::min())
            fail("byte count out of range");
        const auto n = std::uint64_t(count < 0 ? -count : count);
        // Comparing with what remains of the input keeps the count from reaching past the frame.
        if (n > m_limits.maxFrameBytes || n > m_s.size() - m_i)
            fail("byte count exceeds the frame");
        bytes = m_s.substr(m_i, std::size_t(n));
        m_i += std::size_t(n);
    } else if (count != 0) {
        fail("byte count without bytes");
    }
    return count;
}

// Walks over one value without building it, bounded by maxDepth. Under a payload key a '[' is read
// as count and bytes, so raw bytes are never taken for JSON.
void Cursor::skipValue(int depth)
{
    if (depth > m_limits.maxDepth)
        fail("nesting too deep");
    const char c = peek();
    if (c == '{') {
        ++m_i;
        if (tryConsume('}'))
            return;
        do {
            const std::string key = readKey();
            if (isPayloadKey(key) && peek() == '[') {
                ++m_i;
                std::string_view bytes;
                bool comma;
                readPayload(bytes, comma);
                expect(']');
            } else {
                skipValue(depth + 1);
            }
        } while (tryConsume(','));
        expect('}');
    } else if (c == '[') {
        ++m_i;
        if (tryConsume(']'))
            return;
        do
            skipValue(depth + 1);
        while (tryConsume(','));
        expect(']');
    } else if (c == '"') {
        readString16();
    } else if (c == 't' || c == 'f') {
        readBool();
    } else if (c == 'n') {
        if (m_s.substr(m_i, 4) != "null")
            fail("unexpected token");
        m_i += 4;
    } else {
        readInt();
    }
}

// ---------------------------------------------------------------- FrameReader

FrameReader::FrameReader(Role role, const Limits &limits)
    : m_role(role), m_limits(limits), m_state(role == Role::Raw ? State::Between : State::Probe)
{
}

// The position inside the stream is no longer known, so feed and next throw from then on.
void FrameReader::fail(const std::string &what)
{
    m_state = State::Failed;
    throw ProtocolError("malformed stream: " + what);
}

void FrameReader::feed(const void *data, std::size_t n)
{
    if (m_state == State::Failed)
        throw ProtocolError("malformed stream: the connection is out of step");
    // Drops the consumed prefix only when at least 64 KiB of it, or all of the buffer, is consumed
    // and it is at least half the buffer; for example 70000 consumed of 100000 is erased, but
    // 70000 of 150000 is not. m_scan and m_frameStart shift by the same amount.
    if (m_start > 0 && (m_start >= 65536 || m_start == m_buf.size()) && m_start * 2 >= m_buf.size()) {
        m_buf.erase(0, m_start);
        m_scan -= m_start;
        m_frameStart -= std::min(m_frameStart, m_start);
        m_start = 0;
    }
    m_buf.append(static_cast<const char *>(data), n);
}

FrameReader::Event FrameReader::next(Frame &out)
{
    if (m_state == State::Failed)
        throw ProtocolError("malformed stream: the connection is out of step");
    if (m_state == State::Probe) {
        if (m_buf.size() - m_start < 5)
            return Event::NeedMore;
        const std::string_view head(m_buf.data() + m_start, 5);
        if (m_role == Role::Client) {
            if (head != kProbeReply)
                fail("the server did not accept the filter probe (transport filters are not supported)");
            m_start += 5;
            m_scan = m_start;
            m_state = State::Between;
            return Event::Probe;
        }
        // A server accepts the probe but does not require it; without the probe, the same bytes
        // are scanned as frames.
        m_state = State::Between;
        m_scan = m_start;
        if (head == kProbe) {
            m_start += 5;
            m_scan = m_start;
            return Event::Probe;
        }
    }
    if (!scan())
        return Event::NeedMore;
    out.kind = m_kind;
    // The bytes are copied because a later feed may erase or reallocate the buffer.
    out.bytes.assign(m_buf, m_frameStart, m_scan - m_frameStart);
    m_start = m_scan;
    // An error frame was returned when its inner object closed, leaving the outer '}' unread, and
    // m_skipBrace lets the scanner drop that one brace. After a data frame, one ',' between frames
    // is allowed in the same way.
    m_skipBrace = m_kind == FrameKind::Error;
    m_commaOk = m_kind == FrameKind::Data;
    return Event::Frame;
}

void FrameReader::beginFrame()
{
    m_frameStart = m_scan;
    m_depth = 1;
    m_stack[0] = '{';
    m_isError = false;
    m_firstKeyPending = true;
    m_lastWasString = false;
    m_payloadKey = false;
    m_expectPayload = false;
    m_kind = FrameKind::Other;
    m_state = State::InFrame;
    m_skipBrace = false;
    m_commaOk = false;
}

// Resumes at m_scan and returns true only when a frame closes, with m_frameStart..m_scan as its
// bytes. Blanks and legacy binary blocks between frames are consumed without producing a frame,
// and m_start moves past them so feed can discard them.
bool FrameReader::scan()
{
    const char *b = m_buf.data();
    const std::size_t end = m_buf.size();
    while (m_scan < end) {
        // The limit counts from the frame start, so it also bounds binary payloads inside a frame.
        if (m_state != State::Between && m_state != State::Legacy && m_scan - m_frameStart > m_limits.maxFrameBytes)
            fail("frame larger than " + std::to_string(m_limits.maxFrameBytes) + " bytes");
        const char c = b[m_scan];
        switch (m_state) {
        case State::Between:
            if (isBlank(c)) {
            } else if (c == '}' && m_skipBrace) {
                m_skipBrace = false;
            } else if (c == ',' && m_commaOk) {
                m_commaOk = false;
            } else if (c == '{') {
                beginFrame();
            } else if (static_cast<unsigned char>(c) == 0xB7) {
                m_state = State::Legacy;
                m_legacyNeed = 0;
                m_frameStart = m_scan;
                continue; // handled below with the header bytes
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(c));
                fail(std::string("unexpected byte ") + hex + " between frames");
            }
            ++m_scan;
            if (m_state == State::Between)
                m_start = m_scan;
            break;
        case State::Legacy: {
            // The header is this byte, a big-endian 32-bit length and a big-endian 32-bit minor
            // version. len - 4 body bytes follow, so a length of 4 means no body.
            if (m_legacyNeed == 0) {
                if (end - m_scan < 9)
                    return false;
                const auto *u = reinterpret_cast<const unsigned char *>(b + m_scan + 1);
                const std::uint32_t len = (std::uint32_t(u[0]) << 24) | (u[1] << 16) | (u[2] << 8) | u[3];
                const std::uint32_t minor = (std::uint32_t(u[4]) << 24) | (u[5] << 16) | (u[6] << 8) | u[7];
                if (minor == 0)
                    fail("legacy data store header with minor version 0");
                if (len < 4 || len > m_limits.maxFrameBytes)
                    fail("legacy data store header with a bad length");
                m_binaryLeft = len - 4;
                m_legacyNeed = 1;
                m_scan += 9;
            } else {
                const std::size_t take = std::size_t(std::min<std::uint64_t>(m_binaryLeft, end - m_scan));
                m_scan += take;
                m_binaryLeft -= take;
            }
            if (m_binaryLeft == 0) {
                m_state = State::Between;
                m_start = m_scan;
            }
            break;
        }
        // Tracks nesting and keys without parsing values. The flags for the previous token survive
        // blanks, so a ':' can check that a string came just before it and a '[' can check that it
        // follows a payload key.
        case State::InFrame: {
            const bool wasString = m_lastWasString;
            const bool payloadKey = m_payloadKey;
            m_lastWasString = false;
            m_payloadKey = false;
            ++m_scan;
            if (isBlank(c)) {
                m_lastWasString = wasString;
                m_payloadKey = payloadKey;
            } else if (c == '"') {
                m_state = State::InString;
                m_keyLen = 0;
            } else if (c == ':') {
                if (!wasString)
                    fail("':' without a key");
                // m_keyLen is -1 when the key had an escape or outgrew m_key, and such a key
                // matches nothing.
                const std::string_view key = m_keyLen >= 0 ? std::string_view(m_key, std::size_t(m_keyLen)) : std::string_view();
                if (m_firstKeyPending && m_depth == 1) {
                    m_firstKeyPending = false;
                    m_kind = kindOf(key);
                    m_isError = m_kind == FrameKind::Error;
                }
                m_payloadKey = isPayloadKey(key);
            } else if (c == '{' || c == '[') {
                if (m_depth >= m_limits.maxDepth || m_depth >= int(sizeof m_stack))
                    fail("nesting deeper than " + std::to_string(m_limits.maxDepth));
                m_stack[m_depth++] = c;
                if (c == '[' && payloadKey) {
                    m_state = State::Count;
                    m_count = 0;
                    m_countDigits = 0;
                    m_countNeg = false;
                }
            } else if (c == '}' || c == ']') {
                if (m_stack[m_depth - 1] != (c == '}' ? '{' : '['))
                    fail("mismatched brackets");
                --m_depth;
                // A frame ends when its outer object closes; an error frame ends earlier, when an
                // object inside it closes back to depth 1.
                if (m_depth == 0 || (m_isError && m_depth == 1 && c == '}')) {
                    m_state = State::Between;
                    return true;
                }
            } else if (c == ',' || c == '-' || c == '+' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) {
                if (m_firstKeyPending && m_depth == 1)
                    m_firstKeyPending = false;
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(c));
                fail(std::string("unexpected byte ") + hex + " in a frame");
            }
            break;
        }
        case State::InString:
            ++m_scan;
            if (c == '"') {
                m_state = State::InFrame;
                m_lastWasString = true;
            } else if (c == '\\') {
                m_state = State::StringEscape;
                m_keyLen = -1;
            } else if (m_keyLen >= 0) {
                if (m_keyLen < int(sizeof m_key))
                    m_key[m_keyLen++] = c;
                else
                    m_keyLen = -1;
            }
            break;
        // The escaped byte is skipped unread, so an escaped quote does not end the string.
        case State::StringEscape:
            ++m_scan;
            m_state = State::InString;
            break;
        // A count is an optional sign before any digit, leading blanks, digits, then padding
        // spaces where no more digits are accepted, then ',' or, for zero only, ']'. The sign is
        // kept in m_countNeg, but the bytes skipped follow the magnitude, as in readPayload.
        case State::Count:
        case State::CountPad:
            if (m_state == State::Count && m_countDigits == 0 && !m_countNeg && (c == '-' || c == '+')) {
                m_countNeg = c == '-';
                m_countDigits = -1; // sign seen
                ++m_scan;
            } else if (m_state == State::Count && c >= '0' && c <= '9') {
                if (m_countDigits < 0)
                    m_countDigits = 0;
                m_count = m_count * 10 + (c - '0');
                // Checked after every digit, so an endless digit run fails as soon as it passes
                // the limit.
                if (std::uint64_t(m_count) > m_limits.maxFrameBytes)
                    fail("byte count " + std::to_string(m_count) + "... exceeds the limit of "
                         + std::to_string(m_limits.maxFrameBytes));
                ++m_countDigits;
                ++m_scan;
            } else if (isBlank(c) && m_countDigits == 0) {
                ++m_scan; // blanks before the number
            } else if (c == ' ' && m_countDigits > 0) {
                m_state = State::CountPad;
                ++m_scan;
            } else if (c == ',' && m_countDigits > 0) {
                ++m_scan;
                m_binaryLeft = std::uint64_t(m_count);
                m_state = m_binaryLeft ? State::Binary : State::InFrame;
            } else if (c == ']' && m_countDigits > 0) {
                if (m_count != 0)
                    fail("byte count without bytes");
                // m_scan is not advanced, so InFrame sees this ']' and pops the stack.
                m_state = State::InFrame; // the ']' is handled there
            } else {
                fail("bad byte count");
            }
            break;
        // Skips whatever payload bytes are buffered without inspecting them, since they may
        // contain quotes or brackets.
        case State::Binary: {
            const std::size_t take = std::size_t(std::min<std::uint64_t>(m_binaryLeft, end - m_scan));
            m_scan += take;
            m_binaryLeft -= take;
            if (m_binaryLeft == 0)
                m_state = State::InFrame;
            break;
        }
        case State::Probe:
        case State::Failed:
            return false;
        }
    }
    return false;
}

} // namespace dsnap
