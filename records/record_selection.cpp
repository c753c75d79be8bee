// Record selection: the prompt loop over the lookup, the match list's removal, and showing the
// chosen record.
#include "records/record_selection.h"

#include <string>

#include "data/data_state.h"
#include "data/record_layout.h"
#include "records/record_editor.h"
#include "records/record_lookup.h"
#include "records/record_screen.h"
#include "records/record_work_state.h"
#include "screen/console.h"
#include "screen/drawing.h"
#include "screen/line_entry.h"

namespace acdir {
namespace {

constexpr int kFirstPromptRow = 20;
constexpr int kListPromptRow = 25;
constexpr int kPromptColumn = 12;
constexpr int kEntryColumn = 65;
constexpr int kNoSuchColumn = 29;

// A whole row of blanks in the normal colours, written straight into the cells: printing into
// column 80 of row 24 would scroll the text window.
void blankRow(DataState& p, int row) {
  p.console.writeAt(repeated(80, ' '), row, 1,
                    attributeOf(p.parameters.foreground, p.parameters.background));
}

}  // namespace

void getRecord(DataState& p, RecordWorkState& r) {
  selectRecord(p, r);
  if (!p.lineEntry.typedText.empty()) showRecord(p, r.locks);
}

void selectRecord(DataState& p, RecordWorkState& r) {
  Console& console = p.console;
  WorkingRecord& w = p.workingRecord;
  clearCommandBox(p);
  int promptRow = kFirstPromptRow;
  while (true) {
    w.recordNumber = 0;
    console.setColors(p.parameters.foreground, p.parameters.background);
    printAt(console, kFirstPromptRow, kEntryColumn, repeated(12, ' '));
    printAt(console, promptRow, kPromptColumn, "Enter AIRCRAFT NAME or NUMBER and/or press [RET]");
    console.locate(promptRow, kEntryColumn);
    readLine(p);
    if (p.lineEntry.typedText.empty()) {
      restoreLowerArea(p, r);
      return;
    }
    if (r.matchListShown) printAt(console, promptRow, kPromptColumn, repeated(64, ' '));
    lookupSelection(p, r);
    if (r.matchListShown) promptRow = kListPromptRow;
    if (w.recordNumber == 0) continue;
    if (w.slotEmpty || w.lookupFailed) {
      printAt(console, kCommandBoxBottom, kNoSuchColumn, kNoSuchRecordText);
      console.waitSeconds(1);  // long enough to read, whatever the machine's speed
      printAt(console, kCommandBoxBottom, kNoSuchColumn, repeated(25, '\xCD'));
      continue;
    }
    restoreLowerArea(p, r);
    return;
  }
}

void restoreLowerArea(DataState& p, RecordWorkState& r) {
  if (!r.matchListShown) return;
  Console& console = p.console;
  console.setColors(p.parameters.foreground, p.parameters.background);
  for (int row = 17; row <= 22; ++row) blankRow(p, row);
  r.matchListShown = false;
  printAt(console, 24, 15, repeated(64, ' '));
  std::string frameLine = repeated(79, '\xCD');  // the upper frame's bottom line
  frameLine.front() = '\xC8';
  frameLine.back() = '\xBC';
  printAt(console, 16, 1, frameLine);
  drawFrame(console, kCommandBoxTop, 1, kCommandBoxBottom, 79);
  blankRow(p, 24);
}

void showRecord(DataState& p, LockIndicator& locks) {
  WorkingRecord& w = p.workingRecord;
  w.isNew = 0;
  showRecordNumber(p);
  for (const RecordField& f : recordFields) {
    std::string& value = fieldValue(w.values, f.number);
    if (!value.empty() && value.front() == kEmptyMark.front()) {
      writeFieldCells(p, f, repeated(f.width, '.'));
      value.assign(1, kEmptyMark.front());
    } else {
      writeFieldCells(p, f, value);
    }
  }
  editRecord(p, locks);
}

}  // namespace acdir
