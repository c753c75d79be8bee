// The wrap rule for one text item, shared by the screen and the printer: an item that would pass
// column 80 starts at column 1 of the next line, unless the cursor already stands in column 1
// (then it runs on across the line end, as an item wider than a line must).
#pragma once

namespace acdir {

constexpr int kItemLineWidth = 80;

// Whether an item `width` characters wide, printed with the cursor in `column`, starts on a new
// line first.
constexpr bool itemStartsNewLine(int column, int width) {
  return width > 0 && column != 1 && column + width - 1 > kItemLineWidth;
}

}  // namespace acdir
