// Centred text, the double frame drawn with ordinary console output, and the wait for any key.
#include "screen/drawing.h"

#include <string>

#include "screen/console.h"

namespace acdir {

void centerText(Console& console, int row, std::string_view text) {
  // A text longer than 78 characters gives column 0, which locate rejects (error 5).
  int column = (80 - static_cast<int>(text.size())) / 2;
  console.locate(row, column);
  console.print(text);
}

void centerTextClipped(Console& console, int row, std::string_view text) {
  constexpr std::size_t kLongestCentredText = 78;
  centerText(console, row, text.substr(0, kLongestCentredText));
}

void drawFrame(Console& console, int top, int left, int bottom, int right) {
  int inner = right - left - 1;
  std::string line(static_cast<std::size_t>(inner > 0 ? inner : 0), '\xCD');  // 205
  console.locate(top, left);
  console.print("\xC9" + line + "\xBB");  // 201 ... 187
  for (int row = top + 1; row <= bottom - 1; ++row) {
    console.locate(row, left);
    console.print("\xBA");  // 186
    console.locate(row, right);
    console.print("\xBA");
  }
  console.locate(bottom, left);
  console.print("\xC8" + line + "\xBC");  // 200 ... 188
}

std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n > 0 ? n : 0), ' ');
}

void printAt(Console& console, int row, int column, std::string_view text) {
  console.locate(row, column);
  console.print(text);
}

void waitAnyKey(Console& console) {
  console.waitKey();
}

}  // namespace acdir
