// DELETE: the choice, the question, and the deletion through the record store.
#include "records/record_delete.h"

#include "data/data_notices.h"
#include "data/data_state.h"
#include "data/record_layout.h"
#include "data/record_store.h"
#include "platform/key_codes.h"
#include "records/record_screen.h"
#include "records/record_selection.h"
#include "screen/console.h"
#include "screen/line_entry.h"

namespace acdir {
// The working record's values are drawn into the fields, and a key loop then waits for an answer.
// Only yes reaches deleteStoredRecord; both answers go on to clear the fields and bring back the
// command box.
void deleteRecord(DataState& p, RecordWorkState& r) {
  Console& console = p.console;
  WorkingRecord& w = p.workingRecord;
  showModeCaption(p, kCaptionDelete);
  selectRecord(p, r);
  // An empty typedText ends the command before anything is drawn in the fields.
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
      // The result only feeds the notice: the fields are cleared below even when the deletion was
      // not done.
      showStoreNotice(p, deleteStoredRecord(p));
      break;
    }
    console.beep();
  }
  clearRecordDisplay(p);
  clearCommandBox(p);
  drawCommandBox(p);
}

}  // namespace acdir
