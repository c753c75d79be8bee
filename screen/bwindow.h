// The framed window: a frame around the inside rows top..bottom and columns left..right,
// written straight into the cells, optionally growing from its centre, with a shadow and a
// title in the top frame line. It never moves the cursor or scrolls; it hides the cursor.
#pragma once

#include <string_view>

namespace acdir {

class Console;

constexpr int kGrow = -1;              // grow from the centre
constexpr int kNoGrow = 0;             // drawn once at full size
constexpr int kNoShadow = 0;           // no shadow
constexpr int kBlackShadow = -1;       // shadow in attribute 0
constexpr int kFrameTitleColour = -1;  // the title keeps the frame's colours

// style: 1 single, 2 double, 3 double sides, 4 double lines, 5 (or 0) no frame.
// shadow: kNoShadow, kBlackShadow, or an attribute byte.
void openWindow(Console& console, int top, int left, int bottom, int right, int style,
                int foreground, int background, int grow, int shadow, int titleForeground,
                std::string_view title);

}  // namespace acdir
