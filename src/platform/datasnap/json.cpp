/*
 * Turns Json values into the compact ASCII text of JSON row blocks, and parses such text back with
 * a nesting limit. appendJson walks the value with an explicit stack. It writes strings through
 * appendJsonString, which escapes each UTF-16 unit with the framing layer's appendEscapedUnit, '/'
 * included, and writes floats through formatPlatformFloat; writeJson wraps it. parseJson hands the
 * text to the Json parser with a callback that enforces limits.maxDepth, and rethrows the parser's
 * exceptions as ProtocolError.
 */
#include "platform/datasnap/json.h"

#include "platform/datasnap/error.h"
#include "platform/datasnap/framing.h"
#include "platform/datasnap/text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace dsnap {
namespace {

void appendJsonString(std::string &out, const std::string &utf8)
{
    out.push_back('"');
    // A string made only of ASCII bytes skips the UTF-16 conversion, because each of its bytes is
    // already one code unit.
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    auto put = [&out](char16_t u) { appendEscapedUnit(out, u, true); };
    if (ascii) {
        for (char c : utf8)
            put(char16_t(c));
    } else {
        for (char16_t u : fromUtf8(utf8))
            put(u);
    }
    out.push_back('"');
}

} // namespace

std::string formatPlatformFloat(double v)
{
    if (!std::isfinite(v))
        throw ProtocolError("a JSON number cannot be NaN or infinite");
    if (v == 0)
        return "0";
    // 15 significant digits: d.dddddddddddddde±x
    char buf[40];
    // %.14e gives 15 significant digits; for example 12.5 becomes 1.25000000000000e+01, so x = 1
    // and the digits trimmed of trailing zeros are 125.
    std::snprintf(buf, sizeof buf, "%.14e", v);
    std::string s(buf);
    const std::size_t e = s.find('e');
    const int x = std::atoi(s.c_str() + e + 1);
    const bool neg = s[0] == '-';
    std::string digits;
    for (std::size_t i = neg ? 1 : 0; i < e; ++i)
        if (s[i] != '.')
            digits.push_back(s[i]);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = neg ? "-" : "";
    // Exponents of 15 and above, or below -4, use E notation: 1e20 gives 1E20 and 1.5e-5 gives
    // 1.5E-5, with no '+' because to_string writes none for a positive x.
    if (x >= 15 || x < -4) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1, std::string::npos);
        }
        out.push_back('E');
        out += std::to_string(x);
    } else if (x < 0) {
        out += "0.";
        out.append(std::size_t(-x - 1), '0');
        out += digits;
    } else {
        // For 12.5, x = 1 gives two integer places and the result 12.5; 100 has the single digit 1
        // and three integer places, so two zeros are padded.
        const std::size_t intDigits = std::size_t(x) + 1;
        if (digits.size() <= intDigits) {
            out += digits;
            out.append(intDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, intDigits);
            out.push_back('.');
            out.append(digits, intDigits, std::string::npos);
        }
    }
    return out;
}

void appendJson(std::string &out, const Json &value)
{
    // Iterative, so that a deep value cannot exhaust the stack.
    struct Frame {
        const Json *container;
        Json::const_iterator it;
        bool first;
    };
    // Each entry holds a container being written, the iterator to its next child, and whether the
    // comma before that child can be left out.
    std::vector<Frame> stack;
    auto emit = [&](const Json &v) -> bool { // true when a container was opened
        switch (v.type()) {
        case Json::value_t::object:
            out.push_back('{');
            stack.push_back({&v, v.begin(), true});
            return true;
        case Json::value_t::array:
            out.push_back('[');
            stack.push_back({&v, v.begin(), true});
            return true;
        case Json::value_t::string: appendJsonString(out, v.get_ref<const std::string &>()); break;
        case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
        case Json::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
        case Json::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
        case Json::value_t::number_float: out += formatPlatformFloat(v.get<double>()); break;
        case Json::value_t::null:
        case Json::value_t::discarded:
        case Json::value_t::binary: out += "null"; break;
        }
        return false;
    };
    emit(value);
    while (!stack.empty()) {
        Frame &f = stack.back();
        if (f.it == f.container->end()) {
            out.push_back(f.container->is_object() ? '}' : ']');
            stack.pop_back();
            continue;
        }
        if (!f.first)
            out.push_back(',');
        f.first = false;
        // The iterator is advanced before emit, because emit may push onto the stack and
        // reallocate it, after which f must not be used.
        const auto it = f.it++;
        if (f.container->is_object()) {
            appendJsonString(out, it.key());
            out.push_back(':');
        }
        emit(*it);
    }
}

std::string writeJson(const Json &value)
{
    std::string out;
    appendJson(out, value);
    return out;
}

Json parseJson(std::string_view text, const Limits &limits)
{
    const int maxDepth = limits.maxDepth;
    // The parser calls this for each parse event with the current nesting depth; returning true
    // keeps every value.
    Json::parser_callback_t limit = [maxDepth](int depth, Json::parse_event_t, Json &) {
        if (depth > maxDepth)
            throw ProtocolError("JSON value nested deeper than " + std::to_string(maxDepth));
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), limit);
    } catch (const Json::exception &e) {
        throw ProtocolError(std::string("JSON byte stream cannot be parsed correctly into a JSON value: ") + e.what());
    }
}

} // namespace dsnap
