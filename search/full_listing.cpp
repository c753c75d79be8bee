// The full listing: per letter of the snapshot, collect the names, sort the entry indexes, list
// in that order.
#include "search/full_listing.h"

#include <cstdint>
#include <string>
#include <vector>

#include "data/letter_walk.h"
#include "screen/console.h"
#include "search/list_statistics.h"
#include "search/listing.h"
#include "search/search_menu.h"
#include "search/search_state.h"
#include "search/sort_by_name.h"

namespace acdir {
namespace {

// One letter's working arrays. Elements 0 and 1 are never filled: order[1] stays 0, so
// position 1 refers to the empty names[0] and sorts first; the entries are elements 2 to last.
struct LetterArrays {
  std::vector<std::string> names{"", ""};
  std::vector<std::int16_t> numbers{0, 0};
  std::vector<std::int16_t> order{0, 0};
  int last() const { return static_cast<int>(names.size()) - 1; }
};

// Lists the letter file `letter` (0 for A) of the snapshot; returns false when the listing is to
// end.
bool listLetter(ReportState& p, WalkSnapshot& snapshot, std::size_t letter) {
  WorkingRecord& w = p.workingRecord;
  SearchState& search = p.search;
  LetterArrays a;
  for (std::int16_t number : snapshot.entriesOf(letter)) {
    const EntryRecord read = loadEntry(p, snapshot, number);
    if (read == EntryRecord::kUnreadable) return false;
    if (read == EntryRecord::kNoRecord) continue;
    a.order.push_back(static_cast<std::int16_t>(a.names.size()));
    a.names.push_back(fieldValue(w.values, field::kAircraftName));
    a.numbers.push_back(number);
  }

  sortByName(a.names, a.order, a.last(), false);
  for (int position = 2; position <= a.last(); ++position) {
    const std::int16_t number = a.numbers[static_cast<std::size_t>(a.order[position])];
    switch (loadEntry(p, snapshot, number)) {
      case EntryRecord::kNoRecord:
        continue;
      case EntryRecord::kUnreadable:
        return false;
      case EntryRecord::kLoaded:
        break;
    }
    p.console.locate(kListBottom, 1);
    ++search.searchedCount;
    listWorkingRecord(p);
    if (pauseListing(p)) return false;
  }
  return true;
}

}  // namespace

void runFullListing(ReportState& p) {
  SearchState& search = p.search;
  search.listTitle = kListAllTitle;
  if (beginListing(p)) {
    WalkSnapshot snapshot = readListingSnapshot(p);
    forEachLetterFile(p, location::kFullListing,
                      [&](std::size_t letter) { return listLetter(p, snapshot, letter); });
  }
  p.console.setTextWindow(1, 24);
  search.stopRequested = false;
  search.listStopTime = p.console.clockTime();
  showListStatistics(p);
}

}  // namespace acdir
