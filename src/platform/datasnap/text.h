#pragma once
// Text conversions shared by the framing layer, the row layer and the dataset packets.
//
// Rule for invalid UTF-16: every decoder replaces a lone surrogate by U+FFFD; writers that
// take UTF-8 reject invalid UTF-8 with ProtocolError.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dsnap {

// 8-bit code pages for AnsiString values and ANSI strings in dataset packets. Bytes that a
// Windows code page leaves undefined map to the C1 control with the same number, so every
// byte round-trips; a character the page cannot hold is written as '?'.
enum class CodePage { Windows1254, Windows1252, Latin1 };

// The 256 characters of a code page, by byte.
const char16_t *decodeTable(CodePage cp);
std::uint8_t encodeUnit(CodePage cp, char16_t u);

// Appends the decoded bytes to out.
void appendDecoded8(CodePage cp, const std::uint8_t *data, std::size_t n, std::u16string &out);
std::u16string decode8(CodePage cp, std::string_view bytes);
std::string encode8(CodePage cp, std::u16string_view text);

// UTF-8 <-> UTF-16. toUtf8 writes U+FFFD for lone surrogates; fromUtf8 throws on invalid input.
std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view utf8);
bool isValidUtf8(std::string_view bytes);
// Decodes valid UTF-8 into out (appending); returns false (out unspecified) on invalid input.
bool appendUtf8ToUtf16(std::string_view utf8, std::u16string &out);

// Replaces lone surrogates in place by U+FFFD.
void fixSurrogates(char16_t *data, std::size_t n);

// Standard Base64 with '=' padding and no line breaks. fromBase64 skips blanks and throws
// ProtocolError on anything else that is not part of the alphabet.
std::string toBase64(std::string_view bytes);
std::string fromBase64(std::string_view text);

} // namespace dsnap
