// The letter index files A.IDX to Z.IDX: which file a name is filed in, and an open letter file
// with its header and entries. Entries are added and removed by the record store
// (data/record_store.h).
//
// A letter file is a run of 16-bit little-endian records: record 1, lastEntry, is the last
// record that holds an entry (1 when there is none); records 2 to lastEntry hold record
// numbers in the order they were added.
//
// Filing rule: a record is filed under the first character of its stored name when that
// character can start a DOS file name: a letter (a lower-case letter uses the upper-case file),
// a digit, or one of ! # $ % & ' ( ) - @ ^ _ ` { } ~. Any other first character (a blank,
// . " * + , / : ; < = > ? [ \ ] |, a control code, a byte above 126) and an empty name give no
// letter file: the record is stored and found by its number, and no letter file is touched. So
// no name can ever make a path that leaves the data directory. Lookups and listings read the
// files of A to Z only; records filed under a digit or a sign are reached by number.
//
// Corrupt headers are read as follows: a lastEntry below 2 means no entries; a lastEntry beyond
// the records the file holds counts only the records that are there. Entries that are no record
// number (outside 2 to 9999) are skipped by the readers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_state.h"
#include "platform/file_system.h"

namespace acdir {

// Every character a letter file can be named by, in the order the tools visit them: the
// letters, the digits, then the signs.
inline constexpr std::string_view kFilingCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()-@^_`{}~";

// The largest record number a 16-bit header can name: a letter file holds at most 32766 entries.
inline constexpr int kMostLetterRecords = 32767;

// Whether a letter file whose last entry is in record `lastEntry` has room for `count` more
// entries. The single store and the batch both ask this.
constexpr bool letterFileHasRoom(int lastEntry, int count) {
  return lastEntry + count <= kMostLetterRecords;
}

// The last record that holds an entry in a letter file whose record 1 holds `stored` and which
// is `fileSize` bytes long, after the corrupt readings above: 1 when there is none, never beyond
// the whole records of the file.
int effectiveLastEntry(std::int16_t stored, std::uint64_t fileSize);

// The entries of a letter file's bytes: records 2 to effectiveLastEntry, in file order.
std::vector<std::int16_t> letterEntries(std::string_view bytes);

// The character a stored name is filed under: its first, a lower-case letter upper-cased;
// nothing for an empty name or a first character that cannot start a file name.
std::optional<char> filingCharacterOf(std::string_view name);

// The aircraft data directory, `first` (upper-cased) and ".IDX"; nothing when `first` cannot
// start a file name.
std::optional<std::string> letterFileFor(const ToolkitState& p, char first);
// The letter file of a stored name: that of its first character; nothing for an empty name.
std::optional<std::string> letterFileForName(const ToolkitState& p, std::string_view name);

// One letter file, open for reading and writing, or to read only (so that a read-only
// database can be walked); a missing file is created by the open either way.
class LetterIndex {
 public:
  enum class Access { kReadWrite, kRead };
  LetterIndex(FileSystem& files, const std::string& path, Access access = Access::kReadWrite);

  // Record 1 as stored.
  std::int16_t storedLastEntry();
  // The last record that holds an entry after the corrupt readings: 1 when there is none,
  // never beyond the records of the file.
  int lastEntry();
  // The file's length in bytes.
  std::uint64_t size();
  // Record `k` (2 to lastEntry for an entry).
  std::int16_t entry(int k);
  // Every entry (records 2 to lastEntry, in file order), read with the header in one read.
  std::vector<std::int16_t> entries();
  void writeEntry(int k, std::int16_t recordNumber);
  // Records `first` onwards set to `recordNumbers`, in one write.
  void writeEntries(int first, std::span<const std::int16_t> recordNumbers);
  void writeLastEntry(int lastEntry);
  // The record a new entry goes into: lastEntry + 1, or 0 when the file has no room for it
  // (letterFileHasRoom).
  int nextEntry();
  // Appends `recordNumber` after the last entry and raises lastEntry (in that order on disk:
  // lastEntry first). Returns false, writing nothing, when nextEntry is 0.
  bool append(std::int16_t recordNumber);
  // The same with nextEntry taken already (`next`, 0 for a full file).
  bool appendAt(int next, std::int16_t recordNumber);
  // Flushes and closes; the destructor closes on error paths.
  void close();

 private:
  std::unique_ptr<RecordFile> file_;
};

}  // namespace acdir
