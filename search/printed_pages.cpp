// The printed page block: heading, record lines and totals.
#include "search/printed_pages.h"

#include <cstdio>

#include "screen/console.h"
#include "screen/number_format.h"
#include "search/search_state.h"

namespace acdir {
namespace {

// Lays records out as fixed-column text and sends them to the printer in page blocks. Each record
// opens a page with a heading when the line count is 0, adds its line, and closes the page with
// totals once it is full. The line count and page number sit in the shared search state, so a page
// stays open between calls; the search menu zeroes both before it waits for a key.
constexpr std::size_t kLineWidth = 80;
const std::string kRule(kLineWidth, '_');

// Puts `text` into `line` from column `column` (1-based), widening the line with blanks.
void place(std::string& line, int column, std::string_view text) {
  const std::size_t at = static_cast<std::size_t>(column - 1);
  // Growing only when needed keeps text already placed further right; without it, replace would
  // throw for a column beyond the end.
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

// One printed line, unless printing has been switched off.
void printLine(ReportState& p, std::string_view text) {
  if (p.search.printerOn == 0) return;
  p.printer.print(text.substr(0, kLineWidth), true);
}

}  // namespace

std::string printedRecordLine(int recordNumber, const RecordValues& values) {
  std::string line;
  char number[8];
  std::snprintf(number, sizeof number, "%4d", recordNumber);
  place(line, 1, number);
  place(line, 6, fitToWidth(fieldValue(values, field::kAircraftName), 20));
  place(line, 27, fitToWidth(fieldValue(values, field::kManufacturer), 15));
  place(line, 43, fitToWidth(fieldValue(values, field::kYearBuilt), 4));
  place(line, 49, fitToWidth(fieldValue(values, field::kEngines), 2));
  place(line, 57, fitToWidth(fieldValue(values, field::kServiceCeiling), 5));
  place(line, 66, fitToWidth(fieldValue(values, field::kSmoh), 5));
  place(line, 72, fitToWidth(fieldValue(values, field::kTotalHours), 5));
  return line;
}

std::string printedColumnHeadings() {
  std::string line;
  place(line, 1, "Record #");
  place(line, 10, "AIRCRAFT");
  place(line, 26, "Mfgr");
  place(line, 40, "Year");
  place(line, 46, "Engines");
  place(line, 56, "Ceiling");
  place(line, 64, "SMOH");
  place(line, 69, "TOTAL");
  return line;
}

std::string totalsText(int matchedCount, int searchedCount) {
  return "Matches Total = " + numberText(matchedCount) + "   |   Total Searched " +
         numberText(searchedCount);
}

std::string centredPrintLine(std::string_view text) {
  const int column = (80 - static_cast<int>(text.size())) / 2;
  std::string line;
  // A 20-character text starts at column 30; one of 79 gives 1 / 2 = 0 and is moved to 1, since
  // place needs a column of at least 1.
  place(line, column < 1 ? 1 : column, text);
  return line.substr(0, kLineWidth);
}

void printRecordLine(ReportState& p) {
  SearchState& search = p.search;
  if (search.printerOn == 0) return;
  if (search.linesOnPage == 0) {
    // Raised before the heading prints it, so a count starting at 0 numbers the first page 1.
    ++search.pageNumber;
    printPageHeading(p);
  }
  printLine(p, printedRecordLine(p.workingRecord.recordNumber, p.workingRecord.values));
  ++search.linesOnPage;
  if (search.linesOnPage > kRecordLinesPerPage - 1) printTotalsBlock(p);
}

void printPageHeading(ReportState& p) {
  const SearchState& search = p.search;
  printLine(p, "   " + p.console.clockDate() + "   Searching  " + search.listTitle + " " +
                   p.lineEntry.typedText + std::string(20, ' ') + "Page" +
                   printedNumber(search.pageNumber));
  printLine(p, "");
  printLine(p, centredPrintLine("AIRCRAFT List for " + p.parameters.pilotName));
  printLine(p, kRule);
  printLine(p, "");
  printLine(p, printedColumnHeadings());
  printLine(p, kRule);
  printLine(p, "");
}

void printTotalsBlock(ReportState& p) {
  const SearchState& search = p.search;
  printLine(p, kRule);
  printLine(p, centredPrintLine(totalsText(search.matchedCount, search.searchedCount)));
  printLine(p, kRule);
  // Three lines above and five here make 8, which with 8 heading lines and 50 records fill the
  // 66-line page.
  for (int i = 0; i < 5; ++i) printLine(p, "");
  // The next record then opens a new page; if none follows, no empty heading is printed.
  p.search.linesOnPage = 0;
}

}  // namespace acdir
