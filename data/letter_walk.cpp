// Loading the record a letter entry names.
#include "data/letter_walk.h"

#include "data/data_state.h"
#include "data/record_file.h"

namespace acdir {

bool loadEntryRecord(DataState& p, std::int16_t number) {
  p.workingRecord.recordNumber = number;
  if (!isRecordNumber(number)) return false;
  return readRecord(p);
}

}  // namespace acdir
