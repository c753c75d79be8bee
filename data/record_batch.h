// The record store's bulk path, for acdir-import: new records stored one batch at a time, each
// batch one transaction under the database's exclusive lock, as storeNewRecord
// (data/record_store.h) stores one record.
//
// A batch is planned in memory from what was read under the lock, then written file by file in
// as few writes as the files allow, in the order that keeps every record whole whenever the
// process dies: its records at their consecutive positions (one write), their slots (one write
// of the span of RECORD.IDX they cover, the slots between as read), each letter file's new
// entries (one write each), the letter files' headers, lastPosition last. Until lastPosition is
// written the batch's records lie past it, so acdir-check finds at most this batch's records
// unfiled or lastPosition behind them, and its repair keeps them whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/record_layout.h"
#include "data/store_result.h"

namespace acdir {

struct DataState;

struct BatchEntry {
  std::int16_t recordNumber = 0;  // 0: the lowest number that is free and not `reserved`
  const RecordValues* values = nullptr;
  bool stopIfInUse = false;  // a number in use ends the batch (its caller rewrites it)
};
// What became of one entry: kStored, kInUse (passed over) or kNoNumber (none free).
struct BatchOutcome {
  StoreResult result;
  std::int16_t recordNumber = 0;  // the number stored under, or found in use
};
struct BatchRun {
  std::size_t taken = 0;  // entries dealt with, from the front; each has its outcome
  // Why the batch ended before `mostEntries` and the end of the entries: a full or damaged index
  // or a full letter file, for the entry after the taken ones; a missing data file or a disk
  // fault (none taken, or, when the files could not be closed, all). kStored otherwise.
  StoreResult end;
  bool failed() const { return !end.stored(); }
};

// Stores up to `mostEntries` entries from the front of `entries` as one batch: under one
// exclusive database lock, with every file opened once and closed (so synced) once at the end.
// RECORD.IDX and AIRCRAFT.DAT are tested for existence; under the lock lastPosition and every
// slot are read in one read, the length of AIRCRAFT.DAT and each letter file's header as the
// batch first needs that file.
//
// An entry whose number is in use is passed over (kInUse), or ends the batch when it asks to;
// an entry without a number takes the lowest free number that `reserved` (indexed by number)
// does not hold, or finds none (kNoNumber). A full or damaged index or a full letter file ends
// the batch after the entries before it, which are stored. A missing data file and a disk fault
// (the trap, under the location of allocatePosition) end it with none of its entries taken:
// what it wrote binds nothing (lastPosition, the letter headers and the slots go back to what
// was read, each undo quietly).
BatchRun storeNewRecords(DataState& p, std::span<const BatchEntry> entries,
                         const std::vector<bool>& reserved, std::size_t mostEntries,
                         std::vector<BatchOutcome>& outcomes);

// The same for every entry as one batch that writes nothing (a dry run): under a shared lock,
// with the files opened to read and no letter file created, the outcomes and the end are what
// storeNewRecords would give them now.
BatchRun planNewRecords(DataState& p, std::span<const BatchEntry> entries,
                        const std::vector<bool>& reserved, std::vector<BatchOutcome>& outcomes);

}  // namespace acdir
