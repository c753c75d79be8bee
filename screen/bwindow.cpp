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

struct FrameStyle {
  char topLeft, horizontal, topRight, side, bottomLeft, bottomRight;
};

// Styles 1 to 5 by their code page 437 characters; index 0 is unused.
constexpr std::array<FrameStyle, 6> kStyles = {{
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

struct WindowLook {
  int style;
  int foreground;
  int background;
  int shadow;
  int titleForeground;
  std::string_view title;
};

// Draws the window at the current edges. `titleColourMark` carries over between growth steps,
// as the mark is cleared only once per window.
void drawAt(Console& console, const Edges& e, const WindowLook& look, bool& titleColourMark) {
  const FrameStyle& s = kStyles[static_cast<std::size_t>(look.style)];
  std::uint8_t a = attributeOf(look.foreground, look.background);
  int w = e.right - e.left + 1;
  std::size_t inner = static_cast<std::size_t>(std::max(w, 0));

  std::string topLine = s.topLeft + std::string(inner, s.horizontal) + s.topRight;
  std::string middle = s.side + std::string(inner, ' ') + s.side;
  std::string bottomLine = s.bottomLeft + std::string(inner, s.horizontal) + s.bottomRight;

  int titleLength = static_cast<int>(look.title.size());
  if (!look.title.empty() && titleLength <= w - 3) {
    std::string bracketed = "[" + std::string(look.title) + "]";
    topLine.replace(1, bracketed.size(), bracketed);
    if (look.titleForeground != kFrameTitleColour) titleColourMark = true;
  }

  console.writeAt(topLine, e.top - 1, e.left - 1, a);
  if (titleColourMark) {
    console.writeAt(look.title, e.top - 1, e.left + 1,
                    attributeOf(look.titleForeground, look.background));
  }
  for (int r = e.top; r <= e.bottom; ++r) console.writeAt(middle, r, e.left - 1, a);
  console.writeAt(bottomLine, e.bottom + 1, e.left - 1, a);

  if (look.shadow != kNoShadow) {
    std::uint8_t sa = look.shadow == kBlackShadow ? 0 : static_cast<std::uint8_t>(look.shadow);
    for (int r = e.top; r <= e.bottom + 1; ++r) {
      console.writeAt(std::string(2, kShade), r, e.left - 3, sa);
    }
    console.writeAt(std::string(inner + 2, kShade), e.bottom + 2, e.left - 3, sa);
  }
}

}  // namespace

void openWindow(Console& console, int top, int left, int bottom, int right, int style,
                int foreground, int background, int grow, int shadow, int titleForeground,
                std::string_view title) {
  console.setCursor(false);
  bool titleColourMark = false;
  if (style == 0) style = 5;
  // Styles outside 1 to 5 are never asked for; they draw without a frame.
  if (style < 1 || style > 5) style = 5;
  WindowLook look{style, foreground, background, shadow, titleForeground, title};
  const Edges full{top, left, bottom, right};

  if (grow != kGrow) {
    drawAt(console, full, look, titleColourMark);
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
    drawAt(console, cur, look, titleColourMark);
    console.presentPaced(kGrowthFrame);
    if (cur == full) break;
  }
}

}  // namespace acdir
