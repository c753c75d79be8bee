// The search menu: the full screen from which every listing starts (F1 the full alphabetical
// listing, F2 the manufacturer search, F3 the engine-class search) and where P switches
// printing on and off. It owns the layout the listings write into: the list area (rows 7 to
// 18, 7 on 0), the option rows (20 to 22 inside the lower frame) and the header slot at row 2,
// column 42, which shows the printer prompt or a running search's title.
#pragma once

namespace acdir {

struct ReportState;

inline constexpr int kListTop = 7;
inline constexpr int kListBottom = 18;

// Runs the menu until Escape; returns with the screen cleared and printing switched off.
void enterSearchMenu(ReportState& p);

// Columns 2 to 78 of rows 20 to 22 blanked in the user colours; the frame stays.
void clearOptionRows(ReportState& p);

}  // namespace acdir
