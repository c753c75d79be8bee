// The record store's bulk path: new records in batches, each file opened and synced once a
// batch, every record whole before the next one starts.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "data/data_state.h"
#include "data/database_lock.h"
#include "data/letter_index.h"
#include "data/record_file.h"
#include "data/record_store.h"
#include "screen/console.h"

namespace acdir {
namespace {

// One batch: the open files, what was read of them at its start, and the record in flight.
class Batch {
 public:
  Batch(DataState& p, const std::string& indexPath, const std::string& dataPath)
      : p_(p),
        index_(p.devices.files.openRecords(indexPath, kIndexRecordLength)),
        data_(p.devices.files.openRecords(dataPath, kRecordLength)) {
    // The whole index in one read: lastPosition and every slot.
    std::vector<std::uint8_t> bytes(kIndexRecordCount * kIndexRecordLength);
    index_->readSpan(1, bytes);
    slots_.assign(kLastRecordNumber + 1, 0);
    for (std::size_t n = 1; n <= kLastRecordNumber; ++n) {
      slots_[n] = static_cast<std::int16_t>(bytes[(n - 1) * 2] | (bytes[(n - 1) * 2 + 1] << 8));
    }
    lastPosition_ = slots_[1];
    filePositions_ =
        static_cast<int>(std::min<std::uint64_t>(data_->size() / kRecordLength, kLastPosition));
  }

  bool inUse(int number) const { return slots_[static_cast<std::size_t>(number)] > 0; }

  // The lowest free number that `reserved` does not hold; 0 when there is none.
  std::int16_t lowestFree(const std::vector<bool>& reserved) {
    while (nextFree_ <= kLastRecordNumber &&
           (inUse(nextFree_) || reserved[static_cast<std::size_t>(nextFree_)])) {
      ++nextFree_;
    }
    return nextFree_ <= kLastRecordNumber ? static_cast<std::int16_t>(nextFree_) : 0;
  }

  // Why no position can be handed out, or nothing.
  std::optional<std::string_view> refusal() const {
    if (lastPosition_ >= kLastPosition || filePositions_ >= kLastPosition) return kFileFullNotice;
    if (lastPosition_ < 1) return kIndexDamagedNotice;
    return std::nullopt;
  }

  // Stores `values` under `number`, in the order that keeps every stored record whole. Returns
  // false, writing nothing, when its letter file is full. Throws DosError on a disk fault.
  bool store(std::int16_t number, const RecordValues& values) {
    const std::optional<std::string> letterPath =
        letterFileForName(p_, fieldValue(values, field::kAircraftName));
    LetterFile* letters = letterPath ? &letterFile(*letterPath) : nullptr;
    if (letters && letters->last + 1 > kMostLetterRecords) return false;
    const std::int16_t position =
        static_cast<std::int16_t>(std::max<int>(lastPosition_, filePositions_) + 1);
    inFlight_ = {number, position, letters, false, false};
    data_->write(position, encodeRecord(values).bytes);
    filePositions_ = std::max<int>(filePositions_, position);
    writeIndexValue(*index_, number, position);
    inFlight_.slotWritten = true;
    slots_[static_cast<std::size_t>(number)] = position;
    if (letters) {
      letters->file->writeEntry(letters->last + 1, number);
      letters->file->writeLastEntry(letters->last + 1);
      inFlight_.letterCounted = true;
      ++letters->last;
    }
    writeIndexValue(*index_, 1, position);
    lastPosition_ = position;
    inFlight_ = {};
    return true;
  }

  // After a fault: the record in flight binds nothing (each undo quietly, as far as it goes).
  void undoInFlight() {
    if (inFlight_.letterCounted) {
      try {
        inFlight_.letters->file->writeLastEntry(inFlight_.letters->last - 1);
      } catch (const DosError&) {
      }
    }
    if (inFlight_.slotWritten) {
      try {
        writeIndexValue(*index_, inFlight_.number, 0);
      } catch (const DosError&) {
      }
    }
    inFlight_ = {};
  }

  // Closes (and so syncs) every file: the record file first, then the letter files, the record
  // index last.
  void close() {
    data_->close();
    for (auto& [path, letters] : letterFiles_) letters.file->close();
    index_->close();
  }

 private:
  static constexpr int kMostLetterRecords = 32766;

  struct LetterFile {
    std::unique_ptr<LetterIndex> file;
    int last = 1;  // the last record holding an entry
  };
  struct InFlight {
    std::int16_t number = 0;
    std::int16_t position = 0;
    LetterFile* letters = nullptr;
    bool slotWritten = false;
    bool letterCounted = false;
  };

  LetterFile& letterFile(const std::string& path) {
    auto it = letterFiles_.find(path);
    if (it != letterFiles_.end()) return it->second;
    LetterFile opened{std::make_unique<LetterIndex>(p_.devices.files, path), 1};
    opened.last = opened.file->lastEntry();
    return letterFiles_.emplace(path, std::move(opened)).first->second;
  }

  DataState& p_;
  std::unique_ptr<RecordFile> index_;
  std::unique_ptr<RecordFile> data_;
  std::map<std::string, LetterFile> letterFiles_;
  std::vector<std::int16_t> slots_;
  int lastPosition_ = 0;
  int filePositions_ = 0;
  int nextFree_ = kFirstRecordNumber;
  InFlight inFlight_;
};

}  // namespace

BatchRun storeNewRecords(DataState& p, std::span<const BatchEntry> entries,
                         const std::vector<bool>& reserved, const std::function<bool()>& batchDone,
                         std::vector<BatchOutcome>& outcomes) {
  BatchRun run;
  const std::optional<std::string> indexPath = existingDataFile(p, kRecordIndexFile);
  if (!indexPath) return {0, true};
  const std::optional<std::string> dataPath = existingDataFile(p, kAircraftFile);
  if (!dataPath) return {0, true};
  std::optional<std::string_view> notice;
  const bool finished = runTrapped(p, location::kAllocatePosition, [&] {
                          // Everything the batch reads and writes is under the exclusive lock.
                          const DatabaseLock lock(p, LockMode::kExclusive);
                          Batch batch(p, *indexPath, *dataPath);
                          try {
                            for (; run.taken < entries.size(); ++run.taken) {
                              const BatchEntry& e = entries[run.taken];
                              BatchOutcome outcome{BatchOutcome::Kind::kStored, e.recordNumber};
                              if (e.recordNumber == 0) {
                                outcome.recordNumber = batch.lowestFree(reserved);
                                if (outcome.recordNumber == 0) {
                                  outcome.kind = BatchOutcome::Kind::kNoFreeNumber;
                                }
                              } else if (batch.inUse(e.recordNumber)) {
                                outcome.kind = BatchOutcome::Kind::kInUse;
                              }
                              if (outcome.kind == BatchOutcome::Kind::kStored) {
                                if ((notice = batch.refusal())) break;
                                if (!batch.store(outcome.recordNumber, *e.values)) {
                                  notice =
                                      "The letter file of this name is full. The record "
                                      "was not added.";
                                  break;
                                }
                              }
                              outcomes.push_back(outcome);
                              if (outcome.kind == BatchOutcome::Kind::kInUse && e.stopIfInUse) {
                                ++run.taken;
                                break;
                              }
                              if (batchDone()) {
                                ++run.taken;
                                break;
                              }
                            }
                          } catch (const DosError&) {
                            batch.undoInFlight();
                            batch.close();
                            throw;
                          }
                          batch.close();
                        }).completed;
  if (notice) showDataNotice(p, *notice);
  run.failed = !finished || notice.has_value();
  return run;
}

}  // namespace acdir
