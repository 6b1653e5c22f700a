#pragma once
// JSON blocks of rows (type 37): the compact, ASCII-only text the platform's peers write, and a
// parser with a depth limit.

#include "platform/datasnap/limits.h"
#include "platform/datasnap/value.h"

#include <string>
#include <string_view>

namespace dsnap {

// Compact text: no whitespace; '"' '\' '/' escaped; every code unit below U+0020 or above
// U+007F as \uXXXX (uppercase); numbers with up to 15 significant digits, '.' and an 'E'
// exponent without '+'. Throws ProtocolError for NaN/infinity or invalid UTF-8 in strings.
std::string writeJson(const Json &value);
void appendJson(std::string &out, const Json &value);

// The platform's general float format with 15 significant digits (12.5, 2, 1E20, 1.5E-5).
std::string formatPlatformFloat(double v);

// Parses UTF-8 JSON text (a BOM is skipped); throws ProtocolError with the parser's message,
// or when nesting exceeds limits.maxDepth.
Json parseJson(std::string_view text, const Limits &limits = defaultLimits());

} // namespace dsnap
