// The walk of a letter file that the name scan and the listings share: its entries in file order,
// and the loading of the record an entry names, skipping entries that name no record.
//
// An entry names no record when its number is outside 2 to 9999, its slot in RECORD.IDX is
// free, or its record cannot be read (a missing AIRCRAFT.DAT shows the path notice, a disk fault
// goes to the trap). Such an entry is never passed off as a record: the walk's caller skips it.
#pragma once

#include <cstdint>
#include <string>

#include "data/letter_index.h"
#include "platform/file_system.h"

namespace acdir {

struct DataState;

// Opens the letter file at `path`, calls visit(number) for each entry from 2 to lastEntry in
// file order until visit returns false, and closes the file (the destructor closes it when a
// read or the visitor throws).
template <typename Visit>
void walkLetterEntries(FileSystem& files, const std::string& path, Visit&& visit) {
  LetterIndex letters(files, path);
  const int last = letters.lastEntry();
  for (int k = 2; k <= last; ++k) {
    if (!visit(letters.entry(k))) break;
  }
  letters.close();
}

// Makes `number` the working record's number and loads its record. Returns false when the
// entry names no record; the values then keep what they held.
bool loadEntryRecord(DataState& p, std::int16_t number);

}  // namespace acdir
