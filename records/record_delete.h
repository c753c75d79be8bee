// DELETE: the record is chosen as for GET, shown in its fields, and deleted once the user
// answers Y to "Delete this AIRCRAFT (Y/N) ? "; N, n or Escape leave every file as it is and any
// other key beeps and asks again.
//
// Deleting frees the number: its slot in RECORD.IDX becomes 0 (the file is tested for existence
// first and closed after the write), then the number leaves the letter files
// (removeLetterEntry). AIRCRAFT.DAT is never written: the record's bytes stay at their position,
// unreachable. When the slot cannot be freed (RECORD.IDX missing, a disk fault), the letter
// entry stays, so the record is still found by name and by number.
#pragma once

namespace acdir {

struct DataState;

inline constexpr const char* kDeleteQuestion = "Delete this AIRCRAFT (Y/N) ? ";

void deleteRecord(DataState& p);
// Removes workingRecord.recordNumber from the letter file of the stored name (value 1), or from
// the other letter files when it is not filed there (records/letter_entries.h).
void removeLetterEntry(DataState& p);

}  // namespace acdir
