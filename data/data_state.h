// The data layer's part of the program-wide state: the one working record of the run, and how
// the run waits for the database lock and which lock it holds. It extends the toolkit's state;
// the program's state extends it in turn, so the data operations take the program as this.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "data/record_layout.h"
#include "platform/file_system.h"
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

// How this run waits for the database lock (data/database_lock.h): the settings first, then
// what this run holds now.
class DatabaseLock;

struct DatabaseLocking {
  // The program waits 5 s for another program's lock; the tools set 30 s.
  std::chrono::milliseconds limit{5000};
  // A wait longer than this tells `waiting` once, then goes on waiting to the limit; when that
  // wait ends, the lock taken or not, `waitOver` is told (the program takes its notice down).
  std::chrono::milliseconds noticeAfter{1000};
  std::function<void()> waiting;
  std::function<void()> waitOver;
  // Told once per run, with the reason, when no lock could be taken (data/database_lock.h).
  std::function<void(const std::string& reason)> unlocked;
  bool unlockedTold = false;
  // The user's word that a file system without locks may be changed without them (the tools'
  // --no-lock, the program's own setting).
  bool withoutLocks = false;
  // The locks this run holds now, the mode of the outermost and the outermost itself.
  int depth = 0;
  LockMode heldMode = LockMode::kShared;
  DatabaseLock* outermost = nullptr;
};

struct DataState : ToolkitState {
  explicit DataState(Devices& d) : ToolkitState(d) {}

  WorkingRecord workingRecord;
  DatabaseLocking locking;
};

}  // namespace acdir
