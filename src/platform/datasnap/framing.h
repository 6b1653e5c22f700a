#pragma once
// The framing layer: DBX JSON tokens, the incremental frame reader and the filter probe.
//
// Frames are self-delimiting JSON-like objects written back to back. Binary payloads follow
// a decimal byte count inside "data", "metadata" and "callback" arrays. Strings are Latin-1
// with \u escapes; our writers emit pure ASCII.

#include "platform/datasnap/limits.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dsnap {

// The filter probe a client sends first, and the "no filter" answer.
inline constexpr std::string_view kProbe{"\x05\x05\x05\x05\x05", 5};
inline constexpr std::string_view kProbeReply{"\x06\x00\x00\x00\x00", 5};

// ---- token writers (no whitespace, ASCII only) ----

// A framing string from UTF-8: escapes ", \, controls and every code unit >= 0x80 as
// \uXXXX (uppercase hex). Throws ProtocolError on invalid UTF-8.
void appendString(std::string &out, std::string_view utf8);
void appendString16(std::string &out, std::u16string_view text);
// One UTF-16 code unit of a string body, escaped as above; JSON text also escapes '/'.
void appendEscapedUnit(std::string &out, char16_t u, bool escapeSlash);
void appendInt(std::string &out, std::int64_t v);
void appendBool(std::string &out, bool v);
// n,<n bytes> as inside {"data":[...]}; padded = stream-chunk form with a 9-byte count field.
void appendPayload(std::string &out, std::int64_t count, std::string_view bytes, bool padded = false);

// ---- token reader over one complete frame ----

class Cursor {
public:
    Cursor(std::string_view frame, const Limits &limits = defaultLimits())
        : m_s(frame), m_limits(limits) {}

    void skipWs();
    bool atEnd();
    char peek();              // next non-blank byte, or 0 at the end
    bool tryConsume(char c);  // skips blanks first
    void expect(char c);
    std::string readString(); // Latin-1 + escapes, returned as UTF-8 (lone surrogates -> U+FFFD)
    std::u16string readString16();
    std::string readKey();    // a string followed by ':'
    void expectKey(std::string_view key);
    std::int64_t readInt();   // integers only; '+' tolerated
    std::int32_t readInt32();
    bool readBool();
    // After the '[' of a payload array: reads the count (trailing pad spaces allowed) and, when a
    // comma follows, |count| raw bytes. Leaves the cursor before the closing ']'.
    std::int64_t readPayload(std::string_view &bytes, bool &hadComma);
    // Skips one value of any kind, binary payloads included.
    void skipValue(int depth = 0);
    std::size_t position() const { return m_i; }
    std::string_view rest() const { return m_s.substr(m_i); }

private:
    [[noreturn]] void fail(const char *what) const;
    std::string_view m_s;
    const Limits &m_limits;
    std::size_t m_i = 0;
};

// ---- incremental frame reader ----

enum class FrameKind { Method, Result, Error, Data, MoreBlob, Next, Callback, Metadata, Other };

struct Frame {
    FrameKind kind = FrameKind::Other;
    std::string bytes; // the complete frame (an error frame without its missing brace)
};

// Fed with bytes as they arrive, in any split; yields complete frames. Knows the unbalanced
// error frame (complete after its inner object) and skips one stray '}' after it, the commas
// between the reader data frames that follow a result, and the legacy 0xB7 header.
// After a ProtocolError the stream position is lost and every later call throws again.
class FrameReader {
public:
    // Client: the first five bytes must be the probe reply. Server: five 0x05 bytes are the
    // probe (reported once by next()), anything else starts the first frame. Raw: no probe.
    enum class Role { Client, Server, Raw };
    enum class Event { NeedMore, Frame, Probe };

    explicit FrameReader(Role role = Role::Raw, const Limits &limits = defaultLimits());

    void feed(const void *data, std::size_t n);
    void feed(std::string_view bytes) { feed(bytes.data(), bytes.size()); }
    // Frame: `out` holds the next frame. Probe (server role): answer with kProbeReply.
    Event next(Frame &out);
    // Bytes received but not yet part of a returned frame.
    std::size_t buffered() const { return m_buf.size() - m_start; }

private:
    enum class State { Probe, Between, Legacy, InFrame, InString, StringEscape, Count, CountPad, Binary, Failed };
    [[noreturn]] void fail(const std::string &what);
    bool scan(); // true when a frame ended at m_scan
    void beginFrame();

    Role m_role;
    Limits m_limits;
    std::string m_buf;
    std::size_t m_start = 0; // first byte not yet returned
    std::size_t m_scan = 0;  // first byte not yet scanned
    State m_state;
    bool m_probeSeen = false;
    bool m_probePending = false;
    bool m_skipBrace = false;  // one stray '}' allowed (after an error frame)
    bool m_commaOk = false;    // a comma allowed (after a data frame)
    std::size_t m_frameStart = 0;
    // inside a frame
    char m_stack[256];
    int m_depth = 0;
    bool m_isError = false;
    bool m_firstKeyPending = false;
    char m_key[10];
    int m_keyLen = 0;          // -1 = longer than the keys we look for
    bool m_lastWasString = false;
    bool m_payloadKey = false; // key "data"/"metadata"/"callback" just seen
    bool m_expectPayload = false;
    std::int64_t m_count = 0;
    int m_countDigits = 0;
    bool m_countNeg = false;
    std::uint64_t m_binaryLeft = 0;
    std::uint32_t m_legacyNeed = 0;
    FrameKind m_kind = FrameKind::Other;
};

} // namespace dsnap
