// The search menu: the full screen from which every listing starts (F1 the full alphabetical
// listing, F2 the manufacturer search, F3 the engine-class search) and where P switches
// printing on and off. It owns the layout the listings write into: the list area (rows 7 to
// 18, 7 on 0), the option rows (20 to 22 inside the lower frame) and the header slot at row 2,
// column 42, which shows the printer prompt or a running search's title.
#pragma once

#include <string_view>

namespace acdir {

struct ReportState;

// The printer texts of the first entry (21 characters) and after an action (22, covering a
// 22-character listing title at column 42).
inline constexpr std::string_view kPromptOnFirst = "Press P to Toggle On ";
inline constexpr std::string_view kPromptOffFirst = "Press P to Toggle Off";
inline constexpr std::string_view kPromptOn = " Press P to Toggle On ";
inline constexpr std::string_view kPromptOff = " Press P to Toggle Off";

inline constexpr int kListTop = 7;
inline constexpr int kListBottom = 18;

// Runs the menu until Escape; returns with the screen cleared and printing switched off.
void enterSearchMenu(ReportState& p);

// The fixed upper part: the header texts of row 2, the column headings of row 4 and the row of
// half blocks on row 5.
void drawSearchScreen(ReportState& p);
// Both frames, the key list in rows 20 to 22 and 24, then clearListArea.
void drawKeyList(ReportState& p);
// Rows 7 to 18 blanked in 7 on 0, the cursor at (7, 1), listTitle emptied.
void clearListArea(ReportState& p);
// Columns 2 to 78 of rows 20 to 22 blanked in the user colours; the frame stays.
void clearOptionRows(ReportState& p);

}  // namespace acdir
