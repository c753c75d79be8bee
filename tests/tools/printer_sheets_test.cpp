// Captured printer output laid out on sheets: the 66-line sheet, form feeds, the 80-column wrap,
// carriage returns and control codes; and the sheets as UTF-8 text.
#include "tools/printer_sheets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace acdir {
namespace {

using namespace std::string_literals;

// Lines "L<first>" to "L<last>".
Sheet numbered(int first, int last) {
  Sheet sheet;
  // Both ends are included, so numbered(67, 67) is a sheet of one line, "L67".
  for (int n = first; n <= last; ++n)
    sheet.push_back(std::string(1, 'L').append(std::to_string(n)));
  return sheet;
}

// The same lines as printer bytes, each ended by CR LF.
std::string linesOf(int first, int last) {
  std::string bytes;
  for (const std::string& line : numbered(first, last)) bytes.append(line).append("\r\n");
  return bytes;
}

// Each row compares the whole vector, so a surplus blank sheet or a kept empty line at a sheet's
// foot fails it just as wrong text does.
TEST(PrintedPages, SheetsFromTable) {
  struct Case {
    const char* what;
    // A std::string, not a char pointer, because the control code row holds a NUL byte; its s
    // suffix keeps the bytes after the NUL.
    std::string bytes;
    std::vector<Sheet> sheets;
  };
  // Literals are split after some hex escapes because an escape takes in every hex digit that
  // follows: "\x0cCD" would be one escape, not a form feed and "CD". In the sheet's foot row, 61
  // lines and 5 empty ones fill the 66, so NEXT opens sheet 2. In the carriage return row, X lands
  // on column 3 and replaces C, while the two blanks before it leave A and B.
  const Case cases[] = {
      {"empty input", "", {}},
      {"blank lines only", "\r\n  \r\n\r\n", {}},
      {"one line without its end", "ABC", {{"ABC"}}},
      {"trailing blanks dropped, inner kept", "  A  B   \r\n", {{"  A  B"}}},
      {"the 67th line starts sheet 2", linesOf(1, 67), {numbered(1, 66), numbered(67, 67)}},
      {"exactly 66 lines: one sheet", linesOf(1, 66), {numbered(1, 66)}},
      {"empty lines at a sheet's foot count but are not kept",
       linesOf(1, 61) + "\r\n\r\n\r\n\r\n\r\nNEXT\r\n",
       {numbered(1, 61), {"NEXT"}}},
      {"form feed after a line end, then the closing block",
       "REC\r\n\x0c\r\nTOTALS\r\n",
       {{"REC"}, {"", "TOTALS"}}},
      {"text before a form feed stays; the carriage keeps its column",
       "AB\x0c"
       "CD\r\n",
       {{"AB"}, {"  CD"}}},
      {"a form feed at the top of a sheet ejects no blank sheet",
       linesOf(1, 66) + "\x0c"
                        "X\r\n",
       {numbered(1, 66), {"X"}}},
      {"two form feeds in a row: no blank sheet",
       "A\r\n\x0c\x0c"
       "B\r\n",
       {{"A"}, {"B"}}},
      {"the line end after the last form feed makes no blank page", "A\r\n\x0c\r\n", {{"A"}}},
      {"column 81 goes on at column 1 of the next line",
       std::string(80, 'x') + "yz\r\n",
       {{std::string(80, 'x'), "yz"}}},
      {"80 columns and a line end: one line",
       std::string(80, 'x') + "\r\nB\r\n",
       {{std::string(80, 'x'), "B"}}},
      {"a carriage return strikes over; a blank erases nothing", "ABCD\r  X\r\n", {{"ABXD"}}},
      {"a line feed alone starts the next line at column 1", "AB\nCD\n", {{"AB", "CD"}}},
      {"other control codes print nothing",
       "A\x07\x1b"
       "B\x7f\x09"
       "C\x00"
       "D\r\n"s,
       {{"ABCD"}}},
      {"code page 437 bytes pass unchanged", "\x8f\xc9\xcd\xbb\r\n", {{"\x8f\xc9\xcd\xbb"}}},
  };
  for (const Case& c : cases) {
    // The loop goes on after a failed row, so the trace tells which row it was.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sheetsOf(c.bytes), c.sheets);
  }
}

TEST(PrintedPages, TextIsUtf8WithAFormFeedBetweenSheets) {
  const std::vector<Sheet> sheets = {{"SK\x8fNE", "", "\xc9\xcd\xbb"}, {"", "TOTALS"}};
  // The form feed has no line end of its own: the "\n" after it is the empty first line of the
  // second sheet. Bytes above 0x7f are converted from code page 437, so 0x8f becomes the two bytes
  // c3 85.
  EXPECT_EQ(sheetsAsText(sheets),
            "SK\xc3\x85NE\n\n\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\n\f\nTOTALS\n");
  EXPECT_EQ(sheetsAsText({}), "");
}

}  // namespace
}  // namespace acdir
