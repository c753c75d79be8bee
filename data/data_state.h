// The data layer's part of the program-wide state: the one working record of the run, and how
// the run waits for the database lock. It extends the toolkit's state; the program's state
// extends it in turn, so the data operations take the program as this.
#pragma once

#include <cstdint>

#include "data/database_lock.h"
#include "data/record_layout.h"
#include "screen/toolkit_state.h"

namespace acdir {

// The one current record of the run.
struct WorkingRecord {
  RecordValues values;            // in field order; index 0 is field 1 (see fieldValue)
  std::int16_t recordNumber = 0;  // 0: none chosen
  std::int16_t position = 0;      // position in AIRCRAFT.DAT that writeRecord uses
  bool slotEmpty = false;
  int isNew = 0;
  bool lookupFailed = false;
};

struct DataState : ToolkitState {
  explicit DataState(Devices& d) : ToolkitState(d) {}

  WorkingRecord workingRecord;
  DatabaseLocking locking;
};

}  // namespace acdir
