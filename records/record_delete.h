// DELETE: the record is chosen as for GET, shown in its fields, and deleted once the user
// answers Y to "Delete this AIRCRAFT (Y/N) ? "; N, n or Escape leave every file as it is and any
// other key beeps and asks again.
//
// Deleting frees the number through deleteStoredRecord (data/record_store.h): its slot in
// RECORD.IDX becomes 0, then the number leaves the letter files. AIRCRAFT.DAT is never written.
// When the slot cannot be freed (RECORD.IDX missing, a disk fault), the letter entry stays, so
// the record is still found by name and by number.
#pragma once

namespace acdir {

struct DataState;
struct RecordWorkState;

inline constexpr const char* kDeleteQuestion = "Delete this AIRCRAFT (Y/N) ? ";

void deleteRecord(DataState& p, RecordWorkState& r);

}  // namespace acdir
