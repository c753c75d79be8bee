// Lookup by record number and by name prefix, with the pausable scan of one letter file and the
// match list.
#include "records/record_lookup.h"

#include <optional>
#include <string>

#include "data/data_state.h"
#include "data/letter_index.h"
#include "data/letter_walk.h"
#include "data/record_file.h"
#include "data/record_layout.h"
#include "records/record_work_state.h"
#include "screen/console.h"
#include "screen/line_entry.h"
#include "screen/number_format.h"

namespace acdir {

namespace {

constexpr std::size_t kSearchLength = 20;
constexpr int kListHeaderRow = 17;
constexpr int kListTopRow = 18;
constexpr int kListBottomRow = 25;
constexpr int kPromptRow = 25;
constexpr int kNoMatchesColumn = 34;

// The remembered match, shown in the list.
struct Match {
  std::int16_t recordNumber = 0;
  std::string name;
  std::string engines;
  std::string notes;
};

Match matchOf(const WorkingRecord& w) {
  return {w.recordNumber, fitToWidth(fieldValue(w.values, field::kAircraftName), 20),
          fitToWidth(fieldValue(w.values, field::kEngines), 2),
          fitToWidth(fieldValue(w.values, field::kUserNotes), 50)};
}

// Number, name and engines on one row; the notes do not fit after column 53 and take the next.
void writeMatchLine(Console& console, const Match& m) {
  console.tab(2);
  console.printUsing("####", {static_cast<double>(m.recordNumber)});
  console.tab(8);
  console.print(m.name);
  console.print(" ");
  console.print(m.engines);
  console.tab(53);
  console.print(m.notes, true);
}

// Blanks the list rows, draws the border and the header on row 17, and makes rows 18 to 25
// the text window. Direct writes, so that whatever window the caller had does not matter.
void openMatchList(DataState& p, RecordWorkState& r) {
  Console& console = p.console;
  const std::uint8_t normal = attributeOf(p.parameters.foreground, p.parameters.background);
  const std::string blankRow(80, ' ');
  for (int row = r.matchListShown ? kListTopRow : kListHeaderRow; row <= 24; ++row) {
    console.writeAt(blankRow, row, 1, normal);
  }
  console.writeAt("\xC0" + std::string(77, '\xC4') + "\xD9", kListHeaderRow, 1, normal);
  r.matchListShown = true;
  std::string header = "RECORD # AIRCRAFT";
  header.resize(31, ' ');
  header += "ALTITUDE";
  header.resize(53, ' ');
  header += "PHONE";
  console.writeAt(header, kListHeaderRow, 1, normal);
  console.setColors(p.parameters.foreground, p.parameters.background);
  console.setTextWindow(kListTopRow, kListBottomRow);
  console.locate(kListTopRow, 1);
}

// typedText must be all digits; its first four make the number, which must be 2 or more.
// Otherwise lookupFailed is set and recordNumber stays; else recordNumber is set and read. A
// record that could not be read (a missing data file after its notice, a disk fault) leaves
// recordNumber 0: nothing is chosen.
void lookupByNumber(DataState& p) {
  WorkingRecord& w = p.workingRecord;
  parseRecordNumber(p);
  const int number = p.lineEntry.typedNumber;
  if (p.lineEntry.notDigits || number < kFirstRecordNumber || number > 10000) {
    w.lookupFailed = true;
    return;
  }
  w.recordNumber = static_cast<std::int16_t>(number);
  // A record that could not be read (a missing data file, a disk fault) is not chosen, so the
  // caller never takes the values of the record read before it for this one.
  if (!readRecord(p) && !w.slotEmpty) w.recordNumber = 0;
}

// Scans the letter file of searchText's first character (searchText is upper-case, 1 to 20
// characters) for stored names that begin with it. Only an entry that names a record number
// whose record could be read is compared, so a stale or damaged entry never counts as a match.
// The second match opens the match list (matchListShown) with both lines; later matches add
// theirs. At the end row 25 is cleared, " NO MATCHES " blinks there at column 34 when nothing
// matched, and the scan pauses for one second (18 clock ticks) before blanking it. Exactly one
// match is loaded into the working record; otherwise recordNumber is 0. The text window is rows
// 1 to 24 afterwards. A disk fault in the letter file, or a match that cannot be read again,
// ends the scan with recordNumber 0; data files that cannot be read (a missing RECORD.IDX or
// AIRCRAFT.DAT, a disk fault, the lock another program held past the limit) end it at the
// first entry they fail, after one notice, and without " NO MATCHES ": with the snapshot read
// whole, that entry is the first one any name would have been compared at.
void scanLetterFile(DataState& p, RecordWorkState& r, std::string_view searchText) {
  Console& console = p.console;
  WorkingRecord& w = p.workingRecord;
  const int foreground = p.parameters.foreground;
  const int background = p.parameters.background;

  int matches = 0;
  Match first;
  RecordValues firstValues;
  std::int16_t firstPosition = 0;
  const std::optional<std::string> path =
      searchText.empty() ? std::nullopt : letterFileFor(p, searchText.front());

  bool finished = true;
  bool unreadable = false;  // the data files' notice ended the scan before any name was compared
  if (path) {
    WalkSnapshot snapshot = readWalkSnapshot(p, {*path});
    finished = runTrapped(p, location::kScanLetterFile, [&] {
                 for (std::int16_t number : snapshot.entriesOf(0)) {
                   w.recordNumber = number;
                   if (pauseRequestsStop(p)) break;
                   const EntryRecord loaded = loadEntry(p, snapshot, number);
                   if (loaded == EntryRecord::kUnreadable) {
                     unreadable = true;
                     break;
                   }
                   if (loaded == EntryRecord::kNoRecord) continue;
                   const std::string& name = fieldValue(w.values, field::kAircraftName);
                   if (name.compare(0, searchText.size(), searchText) != 0) continue;
                   ++matches;
                   if (matches == 1) {
                     first = matchOf(w);
                     firstValues = w.values;
                     firstPosition = w.position;
                     continue;
                   }
                   if (matches == 2) {
                     openMatchList(p, r);
                     writeMatchLine(console, first);
                   }
                   writeMatchLine(console, matchOf(w));
                 }
               }).completed;
  }
  console.setTextWindow(1, 24);
  // The disk screens (or the path notice) stand instead of an answer: nothing was searched, so
  // nothing says "no matches", and nothing was chosen.
  if (!finished || unreadable) {
    w.recordNumber = 0;
    return;
  }

  console.setColors(foreground, background);
  console.locate(kPromptRow, 1);
  console.print(std::string(80, ' '));
  if (matches == 0) {
    console.locate(kPromptRow, kNoMatchesColumn);
    console.setColors(foreground + 16, background);
    console.print(kNoMatchesText);
    console.setColors(foreground, background);
  }
  // A fixed pause of about a second, so that the notice can be read.
  console.waitSeconds(1);
  console.locate(kPromptRow, kNoMatchesColumn);
  console.print(std::string(12, ' '));

  if (matches == 1) {  // the match as the scan read it
    w.recordNumber = first.recordNumber;
    w.values = firstValues;
    w.position = firstPosition;
    w.slotEmpty = false;
  } else {
    w.recordNumber = 0;
  }
}

}  // namespace

void lookupSelection(DataState& p, RecordWorkState& r) {
  WorkingRecord& w = p.workingRecord;
  w.lookupFailed = false;
  const std::string& typed = p.lineEntry.typedText;
  if (typed.empty()) {
    w.lookupFailed = true;
    return;
  }
  const std::string search = typed.substr(0, kSearchLength);
  const char first = search.front();
  if (first >= '0' && first <= '9') {
    lookupByNumber(p);
    return;
  }
  if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) {
    w.lookupFailed = true;
    return;
  }
  scanLetterFile(p, r, upperCaseText(search));
}

}  // namespace acdir
