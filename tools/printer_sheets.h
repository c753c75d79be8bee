// Captured printer output read back as the sheets a line printer on continuous paper would give:
// the bytes the program sent to LPT1 (code page 437 text, lines ended by CR LF, page blocks of
// 66 lines, form feeds).
//
// How the bytes are read:
//   - LF ends the line; the next line starts at column 1. CR returns to column 1 of the same
//     line: what follows is struck over it, and the last character struck in a column stays.
//   - A line that reaches column 80 goes on at column 1 of the next line, as the printer wraps.
//   - A sheet holds 66 lines. It ends after its 66th line or at a form feed (12); text before
//     the form feed on its line is on the old sheet, and the carriage keeps its column.
//   - A sheet with nothing printed on it is left out: a form feed at the top of a sheet ejects
//     none, and the line end that follows the last form feed makes no blank last page.
//   - Every other control code (0 to 31 and 127) prints nothing.
// Any byte string is valid input; nothing is ever rejected.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace acdir {

constexpr int kSheetLines = 66;
constexpr int kSheetColumns = 80;

// One sheet: its lines from the top, code page 437 bytes without trailing blanks, each at most
// kSheetColumns long; at most kSheetLines of them (the empty ones at the bottom left out).
using Sheet = std::vector<std::string>;

std::vector<Sheet> sheetsOf(std::string_view printerBytes);

// The sheets as UTF-8 text: every line (the empty ones up to the last printed line of a sheet
// included) ended by LF, and a form feed (12) in front of every sheet after the first.
std::string sheetsAsText(const std::vector<Sheet>& sheets);

}  // namespace acdir
