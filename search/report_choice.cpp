// The report choice window, the printer readiness tests and their blinking notices.
#include "search/report_choice.h"

#include <string>

#include "screen/bwindow.h"
#include "screen/console.h"
#include "screen/drawing.h"
#include "screen/menu_chooser.h"
#include "search/search_menu.h"
#include "search/search_state.h"

namespace acdir {
namespace {

enum ReportChoice { kScreenOnly = 1, kSheetPaper = 2, kMainMenu = 3 };

// Draws the window and runs the chooser; returns the choice.
int chooseReportItem(ReportState& p) {
  Console& console = p.console;
  const SuiteParameters& s = p.parameters;
  openWindow(console, {.top = 8,
                       .left = 10,
                       .bottom = 16,
                       .right = 70,
                       .style = FrameStyle::kDouble,
                       .foreground = s.foreground,
                       .background = s.background,
                       .growth = Growth::kFromCentre,
                       .shadow = Shadow::black(),
                       .titleForeground = s.foreground,
                       .title = " Report Choice "});
  centerText(console, 1, "SEARCH SCREEN REPORT PREPARATION");
  p.menu.menuItems = {"SCREEN ONLY", "SHEET PAPER", "MAIN MENU"};
  p.menu.menuItemCount = 3;
  chooseFromMenu(p, s.foreground, s.background, p.dates.dateHeading);
  return p.menu.menuChoice;
}

// A blinking notice centred on `row` for `seconds`, then wiped with `wipeWidth` blanks.
void blinkNotice(ReportState& p, int row, std::string_view text, int seconds, int wipeWidth) {
  Console& console = p.console;
  const SuiteParameters& s = p.parameters;
  console.setColors(s.foreground + 16, s.background);
  centerText(console, row, text);
  console.setColors(s.foreground, s.background);
  console.waitSeconds(seconds);
  centerText(console, row, std::string(static_cast<std::size_t>(wipeWidth), ' '));
}

// The readiness test of SHEET PAPER. Ready: sets printerOn and returns true. Not ready: a
// 100 Hz tick, the blinking row-18 notice for a second, and returns false.
bool printerTakesSheetPaper(ReportState& p) {
  if (printerReady(p, kPrinterPort)) {
    p.search.printerOn = 1;
    return true;
  }
  p.console.sound(100, 1);
  blinkNotice(p, 18, "  Printer is not ready  ", 1, 30);
  return false;
}

// The readiness test used when printing is switched on. Ready: sets printerOn. Not ready: a
// 500 Hz tone of 2 ticks, "Your Printer is not ready" blinking on row 12 for two seconds, and
// printerOn cleared.
void checkPrinter(ReportState& p) {
  if (printerReady(p, kPrinterPort)) {
    p.search.printerOn = 1;
    return;
  }
  p.console.sound(500, 2);
  blinkNotice(p, 12, "Your Printer is not ready", 2, 40);
  p.search.printerOn = 0;
}

}  // namespace

void chooseReport(ReportState& p) {
  SearchState& search = p.search;
  while (true) {
    switch (chooseReportItem(p)) {
      case kScreenOnly:
        search.printerOn = 0;
        enterSearchMenu(p);
        return;
      case kSheetPaper:
        if (!printerTakesSheetPaper(p)) continue;  // the window again, afresh
        checkPrinter(p);
        // A printer that failed this second test is off, as after a failed P: the menu then
        // shows OFF and no closing totals are due.
        if (search.printerOn == 1) search.totalsPending = 1;
        enterSearchMenu(p);
        return;
      default:
        return;
    }
  }
}

bool printerReady(ReportState& p, int port) {
  if (port < 1 || port > 3) return false;
  return p.printer.status(port) == kPrinterReady;
}

void togglePrinter(ReportState& p) {
  int& on = p.search.printerOn;
  on += 1;
  if (on >= 2) on = 0;
  if (on == 1) {
    checkPrinter(p);
  } else {
    printerOff(p);
  }
}

void printerOff(ReportState& p) {
  p.search.printerOn = 0;
  p.search.totalsPending = 0;
}

}  // namespace acdir
