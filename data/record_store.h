// The record store: every change the record screens make to the data files, one call per change.
//   storeNewRecord      a record under a free number (ADD, then F1 in the save menu)
//   rewriteRecord       an existing record rewritten in place, re-filed when its name now
//                       begins with a character that files it elsewhere
//   deleteStoredRecord  a record taken out of the directory (DELETE, answered Y)
//
// Each call is one transaction under the database's exclusive lock (data/database_lock.h),
// taken when it is called and let go when it returns, with every file it opened closed (and so
// flushed). Inside it every data file is tested for existence first (a missing one shows the
// path notice and ends the call before anything is written), then read and written in the
// order given below. A disk fault goes to the error trap under the location of the step it hit
// (the trap shows it once the lock is let go); when the trap abandons the step, the call undoes
// what it had written so far (where that can be done, each undo quietly) and returns false.
// Nothing outside these calls changes AIRCRAFT.DAT, RECORD.IDX or a letter file for the record
// screens.
//
// What each call depends on is read inside it, under the lock, never taken from before: the
// slot of workingRecord.recordNumber and the name stored at that position (what another program
// may have changed since the record was shown), lastPosition (RECORD.IDX record 1), the length
// of AIRCRAFT.DAT, and the letter files' headers and entries. Two programs saving the same
// number therefore never bind two positions to it: the last save wins, as on one screen.
//   - storeNewRecord stores under the free number; a number another program has stored since
//     is saved in place over that record, as ADD saves a number in use.
//   - rewriteRecord writes at the position the slot names now and re-files from the name stored
//     there; a record another program has deleted since is stored again under its number.
//   - deleteStoredRecord takes out the record shown only while the slot still names its
//     position (read and written in one open); one another program has deleted (whose number
//     may hold another record since) is gone already, and nothing is changed. The number leaves
//     the letter file of the name shown, or whichever it is filed in now.
// While the lock is held RECORD.IDX is known to be there (the lock holds it open), so it is not
// tested again; AIRCRAFT.DAT is tested once per call.
//
// Letter entries: a number joins a letter file as LetterIndex::append puts it (lastEntry first,
// then the entry). It leaves one by moving the file's last entry into the entry that holds it
// and lowering lastEntry by one; the file keeps its length and the other entries their order.
// The letter file of the name the record was filed under is tried first; a number that is not
// there (a database written before entries moved on rename, an earlier failure, a name with no
// letter file) is looked for in every other letter file that exists and removed wherever it is
// found. No other record's entry is ever changed and no letter file is created by a removal.
// Corrupt headers are read as LetterIndex reads them (data/letter_index.h).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "data/record_layout.h"

namespace acdir {

struct DataState;

// Stores the working record as a new record under its recordNumber, in this order: RECORD.IDX
// (allocatePosition: the next position into record 1, then into the number's slot),
// AIRCRAFT.DAT (the record at that position), then the letter file of the stored name (created
// when missing; a name with no letter file is not filed). Returns true, with isNew cleared,
// only when all three were done. A store that fails at any step (a missing data file: the path
// notice, tested before anything is written; a full or damaged index: its notice; a disk fault:
// the trap) binds nothing: a slot already bound is freed again and a letter entry already
// counted is taken back, so isNew stays 1 and saving again stores the record once.
bool storeNewRecord(DataState& p);

// Rewrites the working record in place at its position in AIRCRAFT.DAT. When its name now files
// it under another letter file than the name stored there did, the number then leaves the
// letter files it is in (as deleteStoredRecord takes it out) and joins the new one, unless it
// is there already, so the record can still be found by name. Returns whether the record was
// rewritten; a letter entry that could not be moved after that (a disk fault, reported by the
// trap) leaves the record found by number all the same.
bool rewriteRecord(DataState& p);

// Frees workingRecord.recordNumber: its slot in RECORD.IDX becomes 0, then the number leaves
// the letter files (that of the stored name first, the others when it is not there). Returns
// true without a change when the record shown (workingRecord.position) is gone already.
// AIRCRAFT.DAT is never written: the record's bytes stay at their position, unreachable. When
// the slot cannot be freed (RECORD.IDX missing, a disk fault), the letter entry stays, so the
// record is still found by name and by number. Returns whether the slot was freed.
bool deleteStoredRecord(DataState& p);

// Bulk storing, for acdir-import: new records one batch at a time.
struct BatchEntry {
  std::int16_t recordNumber = 0;  // 0: the lowest number that is free and not `reserved`
  const RecordValues* values = nullptr;
  bool stopIfInUse = false;  // a number in use ends the batch (its caller rewrites it)
};
struct BatchOutcome {
  enum class Kind { kStored, kInUse, kNoFreeNumber } kind = Kind::kStored;
  std::int16_t recordNumber = 0;  // the number stored under, or found in use
};
struct BatchRun {
  std::size_t taken = 0;  // entries dealt with, from the front; each has its outcome
  bool failed = false;    // a store failed: the entry after the taken ones binds nothing
};

// Stores up to `mostEntries` entries from the front of `entries` as new records, as
// storeNewRecord stores one but as one batch: under one exclusive database lock (taken before
// anything is read), with every file opened once and closed (so synced) once at the end.
// RECORD.IDX and AIRCRAFT.DAT are tested for existence; under the lock lastPosition and every
// slot are read in one read, the length of AIRCRAFT.DAT and each letter file's header as the
// batch first needs that file. The batch is planned in memory (each record at the next
// position), then written in as few writes as the files allow and in an order that leaves, if
// the process dies at any moment, every record of earlier batches whole and each of this batch
// either unbound or whole: its records at their consecutive positions (one write), their slots
// (one write of the span of RECORD.IDX they cover, the slots between as read), each letter
// file's new entries (one write each), the letter files' headers, lastPosition last. Until
// lastPosition is written the batch's records lie past it, so acdir-check finds at most this
// batch's records unfiled or lastPosition behind them, and its repair keeps them whole.
//
// An entry whose number is in use is passed over (kInUse), or ends the batch when it asks to;
// an entry without a number takes the lowest free number that `reserved` (indexed by number)
// does not hold, or finds none (kNoFreeNumber). A full or damaged index or a full letter file
// (their notices) ends the batch as failed after the entries before it, which are stored. A
// missing data file (the path notice) and a disk fault (the trap, under the location of
// allocatePosition) end it as failed with none of its entries taken: what it wrote binds
// nothing (lastPosition, the letter headers and the slots go back to what was read, each undo
// quietly).
BatchRun storeNewRecords(DataState& p, std::span<const BatchEntry> entries,
                         const std::vector<bool>& reserved, std::size_t mostEntries,
                         std::vector<BatchOutcome>& outcomes);

// The entries of each batch of a bulk store, as acdir-import sizes them. A batch costs nearly
// the same whatever its rows: the lock, and each file opened, read, written and synced once
// (the rows' bytes go in one write per file, 236 bytes a row). So batches are as large as two
// limits allow:
//   - The lock: where the disk is fast, the exclusive lock is held about kLockTime at most. The
//     next batch takes 4 times the entries of the last while the last took under a quarter of
//     kLockTime, as many while it took up to kLockTime, half as many after a longer one.
//   - The requests: on a share every request is a round trip, and even a batch of one row
//     holds the lock longer than kLockTime, so smaller batches would only add requests (some
//     200 a batch with 26 letter files). No batch takes fewer than an eighth of all the entries
//     (kMostBatches), the first batch exactly that: 9,998 rows take at most 8 batches.
class BatchSize {
 public:
  static constexpr std::chrono::milliseconds kLockTime{100};
  static constexpr std::size_t kMostBatches = 8;

  // For a store of `entries` entries in all.
  explicit BatchSize(std::size_t entries)
      : floor_(std::max<std::size_t>(1, (entries + kMostBatches - 1) / kMostBatches)),
        entries_(floor_) {}

  // The entries the next batch takes.
  std::size_t entries() const { return entries_; }
  // The batch just stored took `time` (about as long as it held the lock).
  void took(std::chrono::nanoseconds time) {
    constexpr std::size_t kLargest = std::size_t{1} << 20;
    if (time < kLockTime / 4) {
      entries_ = std::min(entries_ * 4, kLargest);
    } else if (time > kLockTime) {
      entries_ = std::max(floor_, entries_ / 2);
    }
  }

 private:
  std::size_t floor_;
  std::size_t entries_;
};

// Steps, for this file and its tests.

// Hands out lastPosition + 1 (or the first position past the end of AIRCRAFT.DAT, when
// lastPosition is below its whole records): writes it into record 1, then into the slot of
// recordNumber, and sets workingRecord.position. Returns false, with nothing bound, when
// RECORD.IDX is missing (path notice), when lastPosition cannot grow (full or damaged notice),
// when recordNumber is no record number, or when a disk fault abandoned the operation (a slot
// already written is freed again; record 1 may keep the new value, which only skips a
// position). A slot that names a position already (another program stored the number since it
// was found free) binds nothing either: `inUse`, when given, is then set to true.
bool allocatePosition(DataState& p, bool* inUse = nullptr);

}  // namespace acdir
