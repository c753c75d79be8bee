// Loading the record a letter entry names.
#include "data/letter_walk.h"

#include "data/data_state.h"
#include "data/record_file.h"

namespace acdir {

EntryRecord loadEntry(DataState& p, std::int16_t number) {
  WorkingRecord& w = p.workingRecord;
  w.recordNumber = number;
  if (!isRecordNumber(number)) return EntryRecord::kNoRecord;
  // readRecord sets slotEmpty only for a free slot it has read; a missing file or a fault
  // leaves it as it is, here cleared.
  w.slotEmpty = false;
  if (readRecord(p)) return EntryRecord::kLoaded;
  return w.slotEmpty ? EntryRecord::kNoRecord : EntryRecord::kUnreadable;
}

bool loadEntryRecord(DataState& p, std::int16_t number) {
  return loadEntry(p, number) == EntryRecord::kLoaded;
}

}  // namespace acdir
