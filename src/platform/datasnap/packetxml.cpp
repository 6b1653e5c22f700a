/*
 * Reads and writes the XML form of dataset packets. XmlScanner turns the bytes into start, end and
 * end-of-input events with raw attribute values. XmlDecoder drives it through a small state
 * machine over DATAPACKET, METADATA, FIELDS, PARAMS and ROWDATA: FIELD elements become columns,
 * PARAMS may supply a change log, and each ROW's attributes become sink calls. Columns reach the
 * sink once, when ROWDATA opens or at the end of input. If the change log reorders rows, the rows
 * are gathered in a ChangeLogOrder and handed to the sink only after the whole document is read.
 * The writer emits the metadata and one self-closing ROW per table row, in ASCII with character
 * references.
 */
#include "platform/datasnap/changelog.h"
#include "platform/datasnap/datetime.h"
#include "platform/datasnap/error.h"
#include "platform/datasnap/fieldcodec.h"
#include "platform/datasnap/packet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

namespace dsnap {
namespace {

// Every parse failure in this file goes through here, so all messages carry the same prefix;
// [[noreturn]] lets a switch case end with it, as the Boolean case of value() does.
[[noreturn]] void bad(const std::string &what) { throw ProtocolError("malformed XML dataset packet: " + what); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// A name runs until a tag delimiter, a quote or a blank, so any other byte (non-ASCII, ':', '.')
// is accepted without further checks; "< a>" yields an empty name and an error.
bool isNameChar(char c)
{
    return c != '=' && c != '>' && c != '/' && c != '<' && !isBlank(c) && c != '"' && c != '\'';
}

// Both views point into the scanned document, and m_attrs is cleared on every next(), so an Attr
// is valid only until the next event.
struct Attr {
    std::string_view name;
    std::string_view raw; // value before entity decoding
};

// A pull parser for the subset the packets use: elements with attributes, comments,
// processing instructions, a declaration; text between elements is ignored.
class XmlScanner {
public:
    // Start covers both "<a>" and "<a/>" (selfClosing() tells them apart); End comes only from an
    // explicit end tag, so a self-closing element produces no End.
    enum class Event { Start, End, Eof };

    // A leading UTF-8 BOM is dropped and remembered so the decoder treats text as UTF-8 whatever
    // the declaration says; m_limits is held by reference and must outlive the scanner.
    explicit XmlScanner(std::string_view s, const Limits &limits) : m_s(s), m_limits(limits)
    {
        if (m_s.substr(0, 3) == "\xEF\xBB\xBF") {
            m_s.remove_prefix(3);
            m_bom = true;
        }
    }

    bool bom() const { return m_bom; }
    // Filled only once next() has passed the XML declaration; the decoder reads it at the
    // DATAPACKET start tag, which comes after the declaration.
    const std::string &declaredEncoding() const { return m_encoding; }

    // Loops over markup that yields no event (comments, processing instructions, "<!...>"
    // declarations) until it reaches a start tag, an end tag or the end of input; attrs() then
    // describes only the tag just returned.
    Event next()
    {
        m_attrs.clear();
        while (true) {
            // Text between tags is never looked at: the search jumps straight to the next '<'.
            const std::size_t lt = m_s.find('<', m_i);
            if (lt == std::string_view::npos) {
                // End of input is an error while start tags with content are still open;
                // self-closing tags never raise the depth.
                if (m_depth != 0)
                    bad("document ends inside an element");
                return Event::Eof;
            }
            m_i = lt + 1;
            if (m_s.substr(m_i, 3) == "!--") {
                const std::size_t e = m_s.find("-->", m_i + 3);
                if (e == std::string_view::npos)
                    bad("unterminated comment");
                m_i = e + 3;
                continue;
            }
            // Only the encoding pseudo-attribute of a PI starting with "xml" is kept, e.g. <?xml
            // version="1.0" encoding='utf-8'?> sets m_encoding to "utf-8"; all other PIs are
            // skipped whole.
            if (m_i < m_s.size() && m_s[m_i] == '?') {
                const std::size_t e = m_s.find("?>", m_i);
                if (e == std::string_view::npos)
                    bad("unterminated processing instruction");
                const std::string_view pi = m_s.substr(m_i + 1, e - m_i - 1);
                if (pi.substr(0, 3) == "xml") {
                    const std::size_t enc = pi.find("encoding");
                    if (enc != std::string_view::npos) {
                        const std::size_t q = pi.find_first_of("\"'", enc);
                        if (q != std::string_view::npos) {
                            // The closing quote must match the opening one, so either quote style
                            // works.
                            const std::size_t q2 = pi.find(pi[q], q + 1);
                            if (q2 != std::string_view::npos)
                                m_encoding.assign(pi.substr(q + 1, q2 - q - 1));
                        }
                    }
                }
                m_i = e + 2;
                continue;
            }
            // Any other "<!" construct, such as a DOCTYPE, is skipped up to the first '>'.
            if (m_i < m_s.size() && m_s[m_i] == '!') {
                const std::size_t e = m_s.find('>', m_i);
                if (e == std::string_view::npos)
                    bad("unterminated declaration");
                m_i = e + 1;
                continue;
            }
            if (m_i < m_s.size() && m_s[m_i] == '/') {
                ++m_i;
                m_name = readName();
                skipBlanks();
                expect('>');
                // The end tag must name the innermost open element on m_stack; depth and stack
                // shrink together.
                if (m_depth == 0 || m_stack[std::size_t(m_depth - 1)] != m_name)
                    bad("mismatched end tag </" + std::string(m_name) + ">");
                --m_depth;
                m_stack.pop_back();
                return Event::End;
            }
            m_name = readName();
            while (true) {
                skipBlanks();
                if (m_i >= m_s.size())
                    bad("document ends inside a tag");
                // A self-closing tag is not pushed and does not count toward maxDepth.
                if (m_s[m_i] == '/') {
                    ++m_i;
                    expect('>');
                    m_selfClosing = true;
                    return Event::Start;
                }
                if (m_s[m_i] == '>') {
                    ++m_i;
                    m_selfClosing = false;
                    // The nesting limit is checked only when an element stays open, after the
                    // depth is raised.
                    if (++m_depth > m_limits.maxDepth)
                        bad("elements nested too deeply");
                    m_stack.push_back(m_name);
                    return Event::Start;
                }
                Attr a;
                a.name = readName();
                skipBlanks();
                expect('=');
                skipBlanks();
                // Values must be quoted; the raw bytes are kept with entities still encoded so
                // each caller decodes only what it uses.
                if (m_i >= m_s.size() || (m_s[m_i] != '"' && m_s[m_i] != '\''))
                    bad("attribute value without quotes");
                const char q = m_s[m_i++];
                const std::size_t e = m_s.find(q, m_i);
                if (e == std::string_view::npos)
                    bad("unterminated attribute value");
                a.raw = m_s.substr(m_i, e - m_i);
                m_i = e + 1;
                // Checked before the push, so a tag may carry at most maxColumns + 8 attributes.
                if (m_attrs.size() >= m_limits.maxColumns + 8)
                    bad("too many attributes");
                m_attrs.push_back(a);
            }
        }
    }

    std::string_view name() const { return m_name; }
    bool selfClosing() const { return m_selfClosing; }
    const std::vector<Attr> &attrs() const { return m_attrs; }
    int depth() const { return m_depth; }

private:
    void skipBlanks()
    {
        while (m_i < m_s.size() && isBlank(m_s[m_i]))
            ++m_i;
    }
    void expect(char c)
    {
        if (m_i >= m_s.size() || m_s[m_i] != c)
            bad(std::string("expected '") + c + "'");
        ++m_i;
    }
    // Throws when no name character is present, which also catches "=" or ">" where a name was
    // expected.
    std::string_view readName()
    {
        const std::size_t b = m_i;
        while (m_i < m_s.size() && isNameChar(m_s[m_i]))
            ++m_i;
        if (m_i == b)
            bad("expected a name");
        return m_s.substr(b, m_i - b);
    }

    // View of the caller's bytes without the BOM; every string_view handed out (names, raw values,
    // stack entries) points into it.
    std::string_view m_s;
    const Limits &m_limits;
    std::size_t m_i = 0;
    bool m_bom = false;
    std::string m_encoding;
    std::string_view m_name;
    bool m_selfClosing = false;
    std::vector<Attr> m_attrs;
    // Names of the open elements; its size always equals m_depth.
    std::vector<std::string_view> m_stack;
    int m_depth = 0;
};

// How an attribute value is parsed, separate from the column type: Int serves all seven integer
// column types, Real both Double and Currency; Skip marks nested-table columns, which get no sink
// index.
enum class XKind { Int, Real, Decimal, Bool, Date, Time, DateTime, Text, Memo, Base64, Skip };

// attrName is the key used by ROW attributes; column.name is what the sink sees. sinkIndex stays
// -1 until sendColumns assigns it, and for Skip columns always.
struct XColumn {
    std::string attrName;
    Column column;
    XKind kind = XKind::Skip;
    int sinkIndex = -1;
};

class XmlDecoder {
public:
    // m_utf8 starts from the BOM; without one it is settled at the DATAPACKET tag, before any
    // attribute text is decoded.
    XmlDecoder(std::string_view bytes, RowSink &sink, const PacketOptions &o) : m_x(bytes, o.limits), m_sink(sink), m_o(o)
    {
        m_utf8 = m_x.bom();
    }
    void run();

private:
    std::u16string text(std::string_view raw);
    void field(int level);
    void row();
    void value(const XColumn &c, std::string_view raw);
    // Entity-decoded attribute as UTF-8, used for names, type names and numbers.
    std::string attrText(std::string_view raw) { return toUtf8(text(raw)); }

    void params();

    XmlScanner m_x;
    RowSink &m_sink;
    RowSink *m_out = &m_sink; // where rows go: the sink, or the change log's gathering
    const PacketOptions &m_o;
    // Numbers from the CHANGE_LOG param; moved into m_order when they reorder rows.
    std::vector<std::uint32_t> m_changeLog;
    std::optional<ChangeLogOrder> m_order;
    bool m_utf8 = false;
    std::vector<XColumn> m_cols;
    // attrname to index in m_cols, filled in sendColumns for non-Skip columns only; row() depends
    // on it.
    std::unordered_map<std::string, std::size_t> m_byAttr;
    // Holds a decoded text value while the sink is called with a pointer into it.
    std::u16string m_scratch;
};

// Decodes plain runs between '&' references as UTF-8 or the code page and references as
// characters, e.g. "A&#x1F600;" gives 'A', 0xD83D, 0xDE00 (0x1F600 - 0x10000 = 0xF600; 0xF600 >>
// 10 = 0x3D; 0xF600 & 0x3FF = 0x200).
std::u16string XmlDecoder::text(std::string_view raw)
{
    std::u16string out;
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t amp = raw.find('&', i);
        const std::string_view plain = raw.substr(i, amp == std::string_view::npos ? std::string_view::npos : amp - i);
        if (m_utf8) {
            // Decided per run: a run that does not decode as UTF-8 is decoded with the code page
            // instead.
            if (!appendUtf8ToUtf16(plain, out))
                appendDecoded8(m_o.codePage, reinterpret_cast<const std::uint8_t *>(plain.data()), plain.size(), out);
        } else {
            appendDecoded8(m_o.codePage, reinterpret_cast<const std::uint8_t *>(plain.data()), plain.size(), out);
        }
        if (amp == std::string_view::npos)
            break;
        const std::size_t semi = raw.find(';', amp);
        // A reference must close within 12 bytes of its '&', and a bare '&' with no ';' is
        // rejected.
        if (semi == std::string_view::npos || semi - amp > 12)
            bad("unterminated character reference");
        const std::string_view ent = raw.substr(amp + 1, semi - amp - 1);
        if (ent == "lt") out.push_back(u'<');
        else if (ent == "gt") out.push_back(u'>');
        else if (ent == "amp") out.push_back(u'&');
        else if (ent == "apos") out.push_back(u'\'');
        else if (ent == "quot") out.push_back(u'"');
        else if (ent.size() > 1 && ent[0] == '#') {
            // Decimal or hex references; the digits must fill the whole reference and stay at most
            // 0x10FFFF, so "&#x;" and "&#12a;" both throw, and "&#;" falls through to the
            // unknown-entity error.
            unsigned v = 0;
            const bool hex = ent[1] == 'x' || ent[1] == 'X';
            const char *b = ent.data() + (hex ? 2 : 1);
            const auto r = std::from_chars(b, ent.data() + ent.size(), v, hex ? 16 : 10);
            if (r.ec != std::errc() || r.ptr != ent.data() + ent.size() || v > 0x10FFFF)
                bad("bad character reference &" + std::string(ent) + ";");
            if (v >= 0x10000) {
                v -= 0x10000;
                out.push_back(char16_t(0xD800 + (v >> 10)));
                out.push_back(char16_t(0xDC00 + (v & 0x3FF)));
            } else {
                out.push_back(char16_t(v));
            }
        } else {
            bad("unknown entity &" + std::string(ent) + ";");
        }
        i = semi + 1;
    }
    // Runs over the whole result, so characters from references and from plain runs both pass
    // through it.
    fixSurrogates(out.data(), out.size());
    return out;
}

// Attributes are read before the level check, so nested FIELDs are parsed but dropped; unknown
// attributes are ignored.
void XmlDecoder::field(int level)
{
    XColumn c;
    std::string fieldType, subtype, fieldName;
    int width = 0;
    for (const Attr &a : m_x.attrs()) {
        if (a.name == "attrname")
            c.attrName = attrText(a.raw);
        else if (a.name == "fieldname")
            fieldName = attrText(a.raw);
        else if (a.name == "fieldtype")
            fieldType = attrText(a.raw);
        else if (a.name == "SUBTYPE")
            subtype = attrText(a.raw);
        else if (a.name == "WIDTH")
            width = std::atoi(attrText(a.raw).c_str());
        else if (a.name == "readonly")
            c.column.readOnly = attrText(a.raw) == "true";
        else if (a.name == "required")
            c.column.required = attrText(a.raw) == "true";
    }
    if (level > 0)
        return; // a column of a nested table
    if (c.attrName.empty())
        bad("FIELD without attrname");
    if (c.attrName.find('\0') != std::string::npos || fieldName.find('\0') != std::string::npos)
        bad("a column name contains a NUL character");
    // The sink name is fieldname when present, otherwise attrname, matching how the writer emits
    // fieldname only when the two differ.
    c.column.name = fieldName.empty() ? c.attrName : fieldName;
    Column &col = c.column;
    const std::string &t = fieldType;
    // ui8 maps to Int64, r4 and r10 to Double; string.uni's WIDTH counts bytes, so WIDTH 40 gives
    // a size of 20 characters.
    if (t == "i1") { col.type = ColumnType::Int8; c.kind = XKind::Int; }
    else if (t == "i2") { col.type = ColumnType::Int16; c.kind = XKind::Int; }
    else if (t == "i4" || t == "i" || t == "int") { col.type = ColumnType::Int32; c.kind = XKind::Int; }
    else if (t == "i8" || t == "ui8") { col.type = ColumnType::Int64; c.kind = XKind::Int; }
    else if (t == "ui1") { col.type = ColumnType::UInt8; c.kind = XKind::Int; }
    else if (t == "ui2") { col.type = ColumnType::UInt16; c.kind = XKind::Int; }
    else if (t == "ui4") { col.type = ColumnType::UInt32; c.kind = XKind::Int; }
    else if (t == "boolean") { col.type = ColumnType::Boolean; c.kind = XKind::Bool; }
    else if (t == "r8" || t == "r4" || t == "r10") { col.type = subtype == "Money" ? ColumnType::Currency : ColumnType::Double; c.kind = XKind::Real; }
    else if (t == "fixed" || t == "fixedFMT") { col.type = ColumnType::Bcd; c.kind = XKind::Decimal; }
    else if (t == "date") { col.type = ColumnType::Date; c.kind = XKind::Date; }
    else if (t == "time") { col.type = ColumnType::Time; c.kind = XKind::Time; }
    else if (t == "dateTime" || t == "SQLdateTime" || t == "SQLdateTimeOffset") { col.type = ColumnType::DateTime; c.kind = XKind::DateTime; }
    else if (t == "string") { col.type = ColumnType::AnsiString; col.size = width; c.kind = XKind::Text; }
    else if (t == "string.uni") { col.type = ColumnType::WideString; col.size = width / 2; c.kind = XKind::Text; }
    else if (t == "bin.hex") {
        // The subtype decides between text (decoded as characters) and binary (Base64); a bin.hex
        // column with no subtype is a fixed-size Bytes column using WIDTH.
        if (subtype == "Text" || subtype == "Formatted" || subtype == "HMemo") { col.type = ColumnType::Memo; c.kind = XKind::Memo; }
        else if (subtype == "WideText") { col.type = ColumnType::WideMemo; c.kind = XKind::Memo; }
        else if (subtype == "Graphics") { col.type = ColumnType::Graphic; c.kind = XKind::Base64; }
        else if (!subtype.empty()) { col.type = ColumnType::Blob; c.kind = XKind::Base64; }
        else { col.type = ColumnType::Bytes; col.size = width; c.kind = XKind::Base64; }
    }
    else if (t == "nested") { c.kind = XKind::Skip; }
    else bad("unknown fieldtype \"" + t + "\" of column \"" + c.column.name + "\"");
    // Autoinc on any column type makes it read-only whatever the readonly attribute said.
    col.autoIncrement = subtype == "Autoinc";
    if (col.autoIncrement)
        col.readOnly = true;
    if (m_cols.size() >= m_o.limits.maxColumns)
        bad("too many columns");
    m_cols.push_back(std::move(c));
}

namespace {

// Lenient number scan: a value with no digit before its first letter is NULL.
bool hasLeadingDigit(std::string_view s)
{
    // Examples: "" and "  " give NULL, "abc" and "e5" give NULL, while "-5", " 12" and "1e5" go on
    // to the number parser.
    for (char ch : s) {
        if (ch >= '0' && ch <= '9')
            return true;
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))
            return false;
    }
    return false;
}

std::int64_t parseDateDigits(std::string_view s, const char *what)
{
    // Separators '-', '/', '.' and blanks are dropped, so "YYYY-MM-DD" and "YYYYMMDD" read alike;
    // any other character, or a count other than 8 digits, throws.
    std::string d;
    for (char ch : s)
        if (ch >= '0' && ch <= '9')
            d.push_back(ch);
        else if (ch != '-' && ch != '/' && ch != '.' && !isBlank(ch))
            bad(std::string("bad ") + what);
    if (d.size() != 8)
        bad(std::string("bad ") + what);
    const int y = std::stoi(d.substr(0, 4)), m = std::stoi(d.substr(4, 2)), day = std::stoi(d.substr(6, 2));
    // An all-zero date returns -1, which callers take to mean NULL.
    if (y == 0 && m == 0 && day == 0)
        return -1;
    if (y < 1 || !isValidCivil(y, m, day))
        bad(std::string("bad ") + what);
    return daysFromCivil(y, m, day) * kMsPerDay;
}

std::int64_t parseTimeText(std::string_view s)
{
    // HH:MM:SSmmm - the third part is seconds * 1000 + milliseconds, right-padded to 5 digits.
    const std::size_t c1 = s.find(':');
    // Both colons are required; a value with only "HH:MM" throws.
    const std::size_t c2 = c1 == std::string_view::npos ? c1 : s.find(':', c1 + 1);
    if (c2 == std::string_view::npos)
        bad("bad time");
    // Each of hours and minutes must be one or two characters that read fully as a number.
    auto num = [](std::string_view p) {
        int v = 0;
        if (p.empty() || p.size() > 2 || std::from_chars(p.data(), p.data() + p.size(), v).ptr != p.data() + p.size())
            bad("bad time");
        return v;
    };
    const int h = num(s.substr(0, c1));
    const int m = num(s.substr(c1 + 1, c2 - c1 - 1));
    std::string rest;
    // Digits after the second colon are read up to the first non-digit, and anything after them is
    // ignored.
    for (char ch : s.substr(c2 + 1)) {
        if (ch < '0' || ch > '9')
            break;
        rest.push_back(ch);
    }
    if (rest.empty() || rest.size() > 5)
        bad("bad time");
    // Right-padding gives "13:05:07250" sms 7250 and 47,107,250 ms in all ((13 * 60 + 5) * 60000 +
    // 7250), but "1:2:3" pads to "30000", i.e. 30 seconds.
    rest.append(5 - rest.size(), '0');
    const int sms = std::stoi(rest);
    if (h > 23 || m > 59 || sms >= 60000)
        bad("bad time");
    return (std::int64_t(h) * 60 + m) * 60000 + sms;
}

} // namespace

// Turns one attribute into exactly one call on m_out, which is the sink or the change log's
// gathering.
void XmlDecoder::value(const XColumn &c, std::string_view raw)
{
    const int col = c.sinkIndex;
    switch (c.kind) {
    case XKind::Int: {
        const std::string s = attrText(raw);
        if (!hasLeadingDigit(s))
            return m_out->null(col);
        // Leading blanks and '+' are stripped; only the parse error is checked, so trailing text
        // is ignored ("12abc" gives 12), while a value out of int64 range throws.
        std::int64_t v = 0;
        std::string_view t = s;
        while (!t.empty() && isBlank(t.front()))
            t.remove_prefix(1);
        if (!t.empty() && t.front() == '+')
            t.remove_prefix(1);
        if (std::from_chars(t.data(), t.data() + t.size(), v).ec != std::errc())
            bad("bad integer \"" + s + "\"");
        return m_out->integer(col, v);
    }
    // Decimal (Bcd) columns are parsed as double too and delivered through real(); "1.5e3" gives
    // 1500.
    case XKind::Real:
    case XKind::Decimal: {
        const std::string s = attrText(raw);
        if (!hasLeadingDigit(s))
            return m_out->null(col);
        std::string_view t = s;
        while (!t.empty() && isBlank(t.front()))
            t.remove_prefix(1);
        if (!t.empty() && t.front() == '+')
            t.remove_prefix(1);
        double v = 0;
        if (std::from_chars(t.data(), t.data() + t.size(), v).ec != std::errc())
            bad("bad number \"" + s + "\"");
        return m_out->real(col, v);
    }
    case XKind::Bool: {
        const std::string s = attrText(raw);
        // Only the first character counts: "True", "t" and "false" all work, while an empty value
        // throws.
        if (!s.empty() && (s[0] == 't' || s[0] == 'T'))
            return m_out->boolean(col, true);
        if (!s.empty() && (s[0] == 'f' || s[0] == 'F'))
            return m_out->boolean(col, false);
        bad("bad Boolean \"" + s + "\"");
    }
    case XKind::Date: {
        const std::int64_t ms = parseDateDigits(attrText(raw), "date");
        return ms < 0 ? m_out->null(col) : m_out->dateTime(col, ms);
    }
    // A time has no NULL form here: an empty value throws.
    case XKind::Time: return m_out->dateTime(col, parseTimeText(attrText(raw)));
    case XKind::DateTime: {
        const std::string s = attrText(raw);
        const std::size_t t = s.find('T');
        // Without a 'T' the whole value is the date and the time is midnight; an all-zero date
        // gives NULL even when a time follows.
        const std::int64_t day = parseDateDigits(std::string_view(s).substr(0, t), "date-time");
        if (day < 0)
            return m_out->null(col);
        std::int64_t ms = day;
        if (t != std::string::npos)
            ms += parseTimeText(std::string_view(s).substr(t + 1));
        return m_out->dateTime(col, ms);
    }
    case XKind::Text:
    case XKind::Memo: {
        m_scratch = text(raw);
        std::size_t n = m_scratch.size();
        // Trailing NUL characters are trimmed, so "ab&#0;&#0;" reaches the sink as two characters.
        while (n > 0 && m_scratch[n - 1] == 0)
            --n;
        return m_out->text(col, m_scratch.data(), n);
    }
    case XKind::Base64: {
        // The raw value goes straight to the Base64 decoder with no entity decoding.
        const std::string b = fromBase64(raw);
        return m_out->bytes(col, b.data(), b.size());
    }
    case XKind::Skip: return;
    }
}

void XmlDecoder::row()
{
    // A missing or non-numeric RowState reads as 0, a current row.
    int state = 0;
    for (const Attr &a : m_x.attrs())
        if (a.name == "RowState")
            state = std::atoi(std::string(a.raw).c_str());
    // With a change log, every row is kept and its state recorded before beginRow; without one,
    // rows whose state has any bit of the 0x23 mask set are dropped.
    if (m_order)
        m_order->status(std::uint8_t(state));
    else if (state & 0x23)
        return;
    m_out->beginRow();
    // The first occurrence of an attribute wins and unknown attributes are skipped; values reach
    // the sink in the packet's attribute order, not in column order.
    std::vector<bool> seen(m_cols.size(), false);
    for (const Attr &a : m_x.attrs()) {
        if (a.name == "RowState")
            continue;
        const auto it = m_byAttr.find(std::string(a.name));
        if (it == m_byAttr.end())
            continue;
        const XColumn &c = m_cols[it->second];
        if (c.sinkIndex < 0 || seen[it->second])
            continue;
        seen[it->second] = true;
        value(c, a.raw);
    }
    // Each sent column the ROW did not mention becomes NULL, so every row gives the sink one value
    // per sent column.
    for (std::size_t i = 0; i < m_cols.size(); ++i)
        if (!seen[i] && m_cols[i].sinkIndex >= 0)
            m_out->null(m_cols[i].sinkIndex);
    m_out->endRow();
}

// The dataset params; only the change log matters for the rows. A log that does not read as
// numbers is ignored (the rows then keep the packet's order).
void XmlDecoder::params()
{
    // A later CHANGE_LOG attribute replaces an earlier one.
    for (const Attr &a : m_x.attrs()) {
        if (a.name != "CHANGE_LOG")
            continue;
        m_changeLog.clear();
        const char *p = a.raw.data(), *end = a.raw.data() + a.raw.size();
        while (p != end) {
            if (isBlank(*p)) {
                ++p;
                continue;
            }
            std::uint32_t v = 0;
            // Numbers are separated by blanks only; a sign, comma or value above uint32 makes
            // from_chars fail, and the whole log is discarded.
            const auto r = std::from_chars(p, end, v);
            if (r.ec != std::errc()) {
                m_changeLog.clear();
                return;
            }
            m_changeLog.push_back(v);
            p = r.ptr;
        }
    }
}

// where tracks the element being read; fieldDepth keeps nested FIELDS/FIELD from closing the outer
// FIELDS, and skipDepth keeps a ROW's inner elements from being read as rows.
void XmlDecoder::run()
{
    enum { Top, Packet, Meta, Fields, RowData } where = Top;
    bool columnsSent = false;
    bool sawPacket = false;
    int fieldDepth = 0; // FIELD elements open (nested tables)
    int skipDepth = 0;  // elements inside a ROW (nested rows)
    std::size_t rows = 0;
    // Must run before the first row() because row() needs m_byAttr and the sink indexes; a PARAMS
    // element read after this point no longer changes the row order.
    auto sendColumns = [&] {
        if (columnsSent)
            return;
        std::vector<Column> cols;
        for (std::size_t i = 0; i < m_cols.size(); ++i) {
            XColumn &c = m_cols[i];
            if (c.kind == XKind::Skip)
                continue;
            if (m_byAttr.count(c.attrName))
                bad("two columns named \"" + c.attrName + "\"");
            m_byAttr.emplace(c.attrName, i);
            c.sinkIndex = int(cols.size());
            cols.push_back(c.column);
        }
        m_sink.setColumns(cols);
        // When the log reorders rows, rows go to the gathering, which gets the same columns as the
        // sink, and reach the sink only in deliver().
        if (ChangeLogOrder::reorders(m_changeLog)) {
            m_order.emplace(std::move(m_changeLog));
            m_order->rows().setColumns(cols);
            m_out = &m_order->rows();
        }
        columnsSent = true;
    };
    while (true) {
        const auto ev = m_x.next();
        if (ev == XmlScanner::Event::Eof)
            break;
        const std::string_view name = m_x.name();
        if (ev == XmlScanner::Event::End) {
            // End tags inside a ROW are counted off first, including the ROW's own end tag, which
            // brings skipDepth from 1 back to 0.
            if (skipDepth > 0) {
                --skipDepth;
            } else if (name == "FIELD") {
                --fieldDepth;
            } else if (name == "FIELDS" && fieldDepth == 0) {
                where = Meta;
            } else if (name == "METADATA") {
                where = Packet;
            } else if (name == "ROWDATA") {
                where = Packet;
            } else if (name == "DATAPACKET") {
                where = Top;
            }
            continue;
        }
        // start tag
        if (where == Top) {
            // The first element must be DATAPACKET; comments and declarations before it have
            // already been skipped by the scanner.
            if (name != "DATAPACKET")
                bad("the document is not a DATAPACKET");
            sawPacket = true;
            // Without a BOM, text is UTF-8 only when the declaration names UTF-8 or UTF8 in any
            // case; otherwise the code page applies.
            if (!m_utf8) {
                std::string enc = m_x.declaredEncoding();
                for (char &ch : enc)
                    ch = char(std::toupper(static_cast<unsigned char>(ch)));
                m_utf8 = enc == "UTF-8" || enc == "UTF8";
            }
            if (!m_x.selfClosing())
                where = Packet;
        } else if (where == Packet) {
            // Other elements at this level are ignored, and a self-closing METADATA leaves no
            // fields to read.
            if (name == "METADATA" && !m_x.selfClosing())
                where = Meta;
            else if (name == "ROWDATA") {
                sendColumns();
                if (!m_x.selfClosing())
                    where = RowData;
            }
        } else if (where == Meta) {
            if (name == "FIELDS" && !m_x.selfClosing())
                where = Fields;
            else if (name == "PARAMS")
                params();
        } else if (where == Fields) {
            if (name == "FIELD") {
                // fieldDepth is 0 for a top-level FIELD and positive inside a nested table, which
                // makes field() drop it.
                field(fieldDepth);
                if (!m_x.selfClosing())
                    ++fieldDepth;
            }
        } else if (where == RowData) {
            // Only elements with content raise skipDepth, since self-closing ones produce no End
            // to lower it.
            if (skipDepth > 0) {
                if (!m_x.selfClosing())
                    ++skipDepth;
            } else if (name == "ROW") {
                // The row limit counts every ROW, including those dropped for their state.
                if (++rows > m_o.limits.maxPacketRows)
                    bad("too many rows");
                row();
                if (!m_x.selfClosing())
                    skipDepth = 1;
            }
        }
    }
    if (!sawPacket)
        bad("no DATAPACKET element");
    // Columns are sent even for a packet without ROWDATA, so the sink always gets them before any
    // deliver().
    sendColumns();
    if (m_order)
        m_order->deliver(m_sink);
}

// ---------------------------------------------------------------- writer

void escapeText(std::string &out, std::u16string_view s)
{
    // A surrogate pair becomes one code point, e.g. U+1F600 is written "&#128512;" and "é"
    // "&#233;"; a lone surrogate is written as its own reference.
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
            ++i;
        }
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        // Line breaks, tabs and backslashes become three-digit references; other printable ASCII
        // up to 0x7F is copied as is.
        case '\r': out += "&#013;"; break;
        case '\n': out += "&#010;"; break;
        case '\t': out += "&#009;"; break;
        case '\\': out += "&#092;"; break;
        default:
            if (c >= 0x20 && c < 0x80) {
                out.push_back(char(c));
            } else {
                out += "&#";
                out += std::to_string(std::uint32_t(c));
                out.push_back(';');
            }
        }
    }
}

// Converts through UTF-16 so names and text values share one escaping path.
void escapeUtf8(std::string &out, std::string_view utf8) { escapeText(out, fromUtf8(utf8)); }

// Any non-ASCII byte replaces the whole name with "xF" and the 1-based column number, e.g. "xF3"
// for the third column; listed punctuation and control bytes become '_', so "Unit Price" becomes
// "Unit_Price".
std::string attrNameFor(const std::string &name, std::size_t index)
{
    std::string a;
    for (char ch : name) {
        const auto u = static_cast<unsigned char>(ch);
        if (u >= 0x80)
            return "xF" + std::to_string(index + 1);
        if (ch == ' ' || ch == '(' || ch == ')' || ch == '#' || ch == '*' || ch == '!' || ch == '$' || ch == '%'
            || ch == '?' || ch == '/' || ch == '"' || ch == '\'' || ch == '<' || ch == '>' || ch == '&' || ch == '='
            || u < 0x20)
            a.push_back('_');
        else
            a.push_back(ch);
    }
    return a;
}

void appendDate(std::string &out, std::int64_t msecs)
{
    // floorDiv keeps a negative instant in the day that contains it; the eight digits match what
    // parseDateDigits reads back.
    const CivilDate d = civilFromDays(floorDiv(msecs, kMsPerDay));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
    out += buf;
}

void appendTime(std::string &out, std::int64_t ms)
{
    char buf[24];
    // The inverse of parseTimeText: 47,107,250 ms gives "13:05:07250".
    std::snprintf(buf, sizeof buf, "%02d:%02d:%05d", int(ms / 3600000), int(ms / 60000 % 60), int(ms % 60000));
    out += buf;
}

} // namespace

void decodeXmlPacket(std::string_view bytes, RowSink &sink, const PacketOptions &options)
{
    // The size is checked before any scanning.
    if (bytes.size() > options.limits.maxPacketBytes)
        throw ProtocolError("malformed XML dataset packet: packet larger than the limit");
    XmlDecoder(bytes, sink, options).run();
}

std::string writeXmlPacket(const Table &table, const PacketOptions &options)
{
    (void)options;
    // table.check() runs before any output is built.
    table.check();
    // Since every character outside printable ASCII is written as a reference, the declaration
    // needs no encoding and the reader's code-page path sees only ASCII.
    std::string out = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    std::vector<std::string> attrs;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const Column &c = table.columns[i];
        // Two names can mangle alike ("A B" and "A_B" both give "A_B"); the later one then falls
        // back to "xF" plus its own 1-based column number.
        std::string a = attrNameFor(c.name, i);
        for (const std::string &prev : attrs)
            if (prev == a)
                a = "xF" + std::to_string(i + 1);
        attrs.push_back(a);
        out += "<FIELD ";
        // fieldname is written only when it differs from attrname, so the reader's fallback to
        // attrname restores the name either way.
        if (a != c.name) {
            out += "fieldname=\"";
            escapeUtf8(out, c.name);
            out += "\" ";
        }
        out += "attrname=\"" + a + "\" fieldtype=\"";
        const char *sub = nullptr;
        int width = 0;
        switch (c.type) {
        case ColumnType::Int8: out += "i1"; break;
        case ColumnType::Int16: out += "i2"; break;
        // Autoinc is written only for Int32 columns; readonly is forced for auto-increment columns
        // and required is left off them.
        case ColumnType::Int32: out += "i4"; if (c.autoIncrement) sub = "Autoinc"; break;
        case ColumnType::Int64: out += "i8"; break;
        case ColumnType::UInt8: out += "ui1"; break;
        case ColumnType::UInt16: out += "ui2"; break;
        case ColumnType::UInt32: out += "ui4"; break;
        case ColumnType::Boolean: out += "boolean"; break;
        case ColumnType::Double: out += "r8"; break;
        case ColumnType::Currency: out += "r8"; sub = "Money"; break;
        case ColumnType::Bcd: out += "fixed"; break;
        case ColumnType::AnsiString: out += "string"; width = std::max(c.size, 1); break;
        // WIDTH counts bytes for string.uni, so size 20 is written as 40 and the reader halves it
        // back.
        case ColumnType::WideString: out += "string.uni"; width = 2 * std::max(c.size, 1); break;
        case ColumnType::Date: out += "date"; break;
        case ColumnType::Time: out += "time"; break;
        case ColumnType::DateTime: out += "dateTime"; break;
        case ColumnType::Blob: out += "bin.hex"; sub = "Binary"; break;
        case ColumnType::Memo: out += "bin.hex"; sub = "Text"; break;
        case ColumnType::WideMemo: out += "bin.hex"; sub = "WideText"; break;
        case ColumnType::Graphic: out += "bin.hex"; sub = "Graphics"; break;
        case ColumnType::Bytes: out += "bin.hex"; width = std::max(c.size, 1); break;
        }
        out += "\"";
        if (c.readOnly || c.autoIncrement)
            out += " readonly=\"true\"";
        if (c.required && !c.autoIncrement)
            out += " required=\"true\"";
        if (sub)
            out += std::string(" SUBTYPE=\"") + sub + "\"";
        if (width)
            out += " WIDTH=\"" + std::to_string(width) + "\"";
        out += "/>";
    }
    // The empty PARAMS carries no change log, so the reader keeps the rows in table order.
    out += "</FIELDS><PARAMS/></METADATA><ROWDATA>";
    char buf[64];
    for (const auto &row : table.rows) {
        out += "<ROW";
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const Cell &cell = row[i];
            // NULL cells are left out, and the reader turns a missing attribute back into NULL.
            if (std::holds_alternative<std::monostate>(cell))
                continue;
            out += ' ';
            out += attrs[i];
            out += "=\"";
            const ColumnType t = table.columns[i].type;
            if (isIntegerColumn(t)) {
                out += std::to_string(std::get<std::int64_t>(cell));
            } else if (t == ColumnType::Boolean) {
                out += std::get<bool>(cell) ? "TRUE" : "FALSE";
            } else if (t == ColumnType::Bcd) {
                out += decimalText(std::get<double>(cell));
            } else if (isRealColumn(t)) {
                const double d = std::get<double>(cell);
                // "inf" or "nan" would have no digit before its first letter and would read back
                // as NULL, so non-finite values throw instead.
                if (!std::isfinite(d))
                    throw ProtocolError("a number in column " + table.columns[i].name + " is not finite");
                // to_chars with no format gives the shortest text that from_chars reads back to
                // the same double.
                const auto r = std::to_chars(buf, buf + sizeof buf, d);
                out.append(buf, r.ptr);
            } else if (t == ColumnType::Date) {
                appendDate(out, std::get<std::int64_t>(cell));
            } else if (t == ColumnType::Time) {
                appendTime(out, std::get<std::int64_t>(cell));
            } else if (t == ColumnType::DateTime) {
                const std::int64_t ms = std::get<std::int64_t>(cell);
                appendDate(out, ms);
                // Time of day taken with floorDiv stays within 0 up to one day; midnight writes no
                // 'T', which the reader reads as midnight.
                const std::int64_t tod = ms - floorDiv(ms, kMsPerDay) * kMsPerDay;
                if (tod != 0) {
                    out.push_back('T');
                    appendTime(out, tod);
                }
            } else if (isTextColumn(t)) {
                escapeText(out, std::get<std::u16string>(cell));
            } else {
                out += toBase64(std::get<std::string>(cell));
            }
            out += "\"";
        }
        // Rows carry no RowState, so the reader treats each as a current row.
        out += "/>";
    }
    out += "</ROWDATA></DATAPACKET>";
    return out;
}

} // namespace dsnap
