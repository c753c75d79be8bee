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

// Records of AIRCRAFT.DAT that lie at most this many records apart (242 KB) are read in one
// request: a shorter gap a client reads anyway as it reads ahead, and records of one letter
// spread over the file (as records are added in no order of name) read as one span. A wider
// gap, between records of a letter added at different times, is skipped.
constexpr std::int64_t kGapRecords = 1024;
// The most reads of AIRCRAFT.DAT a walk makes for its runs: beyond that, the runs closest
// together are read as one, so that records scattered over the whole file cost a few requests.
constexpr std::size_t kMostRuns = 8;

struct Run {
  std::int64_t first;
  std::int64_t last;
};

// The runs of positions to read of AIRCRAFT.DAT for `positions` (sorted, distinct).
std::vector<Run> runsOf(const std::vector<std::int64_t>& positions) {
  std::vector<Run> runs;
  for (std::int64_t at : positions) {
    if (!runs.empty() && at - runs.back().last - 1 <= kGapRecords) {
      runs.back().last = at;
    } else {
      runs.push_back({at, at});
    }
  }
  if (runs.size() <= kMostRuns) return runs;
  // Keep the kMostRuns - 1 widest gaps; every other gap is read.
  std::vector<std::size_t> gaps(runs.size() - 1);
  for (std::size_t i = 0; i < gaps.size(); ++i) gaps[i] = i;
  std::nth_element(gaps.begin(), gaps.begin() + (kMostRuns - 1), gaps.end(),
                   [&](std::size_t a, std::size_t b) {
                     return runs[a + 1].first - runs[a].last > runs[b + 1].first - runs[b].last;
                   });
  std::vector<bool> split(gaps.size(), false);
  for (std::size_t i = 0; i + 1 < kMostRuns; ++i) split[gaps[i]] = true;
  std::vector<Run> merged{runs.front()};
  for (std::size_t i = 1; i < runs.size(); ++i) {
    if (split[i - 1]) {
      merged.push_back(runs[i]);
    } else {
      merged.back().last = runs[i].last;
    }
  }
  return merged;
}

// RECORD.IDX, then the runs of AIRCRAFT.DAT that the entries' slots name, into a copy of the
// span from the lowest to the highest (what lies between runs stays zero: no entry names it).
// Throws DosError.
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
  std::vector<std::int64_t> positions;
  for (const std::vector<std::int16_t>& entries : letters) {
    for (std::int16_t number : entries) {
      if (!isRecordNumber(number)) continue;
      const std::int16_t slot = indexValue(*snapshot.index, number);
      if (slot >= 1) positions.push_back(slot);
    }
  }
  if (positions.empty()) return;  // no entry names a record: AIRCRAFT.DAT is not needed
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  const std::int64_t lowest = positions.front();
  const std::int64_t highest = positions.back();
  snapshot.dataFaultInRecords = true;
  const std::string dataPath = dataFilePath(p, kAircraftFile);
  if (!p.console.fileExists(dataPath)) return;
  std::unique_ptr<RecordFile> data = fs.openRecordsToRead(dataPath, kRecordLength);
  std::string bytes(static_cast<std::size_t>(highest - lowest + 1) * kRecordLength, '\0');
  for (const Run& run : runsOf(positions)) {
    data->readSpan(
        run.first,
        bytesOf(bytes).subspan(static_cast<std::size_t>(run.first - lowest) * kRecordLength,
                               static_cast<std::size_t>(run.last - run.first + 1) * kRecordLength));
  }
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
