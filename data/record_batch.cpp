// The record store's bulk path: a batch planned in memory, then written in crash order.
#include "data/record_batch.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/data_state.h"
#include "data/database_lock.h"
#include "data/letter_index.h"
#include "data/record_file.h"
#include "screen/console.h"

namespace acdir {
namespace {

// One batch: the open files, what was read of them at its start, and the records it takes.
class Batch {
 public:
  // A batch that only plans (`write` false) opens its files to read and creates none.
  Batch(DataState& p, const std::string& indexPath, const std::string& dataPath, bool write)
      : p_(p),
        write_(write),
        index_(open(p, indexPath, kIndexRecordLength, write)),
        data_(open(p, dataPath, kRecordLength, write)),
        indexBytes_(static_cast<std::size_t>(kIndexRecordCount) * kIndexRecordLength) {
    // The whole index in one read: lastPosition and every slot.
    index_->readSpan(1, indexBytes_);
    read_ = indexBytes_;
    lastPosition_ = indexValue(1);
    const int filePositions =
        static_cast<int>(std::min<std::uint64_t>(data_->size() / kRecordLength, kLastPosition));
    top_ = std::max<int>(lastPosition_, filePositions);
  }

  bool inUse(int number) const { return indexValue(number) > 0; }

  // The lowest free number that `reserved` does not hold; 0 when there is none.
  std::int16_t lowestFree(const std::vector<bool>& reserved) {
    while (nextFree_ <= kLastRecordNumber &&
           (inUse(nextFree_) || reserved[static_cast<std::size_t>(nextFree_)])) {
      ++nextFree_;
    }
    return nextFree_ <= kLastRecordNumber ? static_cast<std::int16_t>(nextFree_) : 0;
  }

  // Takes `values` into the batch under `number`, at the next position. Returns why it cannot
  // (no position left, a damaged index, a full letter file), taking nothing. Writes nothing (its
  // letter file is opened and its header read the first time the batch needs it).
  StoreKind add(std::int16_t number, const RecordValues& values) {
    if (top_ >= kLastPosition) return StoreKind::kIndexFull;
    if (lastPosition_ < 1) return StoreKind::kIndexDamaged;
    const std::optional<std::string> letterPath =
        letterFileForName(p_, fieldValue(values, field::kAircraftName));
    LetterFile* letters = letterPath ? &letterFile(*letterPath) : nullptr;
    if (letters &&
        !letterFileHasRoom(letters->last, static_cast<int>(letters->added.size()) + 1)) {
      return StoreKind::kLetterFileFull;
    }
    if (records_.empty()) firstPosition_ = top_ + 1;
    ++top_;
    const AircraftRecord record = encodeRecord(values);
    records_.insert(records_.end(), record.bytes.begin(), record.bytes.end());
    setIndexValue(number, static_cast<std::int16_t>(top_));
    lowestSlot_ = std::min<int>(lowestSlot_, number);
    highestSlot_ = std::max<int>(highestSlot_, number);
    if (letters) letters->added.push_back(number);
    return StoreKind::kStored;
  }

  // Writes the records taken, in the order that leaves, whenever the process dies, every record
  // of an earlier batch whole and each of this batch's either unbound or whole: the records at
  // their consecutive positions (one write), their slots (one write of the span of RECORD.IDX
  // they cover, the slots between as read), each letter file's new entries (one write each),
  // the letter files' headers, and lastPosition last. Throws DosError on a disk fault; undo()
  // then takes back what binds.
  void commit() {
    if (records_.empty()) return;
    data_->writeSpan(firstPosition_, records_);
    step_ = Step::kSlots;
    index_->writeSpan(lowestSlot_, slotSpan(indexBytes_));
    for (auto& [path, letters] : letterFiles_) {
      if (!letters.added.empty()) letters.file->writeEntries(letters.last + 1, letters.added);
    }
    for (auto& [path, letters] : letterFiles_) {
      if (letters.added.empty()) continue;
      letters.headerWritten = true;
      letters.file->writeLastEntry(letters.last + static_cast<int>(letters.added.size()));
    }
    step_ = Step::kLastPosition;
    writeIndexValue(*index_, 1, static_cast<std::int16_t>(top_));
  }

  // After a fault in commit(): lastPosition, the letter headers and the slots written go back
  // to what was read, so that the batch binds nothing (each undo quietly, as far as it goes).
  // Its records stay past lastPosition, unreachable; later stores go past them.
  void undo() {
    quietly([&] {
      if (step_ == Step::kLastPosition) writeIndexValue(*index_, 1, lastPosition_);
    });
    for (auto& entry : letterFiles_) {
      LetterFile& letters = entry.second;
      if (letters.headerWritten) quietly([&] { letters.file->writeLastEntry(letters.stored); });
    }
    quietly([&] {
      if (step_ != Step::kRecords) index_->writeSpan(lowestSlot_, slotSpan(read_));
    });
  }

  // Closes (and so syncs) every file: the record file first, then the letter files, the record
  // index last.
  void close() {
    data_->close();
    for (auto& [path, letters] : letterFiles_) {
      if (letters.file) letters.file->close();
    }
    index_->close();
  }

  // The same on a failure path, whose fault is reported already.
  void closeQuietly() {
    quietly([&] { data_->close(); });
    for (auto& entry : letterFiles_) {
      if (LetterIndex* letters = entry.second.file.get()) quietly([&] { letters->close(); });
    }
    quietly([&] { index_->close(); });
  }

 private:
  struct LetterFile {
    std::unique_ptr<LetterIndex> file;  // none for a missing file the batch only plans for
    std::int16_t stored = 0;  // the header as read
    int last = 1;             // the last record holding an entry, as read
    std::vector<std::int16_t> added;
    bool headerWritten = false;
  };
  // The first write of commit() not yet begun.
  enum class Step { kRecords, kSlots, kLastPosition };

  static std::unique_ptr<RecordFile> open(DataState& p, const std::string& path,
                                          std::size_t recordLength, bool write) {
    FileSystem& files = p.devices.files;
    return write ? files.openRecords(path, recordLength)
                 : files.openRecordsToRead(path, recordLength);
  }

  template <typename Write>
  static void quietly(Write&& write) {
    try {
      write();
    } catch (const DosError&) {
      // The fault that made the undo necessary has been reported already; what this write
      // leaves is what acdir-check finds.
    }
  }

  std::int16_t indexValue(int record) const {
    const std::size_t at = static_cast<std::size_t>(record - 1) * kIndexRecordLength;
    return decodeInt16(std::span<const std::uint8_t, 2>(indexBytes_.data() + at, 2));
  }
  void setIndexValue(int record, std::int16_t value) {
    const std::array<std::uint8_t, 2> bytes = encodeInt16(value);
    std::copy(bytes.begin(), bytes.end(),
              indexBytes_.begin() + static_cast<std::ptrdiff_t>(record - 1) * kIndexRecordLength);
  }
  // The slots the batch binds and those between them, in `bytes` (RECORD.IDX from record 1).
  std::span<const std::uint8_t> slotSpan(const std::vector<std::uint8_t>& bytes) const {
    return std::span<const std::uint8_t>(bytes).subspan(
        static_cast<std::size_t>(lowestSlot_ - 1) * kIndexRecordLength,
        static_cast<std::size_t>(highestSlot_ - lowestSlot_ + 1) * kIndexRecordLength);
  }

  LetterFile& letterFile(const std::string& path) {
    auto it = letterFiles_.find(path);
    if (it != letterFiles_.end()) return it->second;
    LetterFile opened;
    if (write_ || p_.devices.files.exists(path)) {
      opened.file = std::make_unique<LetterIndex>(
          p_.devices.files, path,
          write_ ? LetterIndex::Access::kReadWrite : LetterIndex::Access::kRead);
      opened.stored = opened.file->storedLastEntry();
      opened.last = effectiveLastEntry(opened.stored, opened.file->size());
    }
    return letterFiles_.emplace(path, std::move(opened)).first->second;
  }

  DataState& p_;
  bool write_;
  std::unique_ptr<RecordFile> index_;
  std::unique_ptr<RecordFile> data_;
  std::map<std::string, LetterFile> letterFiles_;
  std::vector<std::uint8_t> indexBytes_;  // RECORD.IDX from record 1, with the batch's slots
  std::vector<std::uint8_t> read_;        // the same as read
  std::int16_t lastPosition_ = 0;
  int top_ = 0;  // the highest position in use or handed out
  int nextFree_ = kFirstRecordNumber;
  std::vector<std::uint8_t> records_;  // the batch's records, from firstPosition_ on
  int firstPosition_ = 0;
  int lowestSlot_ = kLastRecordNumber + 1;
  int highestSlot_ = 0;
  Step step_ = Step::kRecords;
};

// Takes entries from the front of `entries` into `batch` as storeNewRecords describes, up to
// `most`; returns why it stopped early, if it did.
StoreKind takeEntries(Batch& batch, std::span<const BatchEntry> entries,
                      const std::vector<bool>& reserved, std::size_t most,
                      std::vector<BatchOutcome>& outcomes, std::size_t& taken) {
  while (taken < most) {
    const BatchEntry& e = entries[taken];
    BatchOutcome outcome{{}, e.recordNumber};
    if (e.recordNumber == 0) {
      outcome.recordNumber = batch.lowestFree(reserved);
      if (outcome.recordNumber == 0) outcome.result.kind = StoreKind::kNoNumber;
    } else if (batch.inUse(e.recordNumber)) {
      outcome.result.kind = StoreKind::kInUse;
    }
    if (outcome.result.stored()) {
      if (const StoreKind refused = batch.add(outcome.recordNumber, *e.values);
          refused != StoreKind::kStored) {
        return refused;
      }
    }
    outcomes.push_back(outcome);
    ++taken;
    if (outcome.result.kind == StoreKind::kInUse && e.stopIfInUse) break;
  }
  return StoreKind::kStored;
}

// One batch, stored (`write`) or planned, under the lock in `mode`.
BatchRun runBatch(DataState& p, std::span<const BatchEntry> entries,
                  const std::vector<bool>& reserved, std::size_t mostEntries,
                  std::vector<BatchOutcome>& outcomes, bool write) {
  BatchRun run;
  const std::optional<std::string> indexPath = dataFileIfThere(p, kRecordIndexFile);
  const std::optional<std::string> dataPath = dataFileIfThere(p, kAircraftFile);
  if (!indexPath || !dataPath) return {0, {StoreKind::kPathMissing}};
  const std::size_t before = outcomes.size();
  const std::size_t most = std::min(entries.size(), mostEntries);
  StoreKind ended = StoreKind::kStored;
  std::optional<DosError> fault;
  const bool finished =
      runTrapped(p, location::kAllocatePosition, [&] {
        try {
          // Everything the batch reads and writes is under the database lock.
          const DatabaseLock lock(p, write ? LockMode::kExclusive : LockMode::kShared);
          // Tested again under the lock: a RECORD.IDX removed while the lock was awaited
          // (INSTALL elsewhere) is not created again by the batch's open.
          if (!dataFileIfThere(p, kRecordIndexFile) || !dataFileIfThere(p, kAircraftFile)) {
            ended = StoreKind::kPathMissing;
            return;
          }
          Batch batch(p, *indexPath, *dataPath, write);
          try {
            ended = takeEntries(batch, entries, reserved, most, outcomes, run.taken);
            if (write) batch.commit();
          } catch (const DosError&) {
            // None of the batch is taken: what binds is undone.
            if (write) batch.undo();
            batch.closeQuietly();
            outcomes.resize(before);
            run.taken = 0;
            ended = StoreKind::kStored;
            throw;
          }
          batch.close();
        } catch (const DosError& e) {
          fault = e;
          throw;
        }
      }).completed;
  if (!finished) {
    run.end = {StoreKind::kDiskFault, fault};
  } else {
    run.end.kind = ended;
  }
  return run;
}

}  // namespace

BatchRun storeNewRecords(DataState& p, std::span<const BatchEntry> entries,
                         const std::vector<bool>& reserved, std::size_t mostEntries,
                         std::vector<BatchOutcome>& outcomes) {
  return runBatch(p, entries, reserved, mostEntries, outcomes, true);
}

BatchRun planNewRecords(DataState& p, std::span<const BatchEntry> entries,
                        const std::vector<bool>& reserved, std::vector<BatchOutcome>& outcomes) {
  return runBatch(p, entries, reserved, entries.size(), outcomes, false);
}

}  // namespace acdir
