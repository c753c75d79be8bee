// Windows-1252, Latin-1, code page 437 and UTF-16 to UTF-8 and back.
#include "platform/text_encoding.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"
#include "platform/transliteration.h"

namespace acdir {
namespace {

// Windows-1252's characters for the bytes 128 to 159 (0: undefined, read as the control).
constexpr std::array<char16_t, 32> kWindows1252High = {
    u'\u20AC', 0,         u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', 0,         u'\u017D', 0,
    0,         u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', 0,         u'\u017E', u'\u0178'};

char32_t unicodeOf(std::uint8_t byte, TextEncoding encoding) {
  if (byte < 0x80) return byte;
  switch (encoding) {
    case TextEncoding::kCp437:
      return cp437ToUnicode(byte);
    case TextEncoding::kWindows1252:
      if (byte < 0xA0 && kWindows1252High[byte - 0x80] != 0) return kWindows1252High[byte - 0x80];
      return byte;
    case TextEncoding::kLatin1:
    case TextEncoding::kUtf8:
      break;
  }
  return byte;
}

// The byte standing for `codePoint` in a single-byte encoding, if it has one.
std::optional<std::uint8_t> byteOf(char32_t codePoint, TextEncoding encoding) {
  if (codePoint < 0x80) return static_cast<std::uint8_t>(codePoint);
  if (encoding == TextEncoding::kCp437) return cp437Of(codePoint);
  if (encoding == TextEncoding::kWindows1252) {
    for (std::size_t i = 0; i < kWindows1252High.size(); ++i) {
      if (kWindows1252High[i] == codePoint) return static_cast<std::uint8_t>(0x80 + i);
    }
    if (codePoint >= 0x80 && codePoint < 0xA0) return std::nullopt;
  }
  if (codePoint <= 0xFF) return static_cast<std::uint8_t>(codePoint);
  return std::nullopt;
}

bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<TextEncoding> textEncodingNamed(std::string_view name) {
  struct Name {
    std::string_view name;
    TextEncoding encoding;
  };
  static constexpr std::array<Name, 9> kNames = {{{"utf-8", TextEncoding::kUtf8},
                                                  {"utf8", TextEncoding::kUtf8},
                                                  {"windows-1252", TextEncoding::kWindows1252},
                                                  {"cp1252", TextEncoding::kWindows1252},
                                                  {"latin-1", TextEncoding::kLatin1},
                                                  {"latin1", TextEncoding::kLatin1},
                                                  {"iso-8859-1", TextEncoding::kLatin1},
                                                  {"cp437", TextEncoding::kCp437},
                                                  {"ibm437", TextEncoding::kCp437}}};
  for (const Name& n : kNames) {
    if (sameLetters(name, n.name)) return n.encoding;
  }
  return std::nullopt;
}

std::string_view textEncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8:
      return "utf-8";
    case TextEncoding::kWindows1252:
      return "windows-1252";
    case TextEncoding::kLatin1:
      return "latin-1";
    case TextEncoding::kCp437:
      return "cp437";
  }
  return "utf-8";
}

std::string toUtf8(std::string_view text, TextEncoding from) {
  if (from == TextEncoding::kUtf8) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += utf8Of(unicodeOf(byte, from));
    }
  }
  return out;
}

std::optional<std::string> utf16ToUtf8(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  bool little = false;
  if (b(0) == 0xFF && b(1) == 0xFE) {
    little = true;
  } else if (!(b(0) == 0xFE && b(1) == 0xFF)) {
    return std::nullopt;
  }
  const auto unit = [&](std::size_t i) -> char32_t {
    return little ? (b(i) | (b(i + 1) << 8)) : ((b(i) << 8) | b(i + 1));
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
    char32_t cp = unit(i);
    if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < text.size() && unit(i + 2) >= 0xDC00 &&
        unit(i + 2) < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    out += utf8Of(cp);
  }
  return out;
}

bool isUtf8(std::string_view text) {
  while (!text.empty()) {
    const Utf8Character c = firstUtf8Character(text);
    if (c.length == 0) return false;
    text.remove_prefix(c.length);
  }
  return true;
}

TextEncoding likelyEncoding(std::string_view text) {
  std::size_t dosLetters = 0;
  std::size_t high = 0;
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) continue;
    ++high;
    if (byte <= 0xA5) ++dosLetters;
  }
  return dosLetters * 2 > high ? TextEncoding::kCp437 : TextEncoding::kWindows1252;
}

bool looksDoublyEncoded(std::string_view utf8) {
  std::string bytes;
  bool beyondAscii = false;
  while (!utf8.empty()) {
    const Utf8Character c = firstUtf8Character(utf8);
    if (c.length == 0) return false;
    const std::optional<std::uint8_t> byte = byteOf(c.codePoint, TextEncoding::kWindows1252);
    if (!byte) return false;
    beyondAscii = beyondAscii || *byte >= 0x80;
    bytes += static_cast<char>(*byte);
    utf8.remove_prefix(c.length);
  }
  return beyondAscii && isUtf8(bytes);
}

EncodedText fromUtf8(std::string_view utf8, TextEncoding to) {
  EncodedText out;
  if (to == TextEncoding::kUtf8) {
    out.bytes = std::string(utf8);
    return out;
  }
  out.bytes.reserve(utf8.size());
  while (!utf8.empty()) {
    const Utf8Character c = firstUtf8Character(utf8);
    const std::size_t length = c.length == 0 ? 1 : c.length;
    const std::optional<std::uint8_t> byte = c.length == 0 ? std::nullopt : byteOf(c.codePoint, to);
    if (byte) {
      out.bytes += static_cast<char>(*byte);
    } else {
      const std::optional<std::string> ascii =
          c.length == 0 ? std::nullopt : nearestAscii(c.codePoint);
      out.bytes += ascii ? *ascii : std::string("?");
      ++out.replaced;
    }
    utf8.remove_prefix(length);
  }
  return out;
}

}  // namespace acdir
