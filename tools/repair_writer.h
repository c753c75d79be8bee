// Writing a repaired database image back through the data layer, with a backup of every file
// it changes.
//
// A backup holds the file's bytes as they were, under the file's name followed by ".BAK"
// (RECORD.IDX.BAK, S.IDX.BAK); when that name is taken, ".BAK1", ".BAK2" and so on: an older
// backup is never overwritten. A backup is written under a temporary name, synced and renamed,
// with the permissions (and, where allowed, the owner) of its file, so it is never left empty
// or half written, and never readable by more users than its file. Every backup is on disk
// before the first change. The files are then replaced in this order: AIRCRAFT.DAT, RECORD.IDX,
// the letter files. The record file goes first so that every record a repaired slot names is on
// disk before RECORD.IDX points at it; the letter files, which name record numbers only, come
// last. (The program's own store binds the slot first because it can undo the binding when a
// later step fails; a repair has no undo but its backups.) Each file is written whole in one
// write under a temporary name, synced and renamed over the file (FileSystem::replaceWhole),
// with its permissions and owner; the new RECORD.IDX holds the repair's exclusive lock from
// before it has its name, so no other program gets in before the repair's last write. No file
// is ever shortened; a letter file that did not exist is created. The first failure stops the
// writing: the files before it are repaired (and on disk), that file and the ones after it are
// as they were.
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
