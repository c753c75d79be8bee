// A whole database read at once, for the companion tools that check, repair and export it:
// RECORD.IDX, AIRCRAFT.DAT and the letter file of every filing character, each read whole
// through FileSystem::readText, which opens a file for reading only. So a read-only database
// can be read, and nothing is ever created or changed by reading.
//
// The values are read by the program's own rules (readIndexValue, readRecord, LetterIndex):
//   - an index record past the end reads 0; a half record at the end reads its one byte as the
//     low byte, as a read past the end gives zero bytes;
//   - a position past the end of AIRCRAFT.DAT reads as 236 zero bytes, and the missing bytes of
//     a record cut short at the end read as zeros;
//   - a slot that is negative, or the slot of a number outside 2 to 9999, is free;
//   - a letter file's entries are its records 2 to effectiveLastEntry (data/letter_index.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/letter_index.h"
#include "data/record_layout.h"
#include "platform/file_system.h"

namespace acdir {

struct ToolkitState;

// The 236 bytes at `position` (1-based) of AIRCRAFT.DAT's bytes.
AircraftRecord recordAt(std::string_view bytes, std::int64_t position);
// The positions AIRCRAFT.DAT's bytes hold, a record cut short at the end counted.
std::int64_t recordCount(std::string_view bytes);

// One file: its name in the data directory and its bytes, nothing when it does not exist.
struct FileImage {
  std::string name;  // "RECORD.IDX", "AIRCRAFT.DAT", "S.IDX"
  std::optional<std::string> bytes;
  bool exists() const { return bytes.has_value(); }
  std::string_view view() const { return bytes ? std::string_view(*bytes) : std::string_view(); }
};

struct DatabaseImage {
  FileImage recordIndex{"RECORD.IDX", std::nullopt};
  FileImage aircraft{"AIRCRAFT.DAT", std::nullopt};
  // One per character of kFilingCharacters, in that order.
  std::vector<FileImage> letters;

  // The position bound to record number `number` as readRecord takes it; 0 when it is free.
  std::int16_t slotOf(int number) const;
  // The values of the record bound to `number` (each its field's width); nothing when free.
  std::optional<RecordValues> recordOf(int number) const;
  // The letter file named by `first` (a character of kFilingCharacters); null otherwise.
  const FileImage* letterFile(char first) const;
  FileImage* letterFile(char first);
};

// An image with no files and the letter files named, all missing.
DatabaseImage emptyDatabaseImage();

// Reads the database in the aircraft data directory of `p` through `files`. A missing file is
// left missing; a file that exists but cannot be read (a directory with a letter file's name,
// no permission) throws DosError.
DatabaseImage readDatabaseImage(const ToolkitState& p, FileSystem& files);

}  // namespace acdir
