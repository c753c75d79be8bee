// Writing a repaired database image back through the data layer, with a backup of every file
// it changes.
//
// A backup holds the file's bytes as they were, under the file's name followed by ".BAK"
// (RECORD.IDX.BAK, S.IDX.BAK); when that name is taken, ".BAK1", ".BAK2" and so on: an older
// backup is never overwritten. Every backup is written and on disk before the first change.
// The files are then changed in this order: AIRCRAFT.DAT, RECORD.IDX, the letter files. The
// record file goes first so that every record a repaired slot names is on disk before
// RECORD.IDX points at it; the letter files, which name record numbers only, come last. (The
// program's own store binds the slot first because it can undo the binding when a later step
// fails; a repair has no undo but its backups.) Each index file is opened once; AIRCRAFT.DAT is
// opened and closed once per changed record, through the data layer's record writer. Only the
// records that differ are written, and every file is closed (so flushed). No file is ever
// shortened; a letter file that did not exist is created.
#pragma once

#include <string>
#include <vector>

#include "data/database_image.h"

namespace acdir {

struct DataState;

struct RepairWrites {
  std::vector<std::string> backups;  // the backup files written
  std::vector<std::string> changed;  // the files changed or created, in order
};

// Writes the files where `after` differs from `before` (the image they were read as). Throws
// DosError when a file cannot be written; the backups written until then stay.
RepairWrites writeRepairs(DataState& p, const DatabaseImage& before, const DatabaseImage& after);

}  // namespace acdir
