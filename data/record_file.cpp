// The record file and the record index: existence tests, whole-record reads and writes, the
// position allocator.
#include "data/record_file.h"

#include <algorithm>
#include <memory>

#include "data/data_notices.h"
#include "data/database_lock.h"
#include "screen/console.h"

namespace acdir {

std::optional<std::string> dataFileIfThere(DataState& p, std::string_view fileName) {
  std::string path = dataFilePath(p, fileName);
  // The database lock holds RECORD.IDX open: while it is held, the file is there.
  if (fileName == kRecordIndexFile && holdsDatabaseLockOn(p.locking, path)) return path;
  if (p.console.fileExists(path)) return path;
  return std::nullopt;
}

std::optional<std::string> existingDataFile(DataState& p, std::string_view fileName) {
  std::optional<std::string> path = dataFileIfThere(p, fileName);
  if (!path) showPathError(p);
  return path;
}

std::string leadingBytes(RecordFile& file, std::size_t most) {
  std::string bytes(most, '\0');
  bytes.resize(
      file.readSpan(1, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size())));
  return bytes;
}

std::int16_t readIndexValue(RecordFile& file, std::int64_t record) {
  std::array<std::uint8_t, 2> bytes{};
  file.read(record, bytes);
  return decodeInt16(bytes);
}

void writeIndexValue(RecordFile& file, std::int64_t record, std::int16_t value) {
  std::array<std::uint8_t, 2> bytes = encodeInt16(value);
  file.write(record, bytes);
}

namespace recordio {

void bindNextPosition(FileSystem& files, const std::string& indexPath, int recordNumber,
                      int filePositions, Binding& binding) {
  binding = Binding{};
  std::unique_ptr<RecordFile> index = files.openRecords(indexPath, kIndexRecordLength);
  if (const std::int16_t slot = readIndexValue(*index, recordNumber); slot > 0) {
    binding.status = Binding::Status::kInUse;
    binding.position = slot;
    index->close();
    return;
  }
  const std::int16_t lastPosition = readIndexValue(*index, 1);
  if (lastPosition >= kLastPosition || filePositions >= kLastPosition) {
    binding.status = Binding::Status::kFull;
  } else if (lastPosition < 1) {
    binding.status = Binding::Status::kDamaged;
  } else {
    // A header below the records the file holds is damaged: going on from it would hand out a
    // position that holds a record. The next position is then the first past the file's end.
    const int last = std::max<int>(lastPosition, filePositions);
    binding.position = static_cast<std::int16_t>(last + 1);
    writeIndexValue(*index, 1, binding.position);
    writeIndexValue(*index, recordNumber, binding.position);
  }
  index->close();
}

void unbindSlot(FileSystem& files, const std::string& indexPath, int recordNumber, int position) {
  std::unique_ptr<RecordFile> index = files.openRecords(indexPath, kIndexRecordLength);
  if (readIndexValue(*index, recordNumber) == position) writeIndexValue(*index, recordNumber, 0);
  index->close();
}

void putRecord(FileSystem& files, const std::string& dataPath, int position,
               const RecordValues& values) {
  std::unique_ptr<RecordFile> data = files.openRecords(dataPath, kRecordLength);
  AircraftRecord record = encodeRecord(values);
  data->write(position, record.bytes);
  data->close();
}

}  // namespace recordio

bool readRecord(DataState& p) {
  WorkingRecord& w = p.workingRecord;
  bool locked = false;
  bool loaded = false;
  underDatabaseLock(p, LockMode::kShared, [&] {
    locked = true;
    const std::optional<std::string> indexPath = existingDataFile(p, kRecordIndexFile);
    if (!indexPath) return false;
    return runTrapped(
               p, location::kReadRecord,
               [&] {
                 w.slotEmpty = false;
                 std::int16_t slot = 0;
                 if (isRecordNumber(w.recordNumber)) {
                   std::unique_ptr<RecordFile> index =
                       p.devices.files.openRecordsToRead(*indexPath, kIndexRecordLength);
                   slot = readIndexValue(*index, w.recordNumber);
                   index->close();
                 }
                 if (slot < 1) {  // 0 is a free number; a negative position is no position either
                   w.position = 0;
                   w.slotEmpty = true;
                   return;
                 }
                 const std::optional<std::string> dataPath = existingDataFile(p, kAircraftFile);
                 if (!dataPath) {
                   w.position = slot;
                   return;
                 }
                 std::unique_ptr<RecordFile> data =
                     p.devices.files.openRecordsToRead(*dataPath, kRecordLength);
                 AircraftRecord record;
                 data->read(slot, record.bytes);
                 data->close();
                 // Both files were read: only now does the working record change, so a fault
                 // half-way never pairs one record's position with another record's values.
                 w.position = slot;
                 w.values = decodeRecord(record);
                 loaded = true;
               })
        .completed;
  });
  if (!locked) w.slotEmpty = false;  // a number that could not be read is never taken for free
  return loaded;
}

bool writeRecord(DataState& p) {
  WorkingRecord& w = p.workingRecord;
  const std::optional<std::string> dataPath = existingDataFile(p, kAircraftFile);
  if (!dataPath) return false;
  if (w.position < 1) return false;
  return runTrapped(p, location::kWriteRecord,
                    [&] { recordio::putRecord(p.devices.files, *dataPath, w.position, w.values); })
      .completed;
}

}  // namespace acdir
