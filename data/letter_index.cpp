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

std::optional<std::string> letterFileFor(const ToolkitState& p, char first) {
  if (!canStartFileName(first)) return std::nullopt;
  if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
  return dataFilePath(p, std::string(1, first) + ".IDX");
}

std::optional<std::string> letterFileForName(const ToolkitState& p, std::string_view name) {
  if (name.empty()) return std::nullopt;
  return letterFileFor(p, name.front());
}

LetterIndex::LetterIndex(FileSystem& files, const std::string& path)
    : file_(files.openRecords(path, kIndexRecordLength)) {}

std::int16_t LetterIndex::storedLastEntry() {
  return readIndexValue(*file_, 1);
}

int LetterIndex::lastEntry() {
  const int stored = storedLastEntry();
  const int records = static_cast<int>(std::min<std::uint64_t>(
      file_->size() / kIndexRecordLength, static_cast<std::uint64_t>(kMostRecords)));
  return std::max(1, std::min(stored, records));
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

bool LetterIndex::append(std::int16_t recordNumber) {
  const int next = lastEntry() + 1;
  if (next > kMostRecords) return false;
  writeLastEntry(next);
  writeEntry(next, recordNumber);
  return true;
}

void LetterIndex::close() {
  file_->close();
}

void storeNewRecord(DataState& p) {
  if (!allocatePosition(p)) return;
  writeRecord(p);
  p.workingRecord.isNew = 1;
  addLetterEntry(p);
}

void addLetterEntry(DataState& p) {
  WorkingRecord& w = p.workingRecord;
  const std::optional<std::string> path =
      letterFileForName(p, fieldValue(w.values, field::kAircraftName));
  if (path) {
    const bool finished = runTrapped(p, location::kAddLetterEntry, [&] {
                            LetterIndex letters(p.devices.files, *path);
                            letters.append(w.recordNumber);
                            letters.close();
                          }).completed;
    if (!finished) return;
  }
  w.isNew = 0;
}

}  // namespace acdir
