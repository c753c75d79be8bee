// The framed window: a frame around the inside rows top..bottom and columns left..right,
// written straight into the cells, optionally growing from its centre, with a shadow and a
// title in the top frame line. It never moves the cursor or scrolls; it hides the cursor.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace acdir {

class Console;

// The frame's characters. Any other value (0 among them) draws no frame, like kNone.
enum class FrameStyle { kSingle = 1, kDouble = 2, kDoubleSides = 3, kDoubleLines = 4, kNone = 5 };

enum class Growth {
  kAtOnce,      // drawn once at full size
  kFromCentre,  // grows from the centre, one presented frame per step
};

// The shadow band left of and below the frame.
struct Shadow {
  enum class Kind { kNone, kBlack, kAttribute };
  Kind kind = Kind::kNone;
  std::uint8_t attribute = 0;  // with kAttribute

  static constexpr Shadow none() { return {}; }
  static constexpr Shadow black() { return {Kind::kBlack, 0}; }
  static constexpr Shadow inAttribute(std::uint8_t a) { return {Kind::kAttribute, a}; }
};

struct WindowSpec {
  int top = 1, left = 1, bottom = 1, right = 1;  // the inside of the frame
  FrameStyle style = FrameStyle::kDouble;
  int foreground = 15;
  int background = 0;
  Growth growth = Growth::kAtOnce;
  Shadow shadow = Shadow::none();
  std::optional<int> titleForeground = {};  // nothing: the title keeps the frame's colours
  std::string_view title = {};              // shown as [title] when it fits
};

void openWindow(Console& console, const WindowSpec& window);

}  // namespace acdir
