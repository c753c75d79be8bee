// DELETE: the question, the freed slot and the letter entry's removal.
#include "records/record_delete.h"

#include <memory>
#include <string>

#include "data/data_state.h"
#include "data/record_file.h"
#include "data/record_layout.h"
#include "platform/key_codes.h"
#include "records/letter_entries.h"
#include "records/record_screen.h"
#include "records/record_selection.h"
#include "screen/console.h"
#include "screen/line_entry.h"

namespace acdir {
namespace {

// Writes 0 into the slot of recordNumber in RECORD.IDX. False when the file is missing (after
// the path notice) or a disk fault abandoned the write.
bool freeRecordSlot(DataState& p) {
  const WorkingRecord& w = p.workingRecord;
  const std::string indexPath = dataFilePath(p, kRecordIndexFile);
  if (!p.console.fileExists(indexPath)) {
    showPathError(p);
    return false;
  }
  if (!isRecordNumber(w.recordNumber)) return false;
  return runTrapped(p, location::kFreeRecordSlot,
                    [&] {
                      std::unique_ptr<RecordFile> index =
                          p.devices.files.openRecords(indexPath, kIndexRecordLength);
                      writeIndexValue(*index, w.recordNumber, 0);
                      index->close();
                    })
      .completed;
}

}  // namespace

void deleteRecord(DataState& p) {
  Console& console = p.console;
  WorkingRecord& w = p.workingRecord;
  showModeCaption(p, kCaptionDelete);
  selectRecord(p);
  if (p.lineEntry.typedText.empty()) {
    drawCommandBox(p);
    return;
  }
  while (true) {
    for (const RecordField& f : recordFields) writeFieldCells(p, f, fieldValue(w.values, f.number));
    clearCommandBox(p);
    console.locate(20, 22);
    console.print(kDeleteQuestion);
    console.setColors(p.parameters.foreground, p.parameters.background);
    console.print("\xDB");
    waitForKey(p);
    const int code = p.lineEntry.lastKeyCode;
    if (code == 'N' || code == 'n' || code == keycode::kEscape) break;
    if (code == 'Y' || code == 'y') {
      if (freeRecordSlot(p)) removeLetterEntry(p);
      break;
    }
    console.beep();
  }
  clearRecordDisplay(p);
  clearCommandBox(p);
  drawCommandBox(p);
}

void removeLetterEntry(DataState& p) {
  const WorkingRecord& w = p.workingRecord;
  unfileRecordNumber(p, fieldValue(w.values, field::kAircraftName), w.recordNumber);
}

}  // namespace acdir
