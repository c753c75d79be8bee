// The wrap rule for one item, on the screen and on the printer alike: the same cases, the same
// lines.
#include "screen/item_wrap.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/printer.h"
#include "tests/support/scenario.h"

namespace acdir {
namespace {

struct Case {
  const char* what;
  int startColumn;  // where the cursor stands when the item is printed
  int width;        // the item's length
  bool newLineFirst;
};

const Case kCases[] = {
    {"wider than a line at column 1 runs on across the line end", 1, 95, false},
    {"exactly 80 at column 1 fits the line", 1, 80, false},
    {"10 at column 75 starts on the next line", 75, 10, true},
    {"6 at column 75 just fits", 75, 6, false},
    {"an empty item never moves", 80, 0, false},
};

// The item: letters A, B, C, ... so that every cell tells where it came from.
std::string item(int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out += static_cast<char>('A' + i % 26);
  return out;
}

TEST(ItemWrap, Rule) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(itemStartsNewLine(c.startColumn, c.width), c.newLineFirst);
  }
}

TEST(ItemWrap, ScreenPlacesTheItemByTheRule) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    testing::Scenario s;
    Console& console = s.console();
    console.setTextWindow(1, 24);
    console.locate(3, c.startColumn);
    console.print(item(c.width));
    const int row = c.newLineFirst ? 4 : 3;
    const int column = c.newLineFirst ? 1 : c.startColumn;
    EXPECT_EQ(s.text(row, column, c.width), item(c.width));
    if (c.newLineFirst) {
      EXPECT_EQ(s.text(3, c.startColumn, 1), " ");
    }
  }
}

TEST(ItemWrap, PrinterPlacesTheItemByTheRule) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    HeadlessBackend backend;
    Printer printer(backend, backend);
    printer.tab(c.startColumn);
    printer.print(item(c.width));
    std::string expected(static_cast<std::size_t>(c.startColumn - 1), ' ');
    const std::string text = item(c.width);
    if (c.newLineFirst) {
      expected += "\r\n" + text;
    } else if (c.startColumn - 1 + c.width > 80) {  // runs on: the line ends after column 80
      const std::size_t first = static_cast<std::size_t>(80 - (c.startColumn - 1));
      expected += text.substr(0, first) + "\r\n" + text.substr(first);
    } else {
      expected += text;
    }
    EXPECT_EQ(backend.printed(), expected);
  }
}

}  // namespace
}  // namespace acdir
