// The record reader: AIRCRAFT.DAT made of any bytes, every position read through readRecord (the
// program's reader) with a record index that binds record number n to position n - 1 (position
// 1, every position of the file and one past its end). Each read must give the values the
// tools' whole-file reading gives (data/database_image.h), each exactly its field's width, and
// the values must encode to the very bytes they were read from.
#include "data/data_state.h"
#include "data/database_image.h"
#include "data/record_file.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/fuzz/memory_files.h"

namespace acdir::fuzzing {

void fuzzOne(const std::uint8_t* data, std::size_t size) {
  MemoryFiles& files = MemoryDatabase::instance().files;
  DataState& p = MemoryDatabase::instance().p;
  const std::string_view dat = bytesOf(data, size);
  const std::int64_t positions = std::min<std::int64_t>(recordCount(dat), 9000);
  std::string index;
  for (std::int64_t n = 1; n <= positions + 2; ++n) {
    const std::array<std::uint8_t, 2> slot = encodeInt16(static_cast<std::int16_t>(n - 1));
    index.append(reinterpret_cast<const char*>(slot.data()), 2);
  }
  files.files.clear();
  files.files[dataFilePath(p, kRecordIndexFile)] = index;
  files.files[dataFilePath(p, kAircraftFile)] = std::string(dat);

  WorkingRecord& w = p.workingRecord;
  for (std::int64_t n = 2; n <= positions + 2; ++n) {
    const std::int64_t position = n - 1;
    w.recordNumber = static_cast<std::int16_t>(n);
    require(readRecord(p), "a bound number reads its record");
    require(!w.slotEmpty && w.position == position, "the position is the slot");
    const AircraftRecord stored = recordAt(dat, position);
    require(w.values == decodeRecord(stored), "the program and the tools read the same values");
    for (const RecordField& f : recordFields) {
      require(fieldValue(w.values, f.number).size() == static_cast<std::size_t>(f.width),
              "every value is its field's width");
    }
    require(encodeRecord(w.values).bytes == stored.bytes, "the values encode to their bytes");
    const std::size_t at = static_cast<std::size_t>(position - 1) * kRecordLength;
    for (std::size_t i = 0; i < kRecordLength; ++i) {
      const std::uint8_t expected =
          at + i < dat.size() ? static_cast<std::uint8_t>(dat[at + i]) : std::uint8_t{0};
      require(stored.bytes[i] == expected, "past the end reads as zero bytes");
    }
  }
}

}  // namespace acdir::fuzzing
