// The record store: storing a new record, rewriting one in place with its re-filing, deleting
// one, and the undo steps of each.
#include "data/record_store.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/data_state.h"
#include "data/database_lock.h"
#include "data/letter_index.h"
#include "data/record_file.h"
#include "data/record_layout.h"
#include "screen/console.h"

namespace acdir {
namespace {

// The fault a result carries, if any.
std::optional<DosError> faultOf(const StoreResult& result) {
  return result.fault;
}

// Runs `body` as one operation under the exclusive database lock (underDatabaseLock); the lock
// not taken in time is a disk fault with nothing done.
StoreResult underExclusiveLock(DataState& p, const std::function<StoreResult()>& body) {
  StoreResult result;
  std::optional<DosError> lockFault;
  if (!underDatabaseLock(
          p, LockMode::kExclusive,
          [&] {
            result = body();
            return true;
          },
          &lockFault)) {
    return {StoreKind::kDiskFault, std::move(lockFault)};
  }
  return result;
}

// Frees the slot of `recordNumber` in the record index at `indexPath` if it still names
// `position`, undoing a binding whose store failed.
void unbindQuietly(DataState& p, const std::string& indexPath, int recordNumber, int position) {
  try {
    recordio::unbindSlot(p.devices.files, indexPath, recordNumber, position);
  } catch (const DosError&) {
    // The fault that made the undo necessary has been reported already; a disk that refuses
    // this write too leaves the slot bound, and a later store of the number binds it afresh.
  }
}

// Appends `number` to the letter file at `path` under the trap. `entry` is the record the
// entry goes into, known before anything is written (0 until then, and for a full file).
StoreResult appendLetterEntry(DataState& p, const std::string& path, std::int16_t number,
                              int& entry) {
  bool full = false;
  StoreResult result = trappedStep(p, location::kAddLetterEntry, [&] {
    LetterIndex letters(p.devices.files, path);
    entry = letters.nextEntry();
    full = !letters.appendAt(entry, number);
    letters.close();
  });
  if (result && full) return {StoreKind::kLetterFileFull};
  return result;
}

// Takes back an entry appended into record `entry`: the header goes back to the entry before,
// if it still counts this one. A disk fault here is not reported again.
void takeBackLetterEntry(FileSystem& files, const std::string& path, int entry) {
  try {
    LetterIndex letters(files, path);
    if (letters.storedLastEntry() == entry) letters.writeLastEntry(entry - 1);
    letters.close();
  } catch (const DosError&) {
  }
}

// Appends workingRecord.recordNumber to the letter file of the stored name (created when
// missing; a missing or empty file counts as holding no entry) and clears isNew. A name with
// no letter file is not filed; isNew is cleared all the same. An append that fails leaves isNew
// at 1.
StoreResult addLetterEntry(DataState& p) {
  WorkingRecord& w = p.workingRecord;
  const std::optional<std::string> path =
      letterFileForName(p, fieldValue(w.values, field::kAircraftName));
  int entry = 0;
  if (path) {
    StoreResult result = appendLetterEntry(p, *path, w.recordNumber, entry);
    if (!result) return result;
  }
  w.isNew = 0;
  return {};
}

// Every letter file name a record can be filed under: A to Z, the digits, then the signs.
std::vector<std::string> allLetterFiles(const DataState& p) {
  std::vector<std::string> paths;
  for (char c : kFilingCharacters) {
    if (std::optional<std::string> path = letterFileFor(p, c)) paths.push_back(*path);
  }
  return paths;
}

// Removes the first entry holding `number` from the letter file at `path`, if the file exists.
// Returns whether an entry was removed. Throws DosError on a disk fault.
bool removeFromLetterFile(DataState& p, const std::string& path, std::int16_t number) {
  if (!p.console.fileExists(path)) return false;
  LetterIndex letters(p.devices.files, path);
  const std::vector<std::int16_t> entries = letters.entries();  // the whole file, one read
  const auto at = std::find(entries.begin(), entries.end(), number);
  if (at == entries.end()) {
    letters.close();
    return false;
  }
  const int holder = static_cast<int>(at - entries.begin()) + 2;
  const int last = static_cast<int>(entries.size()) + 1;
  if (holder < last) letters.writeEntry(holder, entries.back());
  letters.writeLastEntry(last - 1);
  letters.close();
  return true;
}

// Whether the letter file at `path` exists and holds `number` as an entry. Throws DosError on a
// disk fault.
bool letterFileHolds(DataState& p, const std::string& path, std::int16_t number) {
  if (!p.console.fileExists(path)) return false;
  LetterIndex letters(p.devices.files, path, LetterIndex::Access::kRead);
  const std::vector<std::int16_t> entries = letters.entries();
  letters.close();
  return std::find(entries.begin(), entries.end(), number) != entries.end();
}

// Removes `number` from the letter file of `filedName`, or, when it is not filed there, from
// every other letter file except `spare`. Each file is one trapped operation; the fault of one
// the trap abandoned is returned (the files after it are left as they are).
std::optional<DosError> unfileRecordNumber(DataState& p, std::string_view filedName,
                                           std::int16_t number,
                                           const std::optional<std::string>& spare = std::nullopt) {
  const std::optional<std::string> own = letterFileForName(p, filedName);
  bool removed = false;
  const auto remove = [&](const std::string& path) {
    return trappedStep(p, location::kRemoveLetterEntry,
                       [&] { removed = removeFromLetterFile(p, path, number); });
  };
  if (own && *own != spare) {
    if (StoreResult result = remove(*own); !result) return faultOf(result);
    if (removed) return std::nullopt;
  }
  for (const std::string& path : allLetterFiles(p)) {
    if (path == own || path == spare) continue;
    if (StoreResult result = remove(path); !result) return faultOf(result);
  }
  return std::nullopt;
}

// After an existing record was rewritten: when its name now belongs in another letter file, the
// number leaves the file it was filed in and joins the new one (unless it is already there).
// Returns the fault that stopped it, if one did.
std::optional<DosError> moveLetterEntry(DataState& p, std::string_view filedName) {
  WorkingRecord& w = p.workingRecord;
  const std::string& name = fieldValue(w.values, field::kAircraftName);
  const std::optional<std::string> from = letterFileForName(p, filedName);
  const std::optional<std::string> to = letterFileForName(p, name);
  if (from == to) return std::nullopt;
  if (std::optional<DosError> fault = unfileRecordNumber(p, filedName, w.recordNumber, to)) {
    return fault;
  }
  if (!to) return std::nullopt;
  bool filed = false;
  if (StoreResult result = trappedStep(p, location::kRemoveLetterEntry,
                                       [&] { filed = letterFileHolds(p, *to, w.recordNumber); });
      !result) {
    return faultOf(result);
  }
  if (!filed) return faultOf(addLetterEntry(p));
  return std::nullopt;
}

// Writes 0 into the slot of recordNumber in RECORD.IDX if it still names the position shown
// (workingRecord.position), reading and writing it in one open under the lock; sets `gone`,
// writing nothing, when it names another position or none (another program deleted the record
// shown).
StoreResult freeRecordSlot(DataState& p, bool& gone) {
  const WorkingRecord& w = p.workingRecord;
  const std::optional<std::string> indexPath = dataFileIfThere(p, kRecordIndexFile);
  if (!indexPath) return {StoreKind::kPathMissing};
  if (!isRecordNumber(w.recordNumber)) return {StoreKind::kNoNumber};
  return trappedStep(p, location::kFreeRecordSlot, [&] {
    std::unique_ptr<RecordFile> index = p.devices.files.openRecords(*indexPath, kIndexRecordLength);
    gone = readIndexValue(*index, w.recordNumber) != w.position;
    if (!gone) writeIndexValue(*index, w.recordNumber, 0);
    index->close();
  });
}

// Hands out the next position past lastPosition and the whole records of `data` (AIRCRAFT.DAT,
// open for the operation) and binds the slot of recordNumber to it (storeNewRecord's first
// step), setting workingRecord.position: kInUse, binding nothing, when the slot names a position
// already (another program stored the number since it was found free). A disk fault frees a
// slot already written again; record 1 may keep the new value, which only skips a position.
StoreResult allocatePosition(DataState& p, RecordFile& data) {
  WorkingRecord& w = p.workingRecord;
  const std::optional<std::string> indexPath = dataFileIfThere(p, kRecordIndexFile);
  if (!indexPath) return {StoreKind::kPathMissing};
  if (!isRecordNumber(w.recordNumber)) return {StoreKind::kNoNumber};
  recordio::Binding binding;
  StoreResult result = trappedStep(p, location::kAllocatePosition, [&] {
    const int filePositions =
        static_cast<int>(std::min<std::uint64_t>(data.size() / kRecordLength, kLastPosition));
    recordio::bindNextPosition(p.devices.files, *indexPath, w.recordNumber, filePositions, binding);
  });
  if (!result) {
    // The slot may already name the new position (the fault came as the file was closed).
    if (binding.position > 0) unbindQuietly(p, *indexPath, w.recordNumber, binding.position);
    return result;
  }
  switch (binding.status) {
    case recordio::Binding::Status::kFull:
      return {StoreKind::kIndexFull};
    case recordio::Binding::Status::kDamaged:
      return {StoreKind::kIndexDamaged};
    case recordio::Binding::Status::kInUse:
      return {StoreKind::kInUse};
    case recordio::Binding::Status::kBound:
      break;
  }
  w.position = binding.position;
  return {};
}

// Where the working record's number is stored now, read under the lock: its slot (0 for a free
// number) and, for a bound one, the name stored at that position (when AIRCRAFT.DAT is there:
// the steps that need the file test it themselves).
struct StoredNow {
  std::int16_t slot = 0;
  std::optional<std::string> name;
};

StoreResult readStoredNow(DataState& p, StoredNow& now) {
  const WorkingRecord& w = p.workingRecord;
  const std::optional<std::string> indexPath = dataFileIfThere(p, kRecordIndexFile);
  if (!indexPath) return {StoreKind::kPathMissing};
  if (!isRecordNumber(w.recordNumber)) return {};
  return trappedStep(p, location::kReadRecord, [&] {
    FileSystem& files = p.devices.files;
    std::unique_ptr<RecordFile> index = files.openRecordsToRead(*indexPath, kIndexRecordLength);
    now.slot = std::max<std::int16_t>(readIndexValue(*index, w.recordNumber), 0);
    index->close();
    const std::string dataPath = dataFilePath(p, kAircraftFile);
    if (now.slot == 0 || !p.console.fileExists(dataPath)) return;
    std::unique_ptr<RecordFile> data = files.openRecordsToRead(dataPath, kRecordLength);
    AircraftRecord record;
    data->read(now.slot, record.bytes);
    data->close();
    now.name = fieldValue(decodeRecord(record), field::kAircraftName);
  });
}

// Stores the working record under its number when that is free (storeNewRecord's steps), the
// caller having tested AIRCRAFT.DAT under the lock; kInUse, storing nothing, when the slot is
// bound.
StoreResult storeUnderFreeNumber(DataState& p) {
  WorkingRecord& w = p.workingRecord;
  // Taken now: the undo belongs to this database and this number.
  const std::string indexPath = dataFilePath(p, kRecordIndexFile);
  const std::string dataPath = dataFilePath(p, kAircraftFile);
  const std::optional<std::string> letterPath =
      letterFileForName(p, fieldValue(w.values, field::kAircraftName));
  const std::int16_t number = w.recordNumber;
  // AIRCRAFT.DAT was found at the start, and is opened once for the operation: its length for the
  // new position, then the record written there.
  std::unique_ptr<RecordFile> data;
  StoreResult result = trappedStep(p, location::kWriteRecord, [&] {
    data = p.devices.files.openRecords(dataPath, kRecordLength);
  });
  if (!result) return result;
  result = allocatePosition(p, *data);
  if (!result) return result;
  const std::int16_t position = w.position;
  result = trappedStep(p, location::kWriteRecord, [&] {
    const AircraftRecord record = encodeRecord(w.values);
    data->write(position, record.bytes);
    data->close();
  });
  if (result && letterPath) {
    int entry = 0;
    result = appendLetterEntry(p, *letterPath, number, entry);
    if (!result && entry > 0) takeBackLetterEntry(p.devices.files, *letterPath, entry);
  }
  if (!result) {
    unbindQuietly(p, indexPath, number, position);
    return result;
  }
  w.isNew = 0;
  return result;
}

// Rewrites the working record at the position `now` found, re-filed from the name stored there.
StoreResult rewriteAt(DataState& p, const StoredNow& now) {
  WorkingRecord& w = p.workingRecord;
  w.position = now.slot;
  const std::optional<std::string> dataPath = dataFileIfThere(p, kAircraftFile);
  if (!dataPath) return {StoreKind::kPathMissing};
  StoreResult result = trappedStep(p, location::kWriteRecord, [&] {
    recordio::putRecord(p.devices.files, *dataPath, now.slot, w.values);
  });
  if (!result) return result;
  result.inPlace = true;
  result.fault = moveLetterEntry(p, now.name.value_or(""));
  return result;
}

}  // namespace

StoreResult storeNewRecord(DataState& p) {
  return underExclusiveLock(p, [&]() -> StoreResult {
    // A record that cannot be written must not be bound: the record file is tested first.
    if (!dataFileIfThere(p, kAircraftFile)) return {StoreKind::kPathMissing};
    StoreResult result = storeUnderFreeNumber(p);
    if (result.kind != StoreKind::kInUse) return result;
    // Another program has stored this number since it was found free: the record is saved in
    // place over it, as ADD saves a number in use, and the last save wins.
    StoredNow now;
    if (result = readStoredNow(p, now); !result) return result;
    if (now.slot == 0) return {StoreKind::kInUse};
    result = rewriteAt(p, now);
    if (result) p.workingRecord.isNew = 0;
    return result;
  });
}

StoreResult rewriteRecord(DataState& p) {
  return underExclusiveLock(p, [&]() -> StoreResult {
    StoredNow now;
    if (StoreResult result = readStoredNow(p, now); !result) return result;
    if (now.slot > 0) return rewriteAt(p, now);
    // Another program has deleted the record since it was shown: the last save wins, so it is
    // stored again under its number, at a new position.
    if (!dataFileIfThere(p, kAircraftFile)) return {StoreKind::kPathMissing};
    return storeUnderFreeNumber(p);
  });
}

StoreResult deleteStoredRecord(DataState& p) {
  return underExclusiveLock(p, [&]() -> StoreResult {
    const WorkingRecord& w = p.workingRecord;
    // The record shown may be gone already (deleted by another program, its number perhaps
    // stored again since): then nothing of it is left to take out, and nothing else is touched.
    bool gone = false;
    StoreResult result = freeRecordSlot(p, gone);
    if (!result || gone) return result;
    // Taken out of the letter file of the name shown, or wherever it is filed now.
    result.fault =
        unfileRecordNumber(p, fieldValue(w.values, field::kAircraftName), w.recordNumber);
    return result;
  });
}

}  // namespace acdir
