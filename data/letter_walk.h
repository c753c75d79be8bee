// The walk of a letter file that the name scan and the listings share: its entries in file order,
// and the loading of the record an entry names, skipping entries that name no record.
//
// An entry names no record when its number is outside 2 to 9999 or its slot in RECORD.IDX is
// free. Such an entry is never passed off as a record: the walk's caller skips it. When the
// record cannot be read at all (a missing RECORD.IDX or AIRCRAFT.DAT shows the path notice, a
// disk fault goes to the trap), no later entry could be read either: the walk ends there, so
// the notice shows once. The letter file is opened to read only.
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
  LetterIndex letters(files, path, LetterIndex::Access::kRead);
  const int last = letters.lastEntry();
  for (int k = 2; k <= last; ++k) {
    if (!visit(letters.entry(k))) break;
  }
  letters.close();
}

// What loading the record of an entry came to.
enum class EntryRecord {
  kLoaded,     // the working record holds it
  kNoRecord,   // the entry names no record: skip it
  kUnreadable  // the data files could not be read (notice shown): end the walk
};

// Makes `number` the working record's number and loads its record; the values keep what they
// held unless it was loaded.
EntryRecord loadEntry(DataState& p, std::int16_t number);

// loadEntry, true when the record was loaded.
bool loadEntryRecord(DataState& p, std::int16_t number);

}  // namespace acdir
