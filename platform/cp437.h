// Code page 437: the glyph of every character code as Unicode, and ASCII stand-ins for
// terminals that cannot show it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace acdir {

// The Unicode code point of the glyph of `code`; code 0 is shown blank (U+0020).
char32_t cp437ToUnicode(std::uint8_t code);
// UTF-8 text of a code page 437 byte string.
std::string cp437ToUtf8(std::string_view text);
// UTF-8 encoding of one code point.
std::string utf8Of(char32_t codePoint);
// A printable ASCII character that stands in for the glyph (box lines as - | +, shades as #).
char cp437AsciiStandIn(std::uint8_t code);

}  // namespace acdir
