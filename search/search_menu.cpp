// The search menu: its screen, the key list and the key loop with its entry points A to D.
#include "search/search_menu.h"

#include <string>

#include "data/record_layout.h"
#include "platform/key_codes.h"
#include "screen/console.h"
#include "screen/drawing.h"
#include "screen/line_entry.h"
#include "search/field_search.h"
#include "search/full_listing.h"
#include "search/report_choice.h"
#include "search/search_state.h"

namespace acdir {
namespace {

constexpr int kHeaderRow = 2;
constexpr int kPromptColumn = 42;
constexpr int kStatusColumn = 76;
constexpr int kArrowColumn = 20;
constexpr std::string_view kChooseKey = " CHOOSE KEY BELOW ";
constexpr int kListAttributeForeground = 7;
constexpr int kFieldsEmptiedBeforeKeyWait = 16;

// The printer texts of the first entry (21 characters) and after an action (22, covering a
// 22-character listing title at column 42).
constexpr std::string_view kPromptOnFirst = "Press P to Toggle On ";
constexpr std::string_view kPromptOffFirst = "Press P to Toggle Off";
constexpr std::string_view kPromptOn = " Press P to Toggle On ";
constexpr std::string_view kPromptOff = " Press P to Toggle Off";

// The printer texts from printerOn; `afterAction` gives the 22-character prompts.
void setPrinterTexts(SearchState& search, bool afterAction) {
  const bool on = search.printerOn != 0;
  search.printerStatus = on ? "ON " : "OFF";
  if (afterAction) {
    search.printerPrompt = on ? kPromptOff : kPromptOn;
  } else {
    search.printerPrompt = on ? kPromptOffFirst : kPromptOnFirst;
  }
}

// Entry point B: the printer state and the blinking arrow on row 2.
void showPrinterState(ReportState& p) {
  Console& console = p.console;
  const SuiteParameters& s = p.parameters;
  console.setColors(s.foreground, s.background);
  printAt(console, kHeaderRow, kPromptColumn, p.search.printerPrompt);
  printAt(console, kHeaderRow, kStatusColumn, p.search.printerStatus);
  console.setColors(31, s.background);
  console.locate(kHeaderRow, kArrowColumn);
  console.print("\x19", true);
  console.setColors(s.foreground, s.background);
}

// Entry point C, up to the key: the click, the search state reset for the next listing, and
// the wait.
void waitForChoice(ReportState& p) {
  Console& console = p.console;
  printAt(console, kHeaderRow, 22, kChooseKey);
  console.sound(100, 0.03);
  for (int n = 1; n <= kFieldsEmptiedBeforeKeyWait; ++n) {
    fieldValue(p.workingRecord.values, n).clear();
  }
  p.lineEntry.typedText.clear();
  p.search.pageNumber = 0;
  p.search.stopRequested = false;
  p.search.linesOnPage = 0;
  waitForKey(p);
  printAt(console, kHeaderRow, 22, kChooseKey);
}

// Rows 7 to 18 blanked in 7 on 0, the cursor at (7, 1), listTitle emptied.
void clearListArea(ReportState& p) {
  Console& console = p.console;
  console.setColors(kListAttributeForeground, 0);
  const std::string blanks(80, ' ');
  for (int row = kListTop; row <= kListBottom; ++row) printAt(console, row, 1, blanks);
  console.locate(kListTop, 1);
  p.search.listTitle.clear();
}

// The fixed upper part: the header texts of row 2, the column headings of row 4 and the row of
// half blocks on row 5.
void drawSearchScreen(ReportState& p) {
  Console& console = p.console;
  const SuiteParameters& s = p.parameters;
  console.clearScreen();
  printAt(console, kHeaderRow, 2, std::string(78, ' '));
  printAt(console, kHeaderRow, 2, " SEARCH RECORDS ");
  printAt(console, kHeaderRow, 22, kChooseKey);
  printAt(console, kHeaderRow, 65, " PRINTER ");
  printAt(console, 4, 4, "#   AIRCRAFT");
  printAt(console, 4, 25, "ENGINES");
  printAt(console, 4, 35, "MANUFACTURER   YEAR    SMOH        ");
  console.setColors(s.foreground, s.background);
  printAt(console, 5, 1, std::string(79, '\xDC'));
}

// Both frames, the key list in rows 20 to 22 and 24, then clearListArea.
void drawKeyList(ReportState& p) {
  Console& console = p.console;
  drawFrame(console, 1, 1, 3, 79);
  centerText(console, 24, std::string(75, ' '));
  drawFrame(console, 19, 1, 25, 79);
  centerText(console, 20, " F1 = LIST ALPHABETICALLY");
  centerText(console, 21, " F2 = LIST BY MANUFACTURER");
  centerText(console, 22, " F3 = LIST BY # ENGINES  ");
  centerText(console, 24, " Press ESCape To Exit ");
  clearListArea(p);
}

// After a listing: the list area, the option rows and the key list drawn again.
void afterListing(ReportState& p) {
  clearListArea(p);
  clearOptionRows(p);
  drawKeyList(p);
}

}  // namespace

void enterSearchMenu(ReportState& p) {
  Console& console = p.console;
  const SuiteParameters& s = p.parameters;
  console.setColors(s.foreground, s.background);
  console.clearScreen();
  setPrinterTexts(p.search, false);
  drawSearchScreen(p);
  drawKeyList(p);

  bool showState = true;  // B, on entry and after every action (A)
  while (true) {
    if (showState) showPrinterState(p);
    showState = true;
    waitForChoice(p);

    const int code = p.lineEntry.lastKeyCode;
    const std::string& key = p.lineEntry.lastKey;
    if (code == keycode::kEscape) {
      console.clearScreen();
      if (p.search.printerOn) printerOff(p);
      return;
    }
    if (code == keycode::kF1) {
      runFullListing(p);
      afterListing(p);
    } else if (code == keycode::kF2) {
      searchManufacturer(p);
      afterListing(p);
    } else if (code == keycode::kF3) {
      searchEngineClass(p);
      afterListing(p);
    } else if (key == "P" || key == "p") {
      togglePrinter(p);
    } else {
      console.sound(100, 1);
      showState = false;  // back to C; nothing is redrawn
      continue;
    }
    setPrinterTexts(p.search, true);  // A
  }
}

void clearOptionRows(ReportState& p) {
  Console& console = p.console;
  const SuiteParameters& s = p.parameters;
  const std::string blanks(77, ' ');
  for (int row = 20; row <= 22; ++row) {
    console.locate(row, 2);
    console.setColors(s.foreground, s.background);
    console.print(blanks);
  }
}

}  // namespace acdir
