// Texts the tests expect in cells, fields and file bytes. The run of one character is the
// product's own `repeated` (screen/drawing.h); `padded` is here.
#pragma once

#include <string>
#include <string_view>

#include "screen/drawing.h"

namespace acdir::testing {

// `text` cut or padded with blanks to `width`, as a field or a row of cells holds it.
inline std::string padded(std::string_view text, int width) {
  const std::size_t w = static_cast<std::size_t>(width > 0 ? width : 0);
  std::string out(text.substr(0, w));
  out.resize(w, ' ');
  return out;
}

}  // namespace acdir::testing
