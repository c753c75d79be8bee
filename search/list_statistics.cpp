// The statistics window and the share of matching records.
#include "search/list_statistics.h"

#include <cmath>

#include "screen/bwindow.h"
#include "screen/console.h"
#include "screen/drawing.h"
#include "screen/elapsed.h"
#include "screen/number_format.h"
#include "search/printed_pages.h"
#include "search/report_choice.h"
#include "search/search_state.h"

namespace acdir {
namespace {

// The nearest whole number, halves to the even one.
double roundHalfEven(double x) {
  const double below = std::floor(x);
  const double fraction = x - below;
  if (fraction > 0.5) return below + 1;
  if (fraction < 0.5) return below;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

// The percent as list_statistics.h states it; nothing when `searched` is 0.
std::optional<int> sharePercent(int matched, int searched) {
  if (searched == 0) return std::nullopt;
  const float ratio = static_cast<float>(static_cast<double>(matched) / searched);
  return static_cast<int>(roundHalfEven(static_cast<double>(ratio) * 100.0));
}

// Row 15 after the user stopped printing: the lines the printer never took.
std::string printingStoppedText(int linesNotPrinted) {
  return "Printing stopped, " + std::to_string(linesNotPrinted) +
         (linesNotPrinted == 1 ? " line" : " lines") + " not printed";
}

}  // namespace

std::optional<std::string> shareText(int matched, int searched) {
  const std::optional<int> percent = sharePercent(matched, searched);
  if (!percent) return std::nullopt;
  if (*percent < 1) return "less than 1%";
  return numberText(*percent) + " %";
}

std::string shareLine(int matched, int searched) {
  const std::optional<std::string> share = shareText(matched, searched);
  if (!share) return std::string(kNothingSearchedText);
  return "Represents " + *share + " of Total";
}

void showListStatistics(ReportState& p) {
  Console& console = p.console;
  const SuiteParameters& s = p.parameters;
  SearchState& search = p.search;
  const std::string elapsed = elapsedText(search.listStartTime, search.listStopTime);
  openWindow(console, {.top = 9,
                       .left = 20,
                       .bottom = 15,
                       .right = 60,
                       .style = FrameStyle::kSingle,
                       .foreground = s.foreground,
                       .background = s.background,
                       .growth = Growth::kFromCentre,
                       .shadow = Shadow::inAttribute(15),
                       .titleForeground = s.foreground,
                       .title = " Sorting Information "});
  console.setColors(s.foreground, s.background);
  // A very long search text is cut at column 80, so that the row never wraps or scrolls.
  const std::string searching = "Searching " + search.listTitle + " " + p.lineEntry.typedText;
  printAt(console, 10, 27, searching.substr(0, 80 - 27 + 1));
  printAt(console, 11, 27, "Elapsed Time = " + elapsed);
  printAt(console, 12, 27, "Matched Records = ");
  console.printNumber(search.matchedCount, true);
  printAt(console, 13, 27, "Total Searched  = ");
  console.printNumber(search.searchedCount);
  centerText(console, 14, shareLine(search.matchedCount, search.searchedCount));
  if (search.totalsPending) {
    search.totalsPending = 0;
    printTotalsBlock(p);
  }
  if (p.printer.stopped()) centerText(console, 15, printingStoppedText(p.printer.dropped().lines));
  centerText(console, 16, "[ Any Key to Continue ]");
  waitAnyKey(console);
  search.searchedCount = 0;
  search.matchedCount = 0;
  if (search.printerOn) printerOff(p);
  // Reported once: the next listing starts with nothing dropped. Printing is off now and comes
  // back on only after a readiness test.
  if (p.printer.stopped()) p.printer.restart();
}

}  // namespace acdir
