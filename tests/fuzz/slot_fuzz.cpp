// The slot reader: RECORD.IDX made of any bytes. For every record number (and the numbers around
// the range), readRecord (the program's reader) and the tools' whole-file reading must agree on
// free numbers and positions; a number outside 2 to 9999 and a slot below 1 are free. Then a new
// position bound for a free number (bindNextPosition) must come after lastPosition and the end
// of AIRCRAFT.DAT, and be written into record 1 and the number's slot, and nothing else.
#include "data/data_state.h"
#include "data/database_image.h"
#include "data/record_file.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/fuzz/memory_files.h"

namespace acdir::fuzzing {

void fuzzOne(const std::uint8_t* data, std::size_t size) {
  MemoryFiles& files = MemoryDatabase::instance().files;
  DataState& p = MemoryDatabase::instance().p;
  const std::string indexPath = dataFilePath(p, kRecordIndexFile);
  const std::string dataPath = dataFilePath(p, kAircraftFile);
  const std::string_view index = bytesOf(data, size);
  files.files.clear();
  files.files[indexPath] = std::string(index);
  files.files[dataPath] = std::string(3 * kRecordLength, 'A');

  DatabaseImage image = emptyDatabaseImage();
  image.recordIndex.bytes = std::string(index);
  image.aircraft.bytes = files.files[dataPath];
  const int last = static_cast<int>(std::min<std::int64_t>(indexRecordCount(index) + 1, 10001));
  WorkingRecord& w = p.workingRecord;
  int freeNumber = 0;
  for (int n = -1; n <= last; ++n) {
    w.recordNumber = static_cast<std::int16_t>(n);
    const bool loaded = readRecord(p);
    const std::int16_t slot = image.slotOf(n);
    require(w.slotEmpty == (slot == 0), "the program and the tools agree on a free number");
    require(loaded == (slot != 0), "a bound number is loaded");
    require(w.position == slot, "the program and the tools agree on the position");
    require(slot >= 0, "no slot reads negative");
    if (slot == 0 && isRecordNumber(n) && freeNumber == 0) freeNumber = n;
    std::array<std::uint8_t, 2> pair{};
    const std::size_t at = static_cast<std::size_t>(std::max(n, 1) - 1) * 2;
    if (n >= 1 && at < index.size()) pair[0] = static_cast<std::uint8_t>(index[at]);
    if (n >= 1 && at + 1 < index.size()) pair[1] = static_cast<std::uint8_t>(index[at + 1]);
    require(indexValue(index, n) == decodeInt16(pair), "a record reads its two bytes");
  }
  if (freeNumber == 0) return;

  recordio::Binding binding;
  recordio::bindNextPosition(files, indexPath, freeNumber, 3, binding);
  const std::string& after = files.files[indexPath];
  const std::int16_t lastPosition = indexValue(index, 1);
  if (binding.status != recordio::Binding::Status::kBound) {
    require(after == index, "a refused binding writes nothing");
    require(lastPosition < 1 || lastPosition >= kLastPosition, "only a bad header is refused");
    return;
  }
  const int expected = std::max<int>(lastPosition, 3) + 1;
  require(binding.position == expected, "the new position follows the header and the file");
  require(indexValue(after, 1) == expected && indexValue(after, freeNumber) == expected,
          "the header and the slot hold the new position");
  for (std::int64_t r = 2; r <= indexRecordCount(after); ++r) {
    if (r != freeNumber) require(indexValue(after, r) == indexValue(index, r), "no other slot");
  }
}

}  // namespace acdir::fuzzing
