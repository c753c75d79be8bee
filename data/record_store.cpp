// The record store: storing a new record, rewriting one in place with its re-filing, deleting
// one, and the undo steps of each.
#include "data/record_store.h"

#include <algorithm>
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
// entry goes into, known before anything is written (0 until then).
bool appendLetterEntry(DataState& p, const std::string& path, std::int16_t number, int& entry) {
  return runTrapped(p, location::kAddLetterEntry,
                    [&] {
                      LetterIndex letters(p.devices.files, path);
                      entry = letters.nextEntry();
                      letters.appendAt(entry, number);
                      letters.close();
                    })
      .completed;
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
// no letter file is not filed; isNew is cleared all the same. A disk fault that abandons the
// append leaves isNew at 1.
void addLetterEntry(DataState& p) {
  WorkingRecord& w = p.workingRecord;
  const std::optional<std::string> path =
      letterFileForName(p, fieldValue(w.values, field::kAircraftName));
  int entry = 0;
  if (path && !appendLetterEntry(p, *path, w.recordNumber, entry)) return;
  w.isNew = 0;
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

// Runs one letter file's removal under the trap; false when the trap abandoned it.
bool removeTrapped(DataState& p, const std::string& path, std::int16_t number, bool& removed) {
  return runTrapped(p, location::kRemoveLetterEntry,
                    [&] { removed = removeFromLetterFile(p, path, number); })
      .completed;
}

// Removes `number` from the letter file of `filedName`, or, when it is not filed there, from
// every other letter file except `spare`. Each file is one trapped operation; returns false when
// the trap abandoned one (the files after it are left as they are).
bool unfileRecordNumber(DataState& p, std::string_view filedName, std::int16_t number,
                        const std::optional<std::string>& spare = std::nullopt) {
  const std::optional<std::string> own = letterFileForName(p, filedName);
  bool removed = false;
  if (own && *own != spare) {
    if (!removeTrapped(p, *own, number, removed)) return false;
    if (removed) return true;
  }
  for (const std::string& path : allLetterFiles(p)) {
    if (path == own || path == spare) continue;
    if (!removeTrapped(p, path, number, removed)) return false;
  }
  return true;
}

// After an existing record was rewritten: when its name now belongs in another letter file, the
// number leaves the file it was filed in and joins the new one (unless it is already there).
void moveLetterEntry(DataState& p, std::string_view filedName) {
  WorkingRecord& w = p.workingRecord;
  const std::string& name = fieldValue(w.values, field::kAircraftName);
  const std::optional<std::string> from = letterFileForName(p, filedName);
  const std::optional<std::string> to = letterFileForName(p, name);
  if (from == to) return;
  if (!unfileRecordNumber(p, filedName, w.recordNumber, to)) return;
  if (!to) return;
  bool filed = false;
  if (!runTrapped(p, location::kRemoveLetterEntry,
                  [&] { filed = letterFileHolds(p, *to, w.recordNumber); })) {
    return;
  }
  if (!filed) addLetterEntry(p);
}

// Writes 0 into the slot of recordNumber in RECORD.IDX if it still names the position shown
// (workingRecord.position), reading and writing it in one open under the lock; sets `gone`,
// writing nothing, when it names another position or none (another program deleted the record
// shown). False when the file is missing (after the path notice) or a disk fault abandoned it.
bool freeRecordSlot(DataState& p, bool& gone) {
  const WorkingRecord& w = p.workingRecord;
  const std::optional<std::string> indexPath = existingDataFile(p, kRecordIndexFile);
  if (!indexPath) return false;
  if (!isRecordNumber(w.recordNumber)) return false;
  return runTrapped(p, location::kFreeRecordSlot,
                    [&] {
                      std::unique_ptr<RecordFile> index =
                          p.devices.files.openRecords(*indexPath, kIndexRecordLength);
                      gone = readIndexValue(*index, w.recordNumber) != w.position;
                      if (!gone) writeIndexValue(*index, w.recordNumber, 0);
                      index->close();
                    })
      .completed;
}

}  // namespace

bool allocatePosition(DataState& p, bool* inUse) {
  WorkingRecord& w = p.workingRecord;
  const std::optional<std::string> indexPath = existingDataFile(p, kRecordIndexFile);
  if (!indexPath) return false;
  if (!isRecordNumber(w.recordNumber)) return false;
  const std::string dataPath = dataFilePath(p, kAircraftFile);
  recordio::Binding binding;
  const bool finished = runTrapped(p, location::kAllocatePosition, [&] {
                          const int filePositions =
                              recordio::wholeRecordsIn(p.devices.files, dataPath);
                          recordio::bindNextPosition(p.devices.files, *indexPath, w.recordNumber,
                                                     filePositions, binding);
                        }).completed;
  if (!finished) {
    // The slot may already name the new position (the fault came as the file was closed).
    if (binding.position > 0) unbindQuietly(p, *indexPath, w.recordNumber, binding.position);
    return false;
  }
  switch (binding.status) {
    case recordio::Binding::Status::kFull:
      showDataNotice(p, kFileFullNotice);
      return false;
    case recordio::Binding::Status::kDamaged:
      showDataNotice(p, kIndexDamagedNotice);
      return false;
    case recordio::Binding::Status::kInUse:
      if (inUse != nullptr) *inUse = true;
      return false;
    case recordio::Binding::Status::kBound:
      break;
  }
  w.position = binding.position;
  return true;
}

namespace {

// Where the working record's number is stored now, read under the lock: its slot (0 for a free
// number) and, for a bound one, the name stored at that position (when AIRCRAFT.DAT is there:
// the steps that need the file test it themselves, with their notice).
struct StoredNow {
  std::int16_t slot = 0;
  std::optional<std::string> name;
};

// Reads it; false when it could not be read (a missing RECORD.IDX after its notice, a disk
// fault through the trap).
bool readStoredNow(DataState& p, StoredNow& now) {
  const WorkingRecord& w = p.workingRecord;
  const std::optional<std::string> indexPath = existingDataFile(p, kRecordIndexFile);
  if (!indexPath) return false;
  if (!isRecordNumber(w.recordNumber)) return true;
  return runTrapped(p, location::kReadRecord,
                    [&] {
                      FileSystem& files = p.devices.files;
                      std::unique_ptr<RecordFile> index =
                          files.openRecordsToRead(*indexPath, kIndexRecordLength);
                      now.slot = std::max<std::int16_t>(readIndexValue(*index, w.recordNumber), 0);
                      index->close();
                      const std::string dataPath = dataFilePath(p, kAircraftFile);
                      if (now.slot == 0 || !p.console.fileExists(dataPath)) return;
                      std::unique_ptr<RecordFile> data =
                          files.openRecordsToRead(dataPath, kRecordLength);
                      AircraftRecord record;
                      data->read(now.slot, record.bytes);
                      data->close();
                      now.name = fieldValue(decodeRecord(record), field::kAircraftName);
                    })
      .completed;
}

// Stores the working record under its number when that is free (storeNewRecord's steps), the
// caller having tested AIRCRAFT.DAT under the lock; sets `inUse`, storing nothing, when the
// slot is bound.
bool storeUnderFreeNumber(DataState& p, bool& inUse) {
  WorkingRecord& w = p.workingRecord;
  // Taken now: the undo belongs to this database and this number.
  const std::string indexPath = dataFilePath(p, kRecordIndexFile);
  const std::string dataPath = dataFilePath(p, kAircraftFile);
  const std::optional<std::string> letterPath =
      letterFileForName(p, fieldValue(w.values, field::kAircraftName));
  const std::int16_t number = w.recordNumber;
  if (!allocatePosition(p, &inUse)) return false;
  const std::int16_t position = w.position;
  // AIRCRAFT.DAT was found at the start: the record goes to the new position without a second
  // existence test.
  bool stored = runTrapped(p, location::kWriteRecord, [&] {
                  recordio::putRecord(p.devices.files, dataPath, position, w.values);
                }).completed;
  if (stored && letterPath) {
    int entry = 0;
    stored = appendLetterEntry(p, *letterPath, number, entry);
    if (!stored && entry > 0) takeBackLetterEntry(p.devices.files, *letterPath, entry);
  }
  if (!stored) {
    unbindQuietly(p, indexPath, number, position);
    return false;
  }
  w.isNew = 0;
  return true;
}

// Rewrites the working record at the position `now` found, re-filed from the name stored there.
bool rewriteAt(DataState& p, const StoredNow& now) {
  p.workingRecord.position = now.slot;
  if (!writeRecord(p)) return false;  // tests AIRCRAFT.DAT, so the name was read
  moveLetterEntry(p, now.name.value_or(""));
  return true;
}

}  // namespace

bool storeNewRecord(DataState& p) {
  return underDatabaseLock(p, LockMode::kExclusive, [&] {
    // A record that cannot be written must not be bound: the record file is tested first.
    if (!existingDataFile(p, kAircraftFile)) return false;
    bool inUse = false;
    if (storeUnderFreeNumber(p, inUse)) return true;
    if (!inUse) return false;
    // Another program has stored this number since it was found free: the record is saved in
    // place over it, as ADD saves a number in use, and the last save wins.
    StoredNow now;
    if (!readStoredNow(p, now) || now.slot == 0 || !rewriteAt(p, now)) return false;
    p.workingRecord.isNew = 0;
    return true;
  });
}

bool rewriteRecord(DataState& p) {
  return underDatabaseLock(p, LockMode::kExclusive, [&] {
    StoredNow now;
    if (!readStoredNow(p, now)) return false;
    if (now.slot > 0) return rewriteAt(p, now);
    // Another program has deleted the record since it was shown: the last save wins, so it is
    // stored again under its number, at a new position.
    if (!existingDataFile(p, kAircraftFile)) return false;
    bool inUse = false;
    return storeUnderFreeNumber(p, inUse);
  });
}

bool deleteStoredRecord(DataState& p) {
  return underDatabaseLock(p, LockMode::kExclusive, [&] {
    const WorkingRecord& w = p.workingRecord;
    // The record shown may be gone already (deleted by another program, its number perhaps
    // stored again since): then nothing of it is left to take out, and nothing else is touched.
    bool gone = false;
    if (!freeRecordSlot(p, gone)) return false;
    if (gone) return true;
    // Taken out of the letter file of the name shown, or wherever it is filed now.
    unfileRecordNumber(p, fieldValue(w.values, field::kAircraftName), w.recordNumber);
    return true;
  });
}

}  // namespace acdir
