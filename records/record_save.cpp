// The save menu and the storing of the working record through the record store.
#include "records/record_save.h"

#include <string>

#include "data/data_notices.h"
#include "data/data_state.h"
#include "data/record_store.h"
#include "platform/key_codes.h"
#include "records/record_editor.h"
#include "records/record_screen.h"
#include "screen/console.h"
#include "screen/drawing.h"

namespace acdir {
namespace {

// Stores the working record (a new one with storeNewRecord, an existing one with
// rewriteRecord), shows the notice of a store that could not be done, and clears the record
// display once it is stored.
void saveRecord(DataState& p) {
  const StoreResult result = p.workingRecord.isNew == 1 ? storeNewRecord(p) : rewriteRecord(p);
  showStoreNotice(p, result);
  if (result.stored()) clearRecordDisplay(p);
}

}  // namespace

SaveChoice saveMenu(DataState& p) {
  Console& console = p.console;
  readFieldsFromScreen(p);
  clearCommandBox(p);
  printAt(console, kCommandBoxTop, 5, " FUNCTION KEY COMMANDS ");
  printAt(console, 20, 26, "F1 = SAVE THIS FILE");
  printAt(console, 21, 26, "F2 = CONTINUE EDITING");
  printAt(console, 22, 26, "ESC = CANCEL AND EXIT ");
  console.locate(20, 26);
  while (true) {
    switch (keys::firstCode(console.waitKey())) {
      case keycode::kF1:
        saveRecord(p);
        return SaveChoice::kSaved;
      case keycode::kF2:
        return SaveChoice::kContinueEditing;
      case keycode::kEscape:
        return SaveChoice::kCancelled;
      default:
        console.sound(100, 1);
    }
  }
}

}  // namespace acdir
