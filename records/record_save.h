// The save menu after the editor's last field, and the storing of the working record.
//
// A new record (isNew 1) is stored with storeNewRecord: RECORD.IDX (next position, then the
// number's slot), AIRCRAFT.DAT, then the letter file of its name. An existing record is
// rewritten in place with rewriteRecord, which moves its letter entry when its name now begins
// with a character that files it elsewhere (data/record_store.h). Every file is closed before
// the record display is cleared, and a store that failed leaves the display as it is, so the
// screen never shows a record as saved that is not.
#pragma once

#include <string>

namespace acdir {

struct DataState;

enum class SaveChoice { kSaved, kContinueEditing, kCancelled };

// Reads the values back from the screen and waits for F1 (save), F2 (continue editing) or
// Escape (cancel, nothing written); any other key gives the 100 Hz tone.
SaveChoice saveMenu(DataState& p);

}  // namespace acdir
