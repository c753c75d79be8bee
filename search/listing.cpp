// The listing line, the listing of one record, the listing help and the pause rule.
#include "search/listing.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "data/letter_index.h"
#include "data/letter_walk.h"
#include "data/record_file.h"
#include "screen/console.h"
#include "screen/line_entry.h"
#include "search/printed_pages.h"
#include "search/search_menu.h"
#include "search/search_state.h"

namespace acdir {
namespace {

// The option rows cleared and the listing help written into them; colours 7 on 0 after.
void showPauseHelp(ReportState& p) {
  Console& console = p.console;
  clearOptionRows(p);
  console.locate(20, 35);
  console.print(" OPTIONS ");
  console.locate(21, 10);
  console.print("Press the SPACE BAR to stop the listing. Press again to start.");
  console.locate(22, 10);
  console.print(" After pressing PAUSE (Space Bar) you can ESCape to the menu. ");
  console.setColors(7, 0);
}

// Both data files must be there before a listing starts; otherwise the path notice shows once
// in the list area and the listing searches nothing (and creates no letter files). Leaves the
// text window at the list area.
bool dataFilesPresent(ReportState& p) {
  // The notice clears the list area only, as it does when a record read fails while listing.
  p.console.setTextWindow(kListTop, kListBottom);
  return existingDataFile(p, kRecordIndexFile) && existingDataFile(p, kAircraftFile);
}

}  // namespace

std::string listLine(int recordNumber, const RecordValues& values) {
  char number[16];
  std::snprintf(number, sizeof number, "%5d", recordNumber);
  return std::string(number) + " " + fitToWidth(fieldValue(values, field::kAircraftName), 20) +
         " " + fitToWidth(fieldValue(values, field::kEngines), 2) + std::string(5, ' ') +
         fitToWidth(fieldValue(values, field::kManufacturer), 15) + std::string(2, ' ') +
         fitToWidth(fieldValue(values, field::kYearBuilt), 4) + std::string(4, ' ') +
         fitToWidth(fieldValue(values, field::kSmoh), 5);
}

void listWorkingRecord(ReportState& p) {
  // Counted first, so that the totals block closing a page counts the page's last record.
  ++p.search.matchedCount;
  printRecordLine(p);
  p.console.setColors(7, 0);
  p.console.print(listLine(p.workingRecord.recordNumber, p.workingRecord.values), true);
}

bool beginListing(ReportState& p) {
  SearchState& search = p.search;
  showPauseHelp(p);
  search.stopRequested = false;
  search.searchedCount = 0;
  search.matchedCount = 0;
  search.listStartTime = p.console.clockTime();
  return dataFilesPresent(p);
}

bool pauseListing(ReportState& p) {
  if (pauseRequestsStop(p)) p.search.stopRequested = true;
  return p.search.stopRequested;
}

WalkSnapshot readListingSnapshot(ReportState& p) {
  std::vector<std::string> paths;
  for (char letter = 'A'; letter <= 'Z'; ++letter) paths.push_back(*letterFileFor(p, letter));
  return readWalkSnapshot(p, paths);
}

void forEachLetterFile(ReportState& p, int errorLocation,
                       const std::function<bool(std::size_t letter)>& work) {
  Console& console = p.console;
  bool going = true;
  for (std::size_t letter = 0; letter < 26 && going; ++letter) {
    console.setTextWindow(kListTop, kListBottom);
    console.locate(kListBottom, 1);
    bool more = false;
    const bool completed = runTrapped(p, errorLocation, [&] { more = work(letter); }).completed;
    going = completed && more;
  }
  console.setTextWindow(1, 24);
}

}  // namespace acdir
