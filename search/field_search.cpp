// The manufacturer and engine-class searches over every letter file.
#include "search/field_search.h"

#include <cstdint>
#include <string>

#include "data/letter_walk.h"
#include "screen/console.h"
#include "screen/drawing.h"
#include "screen/line_entry.h"
#include "screen/number_format.h"
#include "search/list_statistics.h"
#include "search/listing.h"
#include "search/search_menu.h"
#include "search/search_state.h"

namespace acdir {
namespace {

constexpr int kPromptRow = 22;
constexpr int kStatusRow = 24;
// The searchMode of each search (0 lists nothing).
constexpr int kManufacturerMode = 2;
constexpr int kEngineClassMode = 1;

// The 22-character title over the printer prompt at (2, 42), and the prompt of the option rows.
void askFor(ReportState& p, std::string_view title, std::string_view prompt) {
  Console& console = p.console;
  console.locate(2, 42);
  console.print(title, true);
  clearOptionRows(p);
  console.locate(kPromptRow, 10);
  console.print(prompt);
  readLine(p);
}

// Applies the searchMode test to the working record and lists it when it passes. The engine
// class test cuts the search text to its first character in place, which the page headings of
// the rest of the run then show.
void listIfItMatches(ReportState& p) {
  const WorkingRecord& w = p.workingRecord;
  std::string& typed = p.lineEntry.typedText;
  switch (p.search.searchMode) {
    case 0:
      return;
    case kManufacturerMode:
      if (trimText(fieldValue(w.values, field::kManufacturer), Trim::kRight) != typed) return;
      break;
    default: {
      if (typed.size() > 1) typed.resize(1);  // it stays cut for the rest of the run
      const std::string& engines = fieldValue(w.values, field::kEngines);
      if (typed.empty() || engines.empty() || engines[0] != typed[0]) return;
      break;
    }
  }
  listWorkingRecord(p);
}

}  // namespace

void searchManufacturer(ReportState& p) {
  std::string& typed = p.lineEntry.typedText;
  while (true) {
    askFor(p, "     MANUFACTURER     ", "Enter NAME to search ");
    if (typed.empty()) return;
    if (typed.size() >= 2) break;
    p.console.sound(100, 1);
  }
  typed = upperCaseText(typed);
  // The status line stays until the key list is drawn again. A text too long to centre is cut.
  centerTextClipped(p.console, kStatusRow, " Searching MFGRS For  " + typed);
  p.search.listTitle = kManufacturerTitle;
  p.search.searchMode = kManufacturerMode;
  scanAllRecords(p);
}

void searchEngineClass(ReportState& p) {
  std::string& typed = p.lineEntry.typedText;
  askFor(p, "    BY ENGINE CLASS   ", "Enter number engines to search  ");
  if (typed.empty()) return;
  typed = trimText(upperCaseText(typed), Trim::kRight);
  p.search.listTitle = kEngineClassTitle;
  p.search.searchMode = kEngineClassMode;
  scanAllRecords(p);
}

void scanAllRecords(ReportState& p) {
  SearchState& search = p.search;
  if (beginListing(p)) {
    WalkSnapshot snapshot = readListingSnapshot(p);
    forEachLetterFile(p, location::kFieldSearch, [&](std::size_t letter) {
      for (std::int16_t number : snapshot.entriesOf(letter)) {
        const EntryRecord read = loadEntry(p, snapshot, number);
        if (read == EntryRecord::kUnreadable || pauseListing(p)) return false;
        if (read == EntryRecord::kNoRecord) continue;
        ++search.searchedCount;
        listIfItMatches(p);
      }
      return true;
    });
  }
  // The form feed ends a sheet; once printing has stopped there is no sheet to end.
  if (search.printerOn && !p.printer.stopped()) p.printer.print("\f", true);
  p.console.setTextWindow(1, 24);
  search.listStopTime = p.console.clockTime();
  showListStatistics(p);
}

}  // namespace acdir
