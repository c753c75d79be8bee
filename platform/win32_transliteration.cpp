// Transliteration on Windows: the system's best-fit mapping into US-ASCII (code page 20127), as
// WideCharToMultiByte makes it (ã as a, Ø as O, Ł as L). Its tables are smaller than glibc's:
// where it has no fit (€, ™) the character has no form here.
#include <windows.h>

#include "platform/transliteration.h"

namespace acdir {

std::optional<std::string> nearestAscii(char32_t codePoint) {
  if (codePoint < 0x80) return std::string(1, static_cast<char>(codePoint));
  wchar_t wide[2];
  int length = 1;
  if (codePoint >= 0x10000) {
    if (codePoint > 0x10FFFF) return std::nullopt;
    const char32_t v = codePoint - 0x10000;
    wide[0] = static_cast<wchar_t>(0xD800 + (v >> 10));
    wide[1] = static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
    length = 2;
  } else {
    wide[0] = static_cast<wchar_t>(codePoint);
  }
  char out[16];
  BOOL usedDefault = FALSE;
  const int n =
      ::WideCharToMultiByte(20127, 0, wide, length, out, sizeof out, nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return std::nullopt;
  return std::string(out, static_cast<std::size_t>(n));
}

}  // namespace acdir
