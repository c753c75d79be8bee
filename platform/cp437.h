// Code page 437: the glyph of every character code as Unicode and back, UTF-8 text to code page
// 437 bytes, and ASCII stand-ins for terminals that cannot show it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace acdir {

// The Unicode code point of the glyph of `code`; code 0 is shown blank (U+0020).
char32_t cp437ToUnicode(std::uint8_t code);
// UTF-8 text of a code page 437 byte string.
std::string cp437ToUtf8(std::string_view text);
// UTF-8 encoding of one code point.
std::string utf8Of(char32_t codePoint);
// The code whose glyph is `codePoint`, if code page 437 has it: a code point below 128 is its own
// code (the controls included); above that come the glyphs of codes 1 to 31, 127 and 128 to 255.
// Code 0, shown blank, never stands for U+0020.
std::optional<std::uint8_t> cp437Of(char32_t codePoint);

// The first character of UTF-8 text: its code point and its length in bytes, a length of 0 when
// the bytes are no valid UTF-8 (overlong forms, surrogates and values beyond U+10FFFF included).
struct Utf8Character {
  char32_t codePoint = 0;
  std::size_t length = 0;
};
Utf8Character firstUtf8Character(std::string_view text);

// UTF-8 text as code page 437 bytes. On failure `bytes` holds the text up to the failing
// character, `failedCharacter` is its 1-based position among the characters, `failedByte` the
// byte it starts with and `codePoint` the character (0 when the bytes there are no valid UTF-8).
// With `nearest`, a character that has no code page 437 form is written as its nearest ASCII
// form (platform/transliteration.h) where it has one, and counted in `replaced`.
struct Cp437Conversion {
  std::string bytes;
  bool ok = true;
  bool invalidUtf8 = false;
  std::size_t failedCharacter = 0;
  std::uint8_t failedByte = 0;
  char32_t codePoint = 0;
  std::size_t replaced = 0;
};
enum class Nearest { kNo, kYes };
Cp437Conversion utf8ToCp437(std::string_view utf8, Nearest nearest = Nearest::kNo);

// A printable ASCII character that stands in for the glyph (box lines as - | +, shades as #).
char cp437AsciiStandIn(std::uint8_t code);

}  // namespace acdir
