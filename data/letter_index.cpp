// Letter index files: the filing rule, header and entry access with the corrupt readings, and
// the storing of a new record.
#include "data/letter_index.h"

#include <algorithm>
#include <string_view>

#include "data/record_file.h"
#include "data/record_layout.h"

namespace acdir {

namespace {
constexpr int kMostRecords = 32767;  // the largest record number a 16-bit header can name
}

bool canStartFileName(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  constexpr std::string_view kSigns = "!#$%&'()-@^_`{}~";
  return kSigns.find(c) != std::string_view::npos;
}

std::optional<char> filingCharacterOf(std::string_view name) {
  if (name.empty() || !canStartFileName(name.front())) return std::nullopt;
  const char first = name.front();
  if (first >= 'a' && first <= 'z') return static_cast<char>(first - 'a' + 'A');
  return first;
}

std::optional<std::string> letterFileFor(const ToolkitState& p, char first) {
  const std::optional<char> c = filingCharacterOf(std::string_view(&first, 1));
  if (!c) return std::nullopt;
  return dataFilePath(p, std::string(1, *c) + ".IDX");
}

std::optional<std::string> letterFileForName(const ToolkitState& p, std::string_view name) {
  if (name.empty()) return std::nullopt;
  return letterFileFor(p, name.front());
}

LetterIndex::LetterIndex(FileSystem& files, const std::string& path, Access access)
    : file_(access == Access::kRead ? files.openRecordsToRead(path, kIndexRecordLength)
                                    : files.openRecords(path, kIndexRecordLength)) {}

std::int16_t LetterIndex::storedLastEntry() {
  return readIndexValue(*file_, 1);
}

int effectiveLastEntry(std::int16_t stored, std::uint64_t fileSize) {
  const int records = static_cast<int>(std::min<std::uint64_t>(
      fileSize / kIndexRecordLength, static_cast<std::uint64_t>(kMostRecords)));
  return std::max(1, std::min<int>(stored, records));
}

int LetterIndex::lastEntry() {
  const std::int16_t stored = storedLastEntry();  // read before the size, as the log shows
  return effectiveLastEntry(stored, file_->size());
}

std::int16_t LetterIndex::entry(int k) {
  return readIndexValue(*file_, k);
}

void LetterIndex::writeEntry(int k, std::int16_t recordNumber) {
  writeIndexValue(*file_, k, recordNumber);
}

void LetterIndex::writeLastEntry(int lastEntry) {
  writeIndexValue(*file_, 1, static_cast<std::int16_t>(lastEntry));
}

int LetterIndex::nextEntry() {
  const int next = lastEntry() + 1;
  return next > kMostRecords ? 0 : next;
}

bool LetterIndex::append(std::int16_t recordNumber) {
  return appendAt(nextEntry(), recordNumber);
}

bool LetterIndex::appendAt(int next, std::int16_t recordNumber) {
  if (next == 0) return false;
  writeLastEntry(next);
  writeEntry(next, recordNumber);
  return true;
}

void LetterIndex::close() {
  file_->close();
}

namespace {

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

}  // namespace

bool storeNewRecord(DataState& p) {
  WorkingRecord& w = p.workingRecord;
  // A record that cannot be written must not be bound: the record file is tested first.
  if (!existingDataFile(p, kAircraftFile)) return false;
  // Taken now: a retry of the installation after a fault may change the data directory and
  // the working record, and the undo belongs to this database and this number.
  const std::string indexPath = dataFilePath(p, kRecordIndexFile);
  const std::optional<std::string> letterPath =
      letterFileForName(p, fieldValue(w.values, field::kAircraftName));
  const std::int16_t number = w.recordNumber;
  if (!allocatePosition(p)) return false;
  const std::int16_t position = w.position;
  bool stored = writeRecord(p);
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

void addLetterEntry(DataState& p) {
  WorkingRecord& w = p.workingRecord;
  const std::optional<std::string> path =
      letterFileForName(p, fieldValue(w.values, field::kAircraftName));
  int entry = 0;
  if (path && !appendLetterEntry(p, *path, w.recordNumber, entry)) return;
  w.isNew = 0;
}

}  // namespace acdir
