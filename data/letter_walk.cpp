// Reading the files of a walk once, and loading the record an entry names from them.
#include "data/letter_walk.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "data/data_notices.h"
#include "data/data_state.h"
#include "data/database_image.h"
#include "data/database_lock.h"
#include "data/letter_index.h"
#include "data/record_file.h"
#include "data/record_layout.h"

namespace acdir {

namespace {

std::span<std::uint8_t> bytesOf(std::string& s) {
  return std::span(reinterpret_cast<std::uint8_t*>(s.data()), s.size());
}

// RECORD.IDX, then the span of AIRCRAFT.DAT that the entries' slots name. Throws DosError.
void readDataFiles(DataState& p, const std::vector<std::vector<std::int16_t>>& letters,
                   WalkSnapshot& snapshot) {
  FileSystem& fs = p.devices.files;
  const std::string indexPath = dataFilePath(p, kRecordIndexFile);
  if (!p.console.fileExists(indexPath)) return;
  {
    // The header and the slots of the record numbers 2 to 9999: all a walk reads of it.
    std::unique_ptr<RecordFile> index = fs.openRecordsToRead(indexPath, kIndexRecordLength);
    snapshot.index = leadingBytes(*index, kIndexRecordCount * kIndexRecordLength);
    index->close();
  }
  std::int64_t lowest = 0;
  std::int64_t highest = 0;
  for (const std::vector<std::int16_t>& entries : letters) {
    for (std::int16_t number : entries) {
      if (!isRecordNumber(number)) continue;
      const std::int16_t slot = indexValue(*snapshot.index, number);
      if (slot < 1) continue;
      lowest = lowest == 0 ? slot : std::min<std::int64_t>(lowest, slot);
      highest = std::max<std::int64_t>(highest, slot);
    }
  }
  if (highest == 0) return;  // no entry names a record: AIRCRAFT.DAT is not needed
  snapshot.dataFaultInRecords = true;
  const std::string dataPath = dataFilePath(p, kAircraftFile);
  if (!p.console.fileExists(dataPath)) return;
  std::unique_ptr<RecordFile> data = fs.openRecordsToRead(dataPath, kRecordLength);
  std::string bytes(static_cast<std::size_t>(highest - lowest + 1) * kRecordLength, '\0');
  data->readSpan(lowest, bytesOf(bytes));
  data->close();
  snapshot.records = std::move(bytes);
  snapshot.firstPosition = lowest;
}

// The entries of the letter file at `path` (records 2 to its lastEntry), read whole. Throws
// DosError on a disk fault.
std::vector<std::int16_t> readLetterEntries(FileSystem& files, const std::string& path) {
  LetterIndex letters(files, path, LetterIndex::Access::kRead);
  std::vector<std::int16_t> entries = letters.entries();
  letters.close();
  return entries;
}

}  // namespace

const std::vector<std::int16_t>& WalkSnapshot::entriesOf(std::size_t i) const {
  if (i + 1 == letters.size() && letterFault) throw *letterFault;
  return letters.at(i);
}

WalkSnapshot readWalkSnapshot(DataState& p, const std::vector<std::string>& letterPaths) {
  WalkSnapshot snapshot;
  // One shared lock for everything the walk reads. A lock that cannot be had (another program
  // holds the database too long, a RECORD.IDX that cannot be opened) is the data files' fault,
  // raised where the walk first needs them.
  std::optional<DatabaseLock> lock;
  try {
    lock.emplace(p, LockMode::kShared);
  } catch (const DosError& e) {
    snapshot.dataFault = e;
  }
  for (const std::string& path : letterPaths) {
    try {
      snapshot.letters.push_back(readLetterEntries(p.devices.files, path));
    } catch (const DosError& e) {
      snapshot.letters.emplace_back();
      snapshot.letterFault = e;
      break;
    }
  }
  const bool anyEntry = std::any_of(snapshot.letters.begin(), snapshot.letters.end(),
                                    [](const auto& entries) { return !entries.empty(); });
  if (!anyEntry || snapshot.dataFault) return snapshot;
  try {
    readDataFiles(p, snapshot.letters, snapshot);
  } catch (const DosError& e) {
    if (!snapshot.dataFaultInRecords) snapshot.index.reset();
    snapshot.records.reset();
    snapshot.dataFault = e;
  }
  return snapshot;
}

EntryRecord loadEntry(DataState& p, WalkSnapshot& snapshot, std::int16_t number) {
  WorkingRecord& w = p.workingRecord;
  w.recordNumber = number;
  if (!isRecordNumber(number)) return EntryRecord::kNoRecord;
  w.slotEmpty = false;
  // The fault the record read would have met here, raised once under its location.
  auto raiseFault = [&] {
    const DosError fault = *snapshot.dataFault;
    snapshot.dataFault.reset();
    runTrapped(p, location::kReadRecord, [&] { throw fault; });
    return EntryRecord::kUnreadable;
  };
  if (snapshot.dataFault && !snapshot.dataFaultInRecords) return raiseFault();
  if (!snapshot.index) {
    showPathError(p);
    return EntryRecord::kUnreadable;
  }
  const std::int16_t slot = indexValue(*snapshot.index, number);
  if (slot < 1) {  // 0 is a free number; a negative position is no position either
    w.position = 0;
    w.slotEmpty = true;
    return EntryRecord::kNoRecord;
  }
  if (snapshot.dataFault) return raiseFault();
  w.position = slot;
  if (!snapshot.records) {
    showPathError(p);
    return EntryRecord::kUnreadable;
  }
  w.values = decodeRecord(recordAt(*snapshot.records, slot - snapshot.firstPosition + 1));
  return EntryRecord::kLoaded;
}

}  // namespace acdir
