// Code page 437 to Unicode and back, with the graphic glyphs of the control codes 1 to 31 and
// 127, and a strict UTF-8 reader for text that is to become code page 437.
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/transliteration.h"

namespace acdir {
namespace {

constexpr std::array<char16_t, 32> kLow = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC'};

constexpr std::array<char16_t, 128> kHigh = {
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0'};

}  // namespace

char32_t cp437ToUnicode(std::uint8_t code) {
  if (code < 32) return kLow[code];
  if (code == 127) return U'\u2302';
  if (code < 128) return code;
  return kHigh[code - 128];
}

std::optional<std::uint8_t> cp437Of(char32_t codePoint) {
  if (codePoint < 128) return static_cast<std::uint8_t>(codePoint);
  // Code points of the glyphs above 127, with their codes, sorted for a binary search.
  struct Glyph {
    char32_t codePoint;
    std::uint8_t code;
  };
  static const std::array<Glyph, 160> kGlyphs = [] {
    std::array<Glyph, 160> t{};
    std::size_t n = 0;
    for (int c = 1; c < 256; ++c) {
      if (c >= 32 && c < 127) continue;
      t[n++] = {cp437ToUnicode(static_cast<std::uint8_t>(c)), static_cast<std::uint8_t>(c)};
    }
    std::sort(t.begin(), t.end(),
              [](const Glyph& a, const Glyph& b) { return a.codePoint < b.codePoint; });
    return t;
  }();
  auto it = std::lower_bound(kGlyphs.begin(), kGlyphs.end(), codePoint,
                             [](const Glyph& g, char32_t cp) { return g.codePoint < cp; });
  if (it == kGlyphs.end() || it->codePoint != codePoint) return std::nullopt;
  return it->code;
}

namespace {

std::pair<char32_t, std::size_t> decodeUtf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, least = 0x10000;
  } else {
    return {0, 0};
  }
  if (text.size() < length) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, length};
}

}  // namespace

Utf8Character firstUtf8Character(std::string_view text) {
  const auto [cp, length] = decodeUtf8(text);
  return {cp, length};
}

Cp437Conversion utf8ToCp437(std::string_view utf8, Nearest nearest) {
  Cp437Conversion out;
  out.bytes.reserve(utf8.size());
  std::size_t character = 0;
  while (!utf8.empty()) {
    ++character;
    const auto [cp, length] = decodeUtf8(utf8);
    const std::optional<std::uint8_t> code = length == 0 ? std::nullopt : cp437Of(cp);
    if (!code && length != 0 && nearest == Nearest::kYes) {
      if (const std::optional<std::string> ascii = nearestAscii(cp)) {
        out.bytes += *ascii;
        ++out.replaced;
        utf8.remove_prefix(length);
        continue;
      }
    }
    if (!code) {
      out.ok = false;
      out.failedByte = static_cast<std::uint8_t>(utf8.front());
      out.invalidUtf8 = length == 0;
      out.failedCharacter = character;
      out.codePoint = length == 0 ? 0 : cp;
      return out;
    }
    out.bytes += static_cast<char>(*code);
    utf8.remove_prefix(length);
  }
  return out;
}

std::string utf8Of(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) out += utf8Of(cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

char cp437AsciiStandIn(std::uint8_t code) {
  if (code >= 32 && code < 127) return static_cast<char>(code);
  switch (code) {
    case 24:
    case 30:
      return '^';
    case 25:
    case 31:
      return 'v';
    case 16:
    case 26:
      return '>';
    case 17:
    case 27:
      return '<';
    case 176:
    case 177:
    case 178:
    case 219:
    case 220:
    case 221:
    case 222:
    case 223:
      return '#';
    case 179:
    case 186:
      return '|';
    case 196:
    case 205:
      return '-';
    case 254:
      return '*';
    default:
      break;
  }
  if (code >= 180 && code <= 218) return '+';  // corners, tees and crosses
  if (code >= 128) return '?';
  return ' ';
}

}  // namespace acdir
