// The walk of letter files that the name scan and the listings share, from a snapshot read at
// their start under one shared database lock (data/database_lock.h), let go before the walk
// begins: each file the walk needs is opened once, read and closed (the letter files and
// RECORD.IDX as far as they can hold entries and slots, each in one request, and of AIRCRAFT.DAT
// the records the entries name, in at most eight reads of the runs they lie in), and the walk
// then goes through the entries in file order from memory. A walk that pauses for a
// key so holds no file open and no lock, and a file changed or removed while it runs does not
// disturb it.
//
// A disk fault while the snapshot is read is kept and raised where the walk first needs what
// could not be read: a letter file's at that letter (its caller runs it under the trap), the
// data files' (and the lock's, when it cannot be had) at the first entry that needs them (under
// the record read's location). So the
// screens show what they showed when every entry was read from disk: the letters before a
// faulty letter file are walked, and the notices come at the same entry.
//
// An entry names no record when its number is outside 2 to 9999 or its slot in RECORD.IDX is
// free. Such an entry is never passed off as a record: the walk's caller skips it. When the
// record cannot be read at all (RECORD.IDX or AIRCRAFT.DAT was missing when the walk read its
// files: the path notice shows when the first entry needs it), no later entry could be read
// either: the walk ends there, so the notice shows once. The slots and records read as
// readRecord reads them (data/record_file.h, data/database_image.h). Letter files are opened to
// read only; a missing one is created empty by that open, as it always was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/error_code.h"
#include "platform/file_system.h"

namespace acdir {

struct DataState;

// What one walk read.
struct WalkSnapshot {
  // Per letter file asked for, in that order, its entries; the files after one that could not
  // be read were not read (and the walk never reaches them).
  std::vector<std::vector<std::int16_t>> letters;
  std::optional<DosError> letterFault;  // the fault of the last letter file asked for, if any
  std::optional<std::string> index;     // RECORD.IDX whole; nothing when it was missing
  std::optional<std::string> records;   // AIRCRAFT.DAT from firstPosition on; nothing: missing
  std::int64_t firstPosition = 1;
  // A fault reading RECORD.IDX (raised at the first entry naming a record number) or
  // AIRCRAFT.DAT (at the first entry whose slot names a position); raised once.
  std::optional<DosError> dataFault;
  bool dataFaultInRecords = false;

  // The entries of letter file `i`; throws its fault when it is the one that could not be read.
  const std::vector<std::int16_t>& entriesOf(std::size_t i) const;
};

// Reads the letter files at `letterPaths` in order (up to the first that cannot be read), then,
// when they hold an entry, RECORD.IDX whole and, of AIRCRAFT.DAT, the positions that the
// entries' slots name (nothing when none names one; records at most 1,024 apart read together,
// and at most 8 reads, the runs closest together merged first), each after
// testing that it exists; a missing data file stays missing. Everything is read under one shared
// database lock (data/database_lock.h), let go when this returns. Raises nothing: faults are
// kept (a lock another program held past the limit as the data files' fault).
WalkSnapshot readWalkSnapshot(DataState& p, const std::vector<std::string>& letterPaths);

// What loading the record of an entry came to.
enum class EntryRecord {
  kLoaded,     // the working record holds it
  kNoRecord,   // the entry names no record: skip it
  kUnreadable  // the data files could not be read (notice shown): end the walk
};

// Makes `number` the working record's number and loads its record from the snapshot, as
// readRecord loads it from disk (position, slotEmpty and values); the values keep what they held
// unless it was loaded. A missing RECORD.IDX, or AIRCRAFT.DAT for a number in use, shows the path
// notice and gives kUnreadable; so does the snapshot's data fault, raised once under the trap.
EntryRecord loadEntry(DataState& p, WalkSnapshot& snapshot, std::int16_t number);

}  // namespace acdir
