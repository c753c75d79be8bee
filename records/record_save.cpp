// The save menu and the storing of the working record, new or in place, with the letter entry
// moved for a record whose name now files it under another character.
#include "records/record_save.h"

#include <optional>
#include <string>

#include "data/data_state.h"
#include "data/letter_index.h"
#include "data/record_file.h"
#include "data/record_layout.h"
#include "platform/key_codes.h"
#include "records/letter_entries.h"
#include "records/record_editor.h"
#include "records/record_screen.h"
#include "screen/console.h"

namespace acdir {
namespace {

// After an existing record was rewritten: when its name now belongs in another letter file, the
// number leaves the file it was filed in and joins the new one (unless it is already there).
void moveLetterEntry(DataState& p, const std::string& filedName) {
  WorkingRecord& w = p.workingRecord;
  const std::string& name = fieldValue(w.values, field::kAircraftName);
  const std::optional<std::string> from = letterFileForName(p, filedName);
  const std::optional<std::string> to = letterFileForName(p, name);
  if (from == to) return;
  if (!unfileRecordNumber(p, filedName, w.recordNumber, to)) return;
  if (!to) return;
  bool filed = false;
  if (!runTrapped(p, location::kRemoveLetterEntry,
                  [&] { filed = letterFileHolds(p, *to, w.recordNumber); })) {
    return;
  }
  if (!filed) addLetterEntry(p);
}

}  // namespace

SaveChoice saveMenu(DataState& p, const std::string& filedName) {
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
        saveRecord(p, filedName);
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

void saveRecord(DataState& p, const std::string& filedName) {
  WorkingRecord& w = p.workingRecord;
  bool stored = false;
  if (w.isNew == 1) {
    stored = storeNewRecord(p);
  } else {
    stored = writeRecord(p);
    if (stored) moveLetterEntry(p, filedName);
  }
  if (stored) clearRecordDisplay(p);
}

}  // namespace acdir
