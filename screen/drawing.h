// Centred text, the double frame drawn with ordinary output, and the wait for any key.
#pragma once

#include <string>
#include <string_view>

namespace acdir {

class Console;

// Writes text on `row` from column floor((80 - length) / 2) in the current colours, without
// ending the line.
void centerText(Console& console, int row, std::string_view text);
// centerText of the first 78 characters at most, the longest text that centring can place: a
// long path or name from outside is shown cut instead of failing.
void centerTextClipped(Console& console, int row, std::string_view text);
// A double-line frame with corners (top, left) and (bottom, right); the inside is untouched.
void drawFrame(Console& console, int top, int left, int bottom, int right);
// `n` blanks, for clearing a run of cells with ordinary output.
std::string blanks(int n);
// `count` copies of `c` (none for a count below 1).
inline std::string repeated(int count, char c) {
  return std::string(static_cast<std::size_t>(count > 0 ? count : 0), c);
}
// Prints `text` at (row, column) in the current colours.
void printAt(Console& console, int row, int column, std::string_view text);
// Waits for one key and discards it.
void waitAnyKey(Console& console);

}  // namespace acdir
