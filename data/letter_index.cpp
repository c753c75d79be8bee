// Letter index files: the filing rule, and header and entry access with the corrupt readings.
#include "data/letter_index.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "data/record_file.h"

namespace acdir {

namespace {

// Whether `c` can start a file name under the filing rule.
bool canStartFileName(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  constexpr std::string_view kSigns = "!#$%&'()-@^_`{}~";
  return kSigns.find(c) != std::string_view::npos;
}

}  // namespace

std::optional<char> filingCharacterOf(std::string_view name) {
  // The empty test must come first, since front() on an empty view is undefined.
  if (name.empty() || !canStartFileName(name.front())) return std::nullopt;
  const char first = name.front();
  if (first >= 'a' && first <= 'z') return static_cast<char>(first - 'a' + 'A');
  return first;
}

std::optional<std::string> letterFileFor(const ToolkitState& p, char first) {
  // The one-character view points at the parameter, which outlives the call; 's' becomes 'S' and
  // names S.IDX.
  const std::optional<char> c = filingCharacterOf(std::string_view(&first, 1));
  if (!c) return std::nullopt;
  return dataFilePath(p, std::string(1, *c) + ".IDX");
}

std::optional<std::string> letterFileForName(const ToolkitState& p, std::string_view name) {
  if (name.empty()) return std::nullopt;
  return letterFileFor(p, name.front());
}

std::vector<std::int16_t> letterEntries(std::string_view bytes) {
  // The result is at least 1, so the reserve below cannot get a negative count. With a header of 5
  // and 7 bytes, the 3 whole records give last 3 and the entries of records 2 and 3.
  const int last = effectiveLastEntry(indexValue(bytes, 1), bytes.size());
  std::vector<std::int16_t> entries;
  entries.reserve(static_cast<std::size_t>(last - 1));
  for (int k = 2; k <= last; ++k) entries.push_back(indexValue(bytes, k));
  return entries;
}

LetterIndex::LetterIndex(FileSystem& files, const std::string& path, Access access)
    : file_(access == Access::kRead ? files.openRecordsToRead(path, kIndexRecordLength)
                                    : files.openRecords(path, kIndexRecordLength)) {}

std::int16_t LetterIndex::storedLastEntry() {
  return readIndexValue(*file_, 1);
}

int effectiveLastEntry(std::int16_t stored, std::uint64_t fileSize) {
  // The cap is applied in 64 bits, before the cast, so a very large file cannot overflow int.
  const int records = static_cast<int>(std::min<std::uint64_t>(
      fileSize / kIndexRecordLength, static_cast<std::uint64_t>(kMostLetterRecords)));
  // A header of 10 in an 8-byte file gives 4; a header of -3, or an empty file, gives 1.
  return std::max(1, std::min<int>(stored, records));
}

int LetterIndex::lastEntry() {
  const std::int16_t stored = storedLastEntry();  // read before the size, as the log shows
  return effectiveLastEntry(stored, file_->size());
}

std::uint64_t LetterIndex::size() {
  return file_->size();
}

std::int16_t LetterIndex::entry(int k) {
  return readIndexValue(*file_, k);
}

std::vector<std::int16_t> LetterIndex::entries() {
  // Entries never lie past record kMostLetterRecords, so its bytes are all there is to read.
  return letterEntries(
      leadingBytes(*file_, static_cast<std::size_t>(kMostLetterRecords) * kIndexRecordLength));
}

void LetterIndex::writeEntry(int k, std::int16_t recordNumber) {
  writeIndexValue(*file_, k, recordNumber);
}

// Leaves record 1 alone, so entries written past lastEntry do not count until the caller raises it
// with writeLastEntry.
void LetterIndex::writeEntries(int first, std::span<const std::int16_t> recordNumbers) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(recordNumbers.size() * kIndexRecordLength);
  for (const std::int16_t number : recordNumbers) {
    const std::array<std::uint8_t, 2> entry = encodeInt16(number);
    bytes.insert(bytes.end(), entry.begin(), entry.end());
  }
  file_->writeSpan(first, bytes);
}

void LetterIndex::writeLastEntry(int lastEntry) {
  // The cast keeps the value only up to 32767, which the room test in nextEntry ensures for
  // append.
  writeIndexValue(*file_, 1, static_cast<std::int16_t>(lastEntry));
}

int LetterIndex::nextEntry() {
  const int last = lastEntry();
  // A last entry of 32766 gives 32767, and one of 32767 gives 0, which is no record an entry can
  // occupy.
  return letterFileHasRoom(last, 1) ? last + 1 : 0;
}

bool LetterIndex::append(std::int16_t recordNumber) {
  return appendAt(nextEntry(), recordNumber);
}

bool LetterIndex::appendAt(int next, std::int16_t recordNumber) {
  if (next == 0) return false;
  // If only this write reaches a file that ended at record 4, the header says 5 while the 8 bytes
  // hold 4 records, so effectiveLastEntry still gives 4.
  writeLastEntry(next);
  writeEntry(next, recordNumber);
  return true;
}

void LetterIndex::close() {
  file_->close();
}

}  // namespace acdir
