// The record-work screen's command loop, the help text and ADD.
#include "records/work_with.h"

#include <string>

#include "data/data_state.h"
#include "data/record_file.h"
#include "data/record_layout.h"
#include "platform/key_codes.h"
#include "records/record_delete.h"
#include "records/record_editor.h"
#include "records/record_screen.h"
#include "records/record_selection.h"
#include "records/record_work_state.h"
#include "screen/console.h"
#include "screen/drawing.h"
#include "screen/line_entry.h"

namespace acdir {
namespace {

// The largest number ADD's entry takes. It is one above kLastRecordNumber on purpose: the entry
// rule is stated with 10000, but typedNumber keeps the first four digits only, so nothing above
// 9999 ever arrives, and the data layer refuses any number beyond kLastRecordNumber itself.
constexpr int kLargestNumber = 10000;

// The blinking triangle at row 19, column 25, drawn once per visit.
void drawMarker(DataState& p) {
  Console& console = p.console;
  const SuiteParameters& s = p.parameters;
  console.setColors(s.foreground + 16, s.background);
  printAt(console, 19, 25, "\x10");
  console.setColors(s.foreground, s.background);
}

// The help text in the command box, until any key.
void showHelp(DataState& p) {
  Console& console = p.console;
  clearCommandBox(p);
  printAt(console, 19, 5, " Selection F1 allows you to PULL and VIEW an existing AIRCRAFT record.");
  printAt(console, 20, 5, " Enter the AIRCRAFT'S record number or NAME when you are prompted.  ");
  printAt(console, 21, 5, " Selection F2 allows you to ADD a new AIRCRAFT record to master files.");
  printAt(console, 22, 5,
          " Either option will enter the REVIEW/EDIT module for amending a record.  ");
  printAt(console, kCommandBoxBottom, 65, " Any Key ");
  waitAnyKey(console);
  clearCommandBox(p);
}

// Takes a record number at the cursor: all digits (the first four count), else a beep and the
// entry again after the rejected text. Sets recordNumber unless the entry is empty.
void readNewRecordNumber(DataState& p) {
  WorkingRecord& w = p.workingRecord;
  LineEntryResults& entry = p.lineEntry;
  while (true) {
    w.lookupFailed = false;
    readLine(p);
    if (entry.typedText.empty()) return;
    parseRecordNumber(p);
    if (!entry.notDigits && entry.typedNumber <= kLargestNumber) break;
    p.console.beep();
    w.lookupFailed = true;
  }
  w.recordNumber = entry.typedNumber;
}

// ADD: asks for a new record number; a free number opens the editor on an empty record (fields
// 1 to 12 empty, 13 to 20 as the screen shows them), a number in use opens that record as GET
// would. An empty entry or 0 returns quietly; 1 beeps. A number whose slot cannot be read (a
// missing RECORD.IDX or AIRCRAFT.DAT after its notice, a disk fault) ends ADD.
void addRecord(DataState& p, RecordWorkState& r) {
  Console& console = p.console;
  WorkingRecord& w = p.workingRecord;
  clearCommandBox(p);
  printAt(console, 20, 17, "Enter NEW record number or press [RET]");
  console.locate(20, 56);
  readNewRecordNumber(p);
  if (p.lineEntry.typedText.empty() || w.recordNumber == 0) return;
  if (w.recordNumber > kLargestNumber || w.recordNumber < kFirstRecordNumber) {
    console.beep();
    return;
  }
  // readRecord leaves slotEmpty as it was when RECORD.IDX is missing: cleared first, so that a
  // free number found by an earlier command is never taken for this one.
  w.slotEmpty = false;
  if (readRecord(p)) {
    restoreLowerArea(p, r);
    showRecord(p, r.locks);
    return;
  }
  // Neither loaded nor free: the slot could not be read, and the values are another record's.
  if (!w.slotEmpty) return;
  showRecordNumber(p);
  for (int number = field::kAircraftName; number <= field::kEndurance; ++number) {
    fieldValue(w.values, number).assign(1, kEmptyMark.front());
  }
  w.isNew = 1;
  editRecord(p, r.locks);
  clearRecordDisplay(p);
  clearCommandBox(p);
}

// Where the command loop goes after a key.
enum class Next { kStartOver, kNextKey, kLeave };

Next actOnKey(DataState& p, RecordWorkState& r) {
  Console& console = p.console;
  const LineEntryResults& key = p.lineEntry;
  if (key.lastKeyCode == keycode::kEscape) {
    console.setColors(p.parameters.foreground, p.parameters.background);
    return Next::kLeave;
  }
  if (key.lastKey == "?" || key.lastKey == "/") {
    showModeCaption(p, kCaptionHelp);
    showHelp(p);
    drawCommandBox(p);
    showModeCaption(p, kCaptionAfterHelp);
    return Next::kNextKey;
  }
  switch (key.lastKeyCode) {
    case keycode::kF1:
      showModeCaption(p, kCaptionGet);
      clearCommandBox(p);
      getRecord(p, r);
      drawCommandBox(p);
      return Next::kStartOver;
    case keycode::kF2:
      showModeCaption(p, kCaptionAdd);
      clearCommandBox(p);
      addRecord(p, r);
      drawCommandBox(p);
      return Next::kStartOver;
    case keycode::kF3:
      deleteRecord(p, r);
      return Next::kStartOver;
    default:
      console.sound(100, 1);
      return Next::kNextKey;
  }
}

}  // namespace

void workWithRecords(DataState& p, RecordWorkState& r) {
  Console& console = p.console;
  p.workingRecord.recordNumber = 0;
  drawRecordScreen(p);
  drawMarker(p);
  while (true) {
    showModeCaption(p, kCaptionWorkWith);
    printAt(console, 1, 74, std::string(5, ' '));
    Next next = Next::kNextKey;
    while (next == Next::kNextKey) {
      waitForKey(p);
      coverHelpHint(p);
      next = actOnKey(p, r);
    }
    if (next == Next::kLeave) return;
  }
}

}  // namespace acdir
