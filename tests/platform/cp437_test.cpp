// Code page 437 and back: every code's glyph leads back to the code, and UTF-8 text becomes code
// page 437 bytes or tells which character has no form there.
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace acdir {
namespace {

TEST(Cp437, EveryGlyphLeadsBackToItsCode) {
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(cp437Of(cp437ToUnicode(static_cast<std::uint8_t>(code))), code);
  }
  EXPECT_EQ(cp437Of(U' '), 32) << "code 0 is shown blank but is never read for a blank";
  EXPECT_EQ(cp437Of(U'\r'), 13);
  EXPECT_EQ(cp437Of(U'\u20AC'), std::nullopt);
  EXPECT_EQ(cp437Of(U'\U0001F600'), std::nullopt);
}

TEST(Cp437, Utf8TextBecomesCodePage437OrNamesTheFailingCharacter) {
  struct Case {
    std::string what;
    std::string utf8;
    bool ok;
    std::string bytes;  // all of it, or the part before the failure
    std::size_t failedCharacter;
    char32_t codePoint;
    bool invalid;
  };
  const std::vector<Case> cases = {
      {"ASCII", "CESSNA 172", true, "CESSNA 172", 0, 0, false},
      {"accents and signs", "\xc3\xa9t\xc3\xa9 \xc2\xbd \xe2\x96\x88", true, "\x82t\x82 \xab \xdb",
       0, 0, false},
      {"a glyph of a control code", "\xe2\x99\xaa", true, "\x0d", 0, 0, false},
      {"no form in the code page", "AB\xe2\x82\xac", false, "AB", 3, U'\u20AC', false},
      {"a stray continuation byte", "A\x80", false, "A", 2, 0, true},
      {"an overlong form", "\xc0\x80", false, "", 1, 0, true},
      {"a surrogate", "\xed\xa0\x80", false, "", 1, 0, true},
      {"cut off", "\xe2\x82", false, "", 1, 0, true},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", false, "", 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Cp437Conversion out = utf8ToCp437(c.utf8);
    EXPECT_EQ(out.ok, c.ok);
    EXPECT_EQ(out.bytes, c.bytes);
    EXPECT_EQ(out.failedCharacter, c.failedCharacter);
    EXPECT_EQ(out.codePoint, c.codePoint);
    EXPECT_EQ(out.invalidUtf8, c.invalid);
  }
}

}  // namespace
}  // namespace acdir
