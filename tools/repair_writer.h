// Writing a repaired database image back through the data layer, with a backup of every file
// it changes.
//
// A backup holds the file's bytes as they were, under the file's name followed by ".BAK"
// (RECORD.IDX.BAK, S.IDX.BAK); when that name is taken, ".BAK1", ".BAK2" and so on: an older
// backup is never overwritten. A backup is written under a temporary name, synced and renamed,
// with the permissions (and, where allowed, the owner) of its file, so it is never left empty
// or half written, and never readable by more users than its file. Every backup is on disk
// before the first change. The files are then changed in this order: AIRCRAFT.DAT, RECORD.IDX,
// the letter files. The record file goes first so that every record a repaired slot names is on
// disk before RECORD.IDX points at it; the letter files, which name record numbers only, come
// last. (The program's own store binds the slot first because it can undo the binding when a
// later step fails; a repair has no undo but its backups.) Each index file is opened once;
// AIRCRAFT.DAT is opened and closed once per changed record, through the data layer's record
// writer. Only the records that differ are written, and every file is closed (so synced). No
// file is ever shortened; a letter file that did not exist is created. The first failure stops
// the writing: the files before it are changed (and on disk), that file and the ones after it
// may not be.
#pragma once

#include <string>
#include <vector>

#include "data/database_image.h"

namespace acdir {

struct DataState;

struct RepairWrites {
  std::vector<std::string> backups;    // the backup files written
  std::vector<std::string> changed;    // the files changed or created and on disk, in order
  std::vector<std::string> unchanged;  // the files that needed a change and may not have it
  std::string failure;                 // why; empty when every file was written
};

// Writes the files where `after` differs from `before` (the image they were read as).
RepairWrites writeRepairs(DataState& p, const DatabaseImage& before, const DatabaseImage& after);

}  // namespace acdir
