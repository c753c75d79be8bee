// The nearest plain-ASCII form of a character, as the C library's iconv transliterates it
// ("ASCII//TRANSLIT" in the C.UTF-8 locale, whatever the process's own locale): Ø as O, ã as a,
// Ł as L, € as EUR, the en dash as -, ™ as (TM). Characters it has no form for (CJK, emoji,
// a lone combining accent) have none here either.
#pragma once

#include <optional>
#include <string>

namespace acdir {

// The ASCII text standing for `codePoint`, or nothing when there is none (or the C.UTF-8 locale
// or iconv is not available).
std::optional<std::string> nearestAscii(char32_t codePoint);

}  // namespace acdir
