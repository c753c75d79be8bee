// The framed window. Every drawing writes the frame, the blanked inside, the title and the
// shadow straight into the cells at the current edges; a growing window repeats that drawing
// from its centre outwards, one presented frame per step.
#include "screen/bwindow.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "screen/console.h"
#include "screen/number_format.h"

namespace acdir {
namespace {

// Eleven steps at this pace open the largest windows in about a tenth of a second.
constexpr auto kGrowthFrame = std::chrono::milliseconds(9);

struct FrameCharacters {
  char topLeft, horizontal, topRight, side, bottomLeft, bottomRight;
};

// Styles 1 to 5 by their code page 437 characters; index 0 is unused.
constexpr std::array<FrameCharacters, 6> kStyles = {{
    {' ', ' ', ' ', ' ', ' ', ' '},
    {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'},  // single
    {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xBC'},  // double
    {'\xD6', '\xC4', '\xB7', '\xBA', '\xD3', '\xBD'},  // double sides, single lines
    {'\xD5', '\xCD', '\xB8', '\xB3', '\xD4', '\xBE'},  // single sides, double lines
    {' ', ' ', ' ', ' ', ' ', ' '},                    // no frame
}};

constexpr char kShade = '\xB0';  // 176

struct Edges {
  int top, left, bottom, right;
  bool operator==(const Edges&) const = default;
};

// Draws the window at the current edges. `titleColourMark` carries over between growth steps,
// as the mark is cleared only once per window.
void drawAt(Console& console, const Edges& e, const WindowSpec& look, bool& titleColourMark) {
  const int style = static_cast<int>(look.style);
  // Styles outside 1 to 5 are drawn without a frame.
  const FrameCharacters& s =
      kStyles[style >= 1 && style <= 5 ? static_cast<std::size_t>(style) : 5];
  std::uint8_t a = attributeOf(look.foreground, look.background);
  int w = e.right - e.left + 1;
  std::size_t inner = static_cast<std::size_t>(std::max(w, 0));

  std::string topLine = s.topLeft + std::string(inner, s.horizontal) + s.topRight;
  std::string middle = s.side + std::string(inner, ' ') + s.side;
  std::string bottomLine = s.bottomLeft + std::string(inner, s.horizontal) + s.bottomRight;

  int titleLength = static_cast<int>(look.title.size());
  if (!look.title.empty() && titleLength <= w - 3) {
    std::string bracketed = "[";
    bracketed.append(look.title).append("]");
    topLine.replace(1, bracketed.size(), bracketed);
    if (look.titleForeground) titleColourMark = true;
  }

  console.writeAt(topLine, e.top - 1, e.left - 1, a);
  if (titleColourMark) {
    console.writeAt(look.title, e.top - 1, e.left + 1,
                    attributeOf(*look.titleForeground, look.background));
  }
  for (int r = e.top; r <= e.bottom; ++r) console.writeAt(middle, r, e.left - 1, a);
  console.writeAt(bottomLine, e.bottom + 1, e.left - 1, a);

  if (look.shadow.kind != Shadow::Kind::kNone) {
    const std::uint8_t sa = look.shadow.kind == Shadow::Kind::kBlack ? 0 : look.shadow.attribute;
    for (int r = e.top; r <= e.bottom + 1; ++r) {
      console.writeAt(std::string(2, kShade), r, e.left - 3, sa);
    }
    console.writeAt(std::string(inner + 2, kShade), e.bottom + 2, e.left - 3, sa);
  }
}

}  // namespace

void openWindow(Console& console, const WindowSpec& window) {
  console.setCursor(false);
  bool titleColourMark = false;
  const Edges full{window.top, window.left, window.bottom, window.right};
  const auto [top, left, bottom, right] = full;

  if (window.growth != Growth::kFromCentre) {
    drawAt(console, full, window, titleColourMark);
    return;
  }

  int hw = (right - left + 1) / 2;
  int hh = (bottom - top + 1) / 2;
  Edges cur{top + hh, left + hw, bottom - hh, right - hw};
  while (true) {
    if (left < cur.left) cur.left = std::max(cur.left - 3, left);
    if (right > cur.right) cur.right = std::min(cur.right + 3, right);
    if (top < cur.top) --cur.top;
    if (bottom > cur.bottom) ++cur.bottom;
    drawAt(console, cur, window, titleColourMark);
    console.presentPaced(kGrowthFrame);
    if (cur == full) break;
  }
}

}  // namespace acdir
