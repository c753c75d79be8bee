// The database check: sizes, the record index, the letter files and the unfiled records, each
// fault with its repair made on a copy of the image; and the plausibility remarks.
#include "tools/database_check.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

#include "data/letter_index.h"
#include "data/record_file.h"
#include "data/record_layout.h"
#include "platform/cp437.h"
#include "screen/number_format.h"

namespace acdir {
namespace {

// Marks a position in checkSlots' owner table that no record number has claimed; 0 is free for
// this because record 1 is the index header and record numbers start after it.
constexpr int kNoNumber = 0;

// A stored name as the reports show it: UTF-8, trailing blanks and zero bytes removed.
std::string shownName(const std::string& name) {
  // Only the end is trimmed: the name keeps leading blanks, and a name of nothing but blanks and
  // zero bytes shows as an empty pair of quotes.
  std::string_view text = name;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  std::string shown = "\"";  // appended, as GCC's -O3 misreads a concatenation (-Wrestrict)
  shown += cp437ToUtf8(text);
  shown += '"';
  return shown;
}

std::string letterFileName(char first) {
  return std::string(1, first) + ".IDX";
}

// In-memory writes of the repaired image; the files themselves are written through the data
// layer (tools/repair_writer.h).
void putIndexValue(std::string& bytes, std::int64_t record, std::int16_t value) {
  // Records count from 1, so record 1 starts at byte 0. Passing 0 would wrap round to a huge
  // offset. Writing past the end grows the string with zero bytes first, which is how a letter
  // file created empty gets its header and entries.
  const std::size_t at = static_cast<std::size_t>(record - 1) * kIndexRecordLength;
  if (bytes.size() < at + kIndexRecordLength) bytes.resize(at + kIndexRecordLength, '\0');
  const std::array<std::uint8_t, 2> pair = encodeInt16(value);
  bytes[at] = static_cast<char>(pair[0]);
  bytes[at + 1] = static_cast<char>(pair[1]);
}

// Writes a whole record at a position counted from 1. When the position lies beyond the end, the
// positions between are filled with zero bytes: with 8 positions in the file and a write to 13,
// positions 9 to 12 become all zero.
void putRecordBytes(std::string& bytes, std::int64_t position, const AircraftRecord& record) {
  const std::size_t at = static_cast<std::size_t>(position - 1) * kRecordLength;
  if (bytes.size() < at + kRecordLength) bytes.resize(at + kRecordLength, '\0');
  std::copy(record.bytes.begin(), record.bytes.end(), bytes.begin() + static_cast<long>(at));
}

// Runs one check of a database image and builds the repaired copy beside it. The checks read the
// image as given (or the rebuilt record index), while repairs go to out_ alone, so one repair does
// not alter what a later step finds. Letter entries are first sorted into kept, dropped and
// misfiled, then records in use that no file keeps are added, and only then are the letter files
// written. Some faults get their repair text late, through saved positions in faults_, because the
// outcome depends on later steps. An object serves for one run.
class Checker {
 public:
  // The image is held by reference and viewed in place, so it must outlive the checker. The views,
  // dataRecords_ and lastNumber_ are initialised in the order the members are declared, each from
  // the ones before it.
  explicit Checker(const DatabaseImage& image)
      : in_(image),
        out_(image),
        index_(image.recordIndex.view()),
        data_(image.aircraft.view()),
        dataRecords_(recordCount(data_)),
        lastNumber_(
            static_cast<int>(std::min<std::int64_t>(kLastRecordNumber, indexRecordCount(index_)))) {
    // This comes before the names are read, since rebuilding replaces index_ and raises
    // lastNumber_; names read earlier would miss the numbers bound again. Numbers not in use keep
    // an empty string in names_.
    if (index_.size() < kIndexRecordCount * kIndexRecordLength) rebuildIndex();
    for (int n = kFirstRecordNumber; n <= lastNumber_; ++n) {
      if (inUse(n)) {
        names_[static_cast<std::size_t>(n)] =
            fieldValue(decodeRecord(recordAt(data_, storedSlot(n))), field::kAircraftName);
      }
    }
  }

  // The order matters: checkLetterFiles fills entries_, kept_, listed_ and misfiled_,
  // fileUnlistedRecords completes them, and writeLetterFiles writes the result. The faults and the
  // repaired image are moved out at the end, so a second call would start from emptied members.
  CheckResult run() {
    checkSizes();
    checkSlots();
    checkLetterFiles();
    fileUnlistedRecords();
    writeLetterFiles();
    return {std::move(faults_), std::move(out_)};
  }

 private:
  void fault(FaultKind kind, const std::string& file, std::int64_t record, std::string what,
             std::string repair) {
    // The last member lists the files the repair changes. It starts as the file at fault; callers
    // whose repair touches other files replace or extend it afterwards.
    faults_.push_back({kind, file, record, std::move(what), std::move(repair), {file}});
  }

  // A RECORD.IDX cut short: its lost slots bound again from the letter files and the names in
  // AIRCRAFT.DAT (see the header); the rest of the check reads the rebuilt file.
  void rebuildIndex() {
    const std::size_t size = index_.size();
    const std::int64_t kept = static_cast<std::int64_t>(size / kIndexRecordLength);
    // Only whole records survive. A record cut in the middle is dropped and counted among the lost
    // slots, which start as zero, that is, free.
    rebuilt_.assign(index_.substr(0, static_cast<std::size_t>(kept) * kIndexRecordLength));
    rebuilt_.resize(kIndexRecordCount * kIndexRecordLength, '\0');
    // Marks the positions that surviving slots already use, so that no lost number is bound to a
    // record that still has one. It is indexed by position, hence the extra element.
    std::vector<bool> bound(static_cast<std::size_t>(dataRecords_) + 1, false);
    for (std::int64_t n = kFirstRecordNumber; n <= kept; ++n) {
      const std::int16_t slot = indexValue(rebuilt_, n);
      if (slot >= 1 && slot <= dataRecords_) bound[static_cast<std::size_t>(slot)] = true;
    }
    // The unbound positions of each filing character, in position order.
    std::vector<std::vector<std::int16_t>> unbound(kFilingCharacters.size());
    for (std::int64_t at = 2; at <= dataRecords_; ++at) {  // position 1 holds no record
      if (bound[static_cast<std::size_t>(at)]) continue;
      const std::optional<char> home =
          filingCharacterOf(fieldValue(decodeRecord(recordAt(data_, at)), field::kAircraftName));
      if (home) unbound[kFilingCharacters.find(*home)].push_back(static_cast<std::int16_t>(at));
    }
    // Lost numbers and unbound records of the same filing character are paired in order. If 10
    // index records survive, A.IDX lists 4, 12 and 15, and positions 7 and 9 hold unbound names
    // filed under A, then 4 is passed over, 12 gets position 7 and 15 gets position 9. The pairing
    // is by order alone, so a number may not get back the record it had.
    std::size_t rebound = 0;
    for (std::size_t i = 0; i < kFilingCharacters.size(); ++i) {
      std::size_t next = 0;
      for (const std::int16_t e : letterEntries(in_.letters[i].view())) {
        // Passes over entries that are no record number, numbers whose slot survived (even if that
        // slot is 0) and numbers an earlier entry has bound already.
        if (!isRecordNumber(e) || e <= kept || indexValue(rebuilt_, e) != 0) continue;
        // With no record left for this character, the remaining numbers stay free, and checkEntry
        // later drops their entries.
        if (next == unbound[i].size()) break;
        putIndexValue(rebuilt_, e, unbound[i][next++]);
        ++rebound;
      }
    }
    fault(FaultKind::kIndexCutShort, in_.recordIndex.name, 0,
          "the file is " + std::to_string(size) + " bytes long, shorter than its " +
              std::to_string(kIndexRecordCount) + " records (" +
              std::to_string(kIndexRecordCount * kIndexRecordLength) +
              " bytes): the slots of record numbers " +
              std::to_string(std::max<std::int64_t>(kept + 1, kFirstRecordNumber)) + " to " +
              std::to_string(kLastRecordNumber) + " are lost",
          "rebuilt from the letter files and AIRCRAFT.DAT, " + std::to_string(rebound) +
              (rebound == 1 ? " record number" : " record numbers") +
              " bound again (a backup of RECORD.IDX, if you have one, is better)");
    // From here index_ views this object's own string, so rebuilt_ must not change afterwards and
    // the checker must not be copied or moved.
    index_ = rebuilt_;
    out_.recordIndex.bytes = rebuilt_;
    lastNumber_ = kLastRecordNumber;
  }

  // The slot of `number` as stored; 0 beyond the file.
  std::int16_t storedSlot(int number) const { return indexValue(index_, number); }
  // Whether `number` reads a record: its slot lies between 1 and the end of AIRCRAFT.DAT.
  bool inUse(int number) const {
    // The range test comes first because letter entries can hold any 16-bit value, and a number
    // that passes here may be used to index names_.
    if (!isRecordNumber(number)) return false;
    const std::int16_t slot = storedSlot(number);
    return slot >= 1 && slot <= dataRecords_;
  }
  // The stored name of a number in use.
  const std::string& nameOf(int number) const { return names_[static_cast<std::size_t>(number)]; }
  // Empty when the name belongs to no letter file; such a record can be in use but cannot be
  // filed.
  std::optional<char> homeOf(int number) const { return filingCharacterOf(nameOf(number)); }

  void checkSizes() {
    // A rebuilt index already has its full length and its own fault, so it is not measured again.
    if (rebuilt_.empty()) completeRecords(in_.recordIndex, out_.recordIndex, kIndexRecordLength);
    completeRecords(in_.aircraft, out_.aircraft, kRecordLength);
    for (std::size_t i = 0; i < in_.letters.size(); ++i) {
      completeRecords(in_.letters[i], out_.letters[i], kIndexRecordLength);
    }
  }

  // Reports the record that is cut and pads it in the repaired copy. With 300-byte records, for
  // example, a file of 1000 bytes has 3 whole ones, so record 4 is reported and the copy grows to
  // 1200 bytes. A missing file or one of exact length, an empty one included, passes.
  void completeRecords(const FileImage& file, FileImage& repaired, std::size_t length) {
    if (!file.exists()) return;
    const std::size_t size = file.bytes->size();
    if (size % length == 0) return;
    fault(FaultKind::kPartialRecord, file.name, static_cast<std::int64_t>(size / length + 1),
          "the file is " + std::to_string(size) + " bytes long, not a whole number of " +
              std::to_string(length) + "-byte records: its last record is cut short",
          "completed with zero bytes");
    repaired.bytes->resize((size / length + 1) * length, '\0');
  }

  // Checks each slot, then the header, then gives every number that shares a position, or reads
  // position 1, a copy of its record at a new position. The copies wait until the header has been
  // judged, because new positions are counted from the corrected lastPosition.
  void checkSlots() {
    // The slot faults are held back so that the header's fault, found after them, comes first.
    std::vector<Fault> slotFaults;
    // The earlier faults are set aside and faults_ starts empty, so the positions noted in
    // copyFaults count from the first slot fault. The second swap brings the earlier faults back.
    std::swap(slotFaults, faults_);
    const std::int16_t header = storedSlot(1);
    // For each position, the first number that uses it. Numbers are visited in ascending order, so
    // the lowest keeps the position and later ones are queued for a copy.
    std::vector<int> owner(kLastPosition + 1, kNoNumber);
    std::vector<std::pair<int, std::int16_t>> copies;  // number, the position it reads
    std::vector<std::size_t> copyFaults;
    int highest = 0;
    int highestNumber = kNoNumber;
    for (int n = kFirstRecordNumber; n <= lastNumber_; ++n) {
      const std::int16_t slot = storedSlot(n);
      const std::string number = "record number " + std::to_string(n);
      if (slot == 0) continue;
      if (slot < 0) {
        fault(
            FaultKind::kNegativeSlot, in_.recordIndex.name, n,
            number + " holds the negative position " + std::to_string(slot) + " (it reads as free)",
            "set to 0");
        putIndexValue(*out_.recordIndex.bytes, n, 0);
      } else if (slot > dataRecords_) {
        fault(FaultKind::kSlotPastEnd, in_.recordIndex.name, n,
              number + " points to position " + std::to_string(slot) +
                  ", past the end of AIRCRAFT.DAT (" + std::to_string(dataRecords_) + " positions)",
              "freed (its record was never written)");
        putIndexValue(*out_.recordIndex.bytes, n, 0);
      } else if (slot == 1) {
        // The repair is left empty here and filled in once a new position is known. Position 1
        // never gets an owner, so every number that reads it is queued, the first one too.
        fault(FaultKind::kSlotAtPositionOne, in_.recordIndex.name, n,
              number + " points to position 1, which holds no record", "");
        copyFaults.push_back(faults_.size() - 1);
        copies.emplace_back(n, slot);
      } else if (owner[static_cast<std::size_t>(slot)] != kNoNumber) {
        fault(FaultKind::kSharedPosition, in_.recordIndex.name, n,
              number + " shares position " + std::to_string(slot) + " with record number " +
                  std::to_string(owner[static_cast<std::size_t>(slot)]),
              "");
        copyFaults.push_back(faults_.size() - 1);
        copies.emplace_back(n, slot);
      } else {
        owner[static_cast<std::size_t>(slot)] = n;
        if (slot > highest) highest = slot, highestNumber = n;
      }
    }

    std::swap(slotFaults, faults_);
    // The header must reach the last position in the file. Slots counted in highest never lie past
    // that end, so highest only decides which reason is given: with header 5, 8 positions and
    // highest 7, the message names position 7, and lastPosition becomes 8.
    const std::int64_t required =
        std::max<std::int64_t>({1, dataRecords_, static_cast<std::int64_t>(highest)});
    std::int64_t lastPosition = header;
    std::optional<std::size_t> headerFault;
    if (header < required) {
      std::string why;
      if (header < 1) {
        why = "is out of range (1 to " + std::to_string(kLastPosition) + ")";
      } else if (header < highest) {
        why = "is below position " + std::to_string(highest) + ", which record number " +
              std::to_string(highestNumber) + " uses";
      } else {
        why = "is below the end of AIRCRAFT.DAT (" + std::to_string(dataRecords_) + " positions)";
      }
      fault(FaultKind::kIndexHeader, in_.recordIndex.name, 1,
            "lastPosition " + std::to_string(header) + " " + why, "");
      headerFault = faults_.size() - 1;
      lastPosition = required;
    }
    const std::size_t firstSlotFault = faults_.size();
    // The slot faults go back behind the header's fault; firstSlotFault turns the positions in
    // copyFaults into positions in the joined list.
    faults_.insert(faults_.end(), slotFaults.begin(), slotFaults.end());

    // Each copy goes to the next position after both lastPosition and the end of the file.
    for (std::size_t i = 0; i < copies.size(); ++i) {
      const auto [n, from] = copies[i];
      const std::int64_t to = lastPosition + 1;
      // The repair text stays empty and the slot stays as stored. lastPosition does not move, so
      // the copies after this one find no room either.
      if (to > kLastPosition) continue;  // no position left: the fault stays
      // The record is read from the image as given, so copies already added do not affect it.
      putRecordBytes(*out_.aircraft.bytes, to, recordAt(data_, from));
      putIndexValue(*out_.recordIndex.bytes, n, static_cast<std::int16_t>(to));
      lastPosition = to;
      Fault& copied = faults_[firstSlotFault + copyFaults[i]];
      copied.repair = "copied to its own position " + std::to_string(to);
      copied.changes = {in_.aircraft.name, in_.recordIndex.name};
    }
    // Covers two cases: a header found too low, and a valid header that copies have pushed up.
    // Header 12 with one copy becomes 13 without a fault of its own, and that copy's fault lists
    // RECORD.IDX among its changes.
    if (lastPosition != header) {
      putIndexValue(*out_.recordIndex.bytes, 1, static_cast<std::int16_t>(lastPosition));
    }
    // Written last, because each copy raises the number: a header corrected to 8 and followed by
    // one copy is reported as set to 9.
    if (headerFault) faults_[*headerFault].repair = "set to " + std::to_string(lastPosition);
  }

  // Judges each letter file's header and passes its entries to checkEntry. Nothing is written yet,
  // since the entries a file ends up with are known only after all the files are read and unlisted
  // records are filed.
  void checkLetterFiles() {
    entries_.resize(kFilingCharacters.size());
    for (std::size_t i = 0; i < kFilingCharacters.size(); ++i) {
      const char first = kFilingCharacters[i];
      const FileImage& file = in_.letters[i];
      if (!file.exists()) {
        // Only the files for A to Z have to exist. For another filing character a missing file is
        // no fault, and one is made only if a record is to be filed there.
        if (first >= 'A' && first <= 'Z') {
          fault(FaultKind::kMissingLetterFile, file.name, 0,
                "the letter file is missing (it reads as holding no entry)", "created empty");
          create_[i] = true;
        }
        continue;
      }
      const std::string_view bytes = file.view();
      const std::int16_t stored = indexValue(bytes, 1);
      // The header is the number of the last record in use, so 1 means no entries. The lower bound
      // of 1 keeps the allowed range at 1 to 1 for an empty file.
      const std::int64_t records =
          std::max<std::int64_t>(1, static_cast<std::int64_t>(bytes.size() / kIndexRecordLength));
      if (stored < 1 || stored > records) {
        fault(FaultKind::kLetterHeader, file.name, 1,
              "the header " + std::to_string(stored) + " is out of range (1 to " +
                  std::to_string(records) + ")",
              "");
        // The new header depends on how many entries are kept, so the fault is remembered with its
        // file and fileUnlistedRecords completes it.
        headerFaults_.emplace_back(faults_.size() - 1, i);
      }
      const std::vector<std::int16_t> entries = letterEntries(bytes);
      for (std::size_t j = 0; j < entries.size(); ++j) {
        // Entries start at record 2, after the header, so entry j is reported as record j + 2.
        checkEntry(i, static_cast<int>(j) + 2, entries[j]);
      }
    }
  }

  // Decides what happens to one entry by tests that build on each other: the value must be a
  // record number before its slot is read, and in use before its name is looked up. Only an entry
  // that passes every test is added to entries_.
  void checkEntry(std::size_t fileIndex, int k, std::int16_t e) {
    const char first = kFilingCharacters[fileIndex];
    const std::string& file = in_.letters[fileIndex].name;
    const std::string entry = "entry " + std::to_string(e);
    if (!isRecordNumber(e)) {
      fault(FaultKind::kEntryNoRecordNumber, file, k,
            entry + " is no record number (2 to " + std::to_string(kLastRecordNumber) + ")",
            "dropped");
      return;
    }
    const std::string number = "record number " + std::to_string(e);
    if (storedSlot(e) < 1) {
      fault(FaultKind::kEntryFreeNumber, file, k, entry + " names " + number + ", which is free",
            "dropped");
      return;
    }
    if (!inUse(e)) {
      fault(FaultKind::kEntryPastEnd, file, k,
            entry + " names " + number + ", whose record lies past the end of AIRCRAFT.DAT",
            "dropped");
      return;
    }
    // Set even when the entry turns out to be misfiled, so that fileUnlistedRecords files the
    // record without reporting it a second time as listed nowhere.
    listed_[static_cast<std::size_t>(e)] = true;
    const std::optional<char> home = homeOf(e);
    // An empty home compares unequal to any character, so a name that has no letter file is also
    // caught here.
    if (home != first) {
      fault(FaultKind::kMisfiledEntry, file, k,
            entry + ": the name of " + number + ", " + shownName(nameOf(e)) + ", " +
                (home ? "belongs in " + letterFileName(*home) : "has no letter file"),
            "");
      // The repair is settled later: the right file may come after this one, and whether it lists
      // the number decides between moving and dropping the entry.
      misfiled_.push_back({faults_.size() - 1, e});
      return;
    }
    // Reached only in the file that matches the name, so a second hit is always a repeat within
    // that same file; the first entry stays and later ones go.
    Kept& kept = kept_[static_cast<std::size_t>(e)];
    if (kept.file != 0) {
      fault(FaultKind::kListedTwice, file, k,
            number + " is listed twice (first in " + letterFileName(kept.file) + " record " +
                std::to_string(kept.record) + ")",
            "dropped");
      return;
    }
    kept = {first, k};
    entries_[fileIndex].push_back(e);
  }

  // Records in use that no letter file keeps go to the file of their name, in number order.
  void fileUnlistedRecords() {
    for (int n = kFirstRecordNumber; n <= lastNumber_; ++n) {
      if (!inUse(n) || kept_[static_cast<std::size_t>(n)].file != 0) continue;
      const std::optional<char> home = homeOf(n);
      // A record whose name has no letter file stays in use but unlisted, and no fault is raised
      // for it here.
      if (!home) continue;
      const std::string target = letterFileName(*home);
      if (!listed_[static_cast<std::size_t>(n)]) {
        fault(FaultKind::kUnfiledRecord, in_.recordIndex.name, n,
              "record number " + std::to_string(n) + ", " + shownName(nameOf(n)) +
                  ", is listed in no letter file",
              "filed in " + target);
        // The fault is reported against RECORD.IDX, but the file that changes is the letter file.
        faults_.back().changes = {target};
      }
      entries_[kFilingCharacters.find(*home)].push_back(static_cast<std::int16_t>(n));
      // Record 0 means the number was added here and not found in the file; the loop below relies
      // on it to tell a move from a drop.
      kept_[static_cast<std::size_t>(n)] = {*home, 0};
    }
    // Suppose number 12 has a name filed under B but stands in C.IDX. If B.IDX lists it too, the
    // entry in C.IDX is reported as dropped; if not, the loop above has added it to B.IDX, so it
    // is reported as moved and both files count as changed.
    for (const auto& [at, e] : misfiled_) {
      const std::optional<char> home = homeOf(e);
      const Kept& kept = kept_[static_cast<std::size_t>(e)];
      if (!home) {
        faults_[at].repair = "dropped";
      } else if (kept.record != 0) {
        faults_[at].repair = "dropped (" + letterFileName(*home) + " lists it)";
      } else {
        faults_[at].repair = "moved to " + letterFileName(*home);
        faults_[at].changes.push_back(letterFileName(*home));
      }
    }
    for (const auto& [at, i] : headerFaults_) {
      // One more than the number of entries, for the header record itself: three entries give 4.
      // It must follow the filing above, which can still add entries.
      faults_[at].repair = "set to " + std::to_string(entries_[i].size() + 1);
    }
  }

  // Each letter file that exists, must be created or gains entries: its header and entries as
  // kept, the stale records after them as they are.
  void writeLetterFiles() {
    for (std::size_t i = 0; i < kFilingCharacters.size(); ++i) {
      FileImage& file = out_.letters[i];
      const std::vector<std::int16_t>& entries = entries_[i];
      if (!file.exists() && !create_[i] && entries.empty()) continue;
      if (!file.exists()) file.bytes.emplace();
      std::string& bytes = *file.bytes;
      // The header decides how much of the file counts, so dropping entries needs no truncation.
      // With five entries of which two are dropped, the header goes from 6 to 4, records 2 to 4
      // are rewritten and records 5 and 6 keep their old bytes.
      putIndexValue(bytes, 1, static_cast<std::int16_t>(entries.size() + 1));
      for (std::size_t j = 0; j < entries.size(); ++j) {
        putIndexValue(bytes, static_cast<std::int64_t>(j) + 2, entries[j]);
      }
    }
  }

  // Where a number is validly listed. Together the two members tell three states apart: file 0 is
  // not kept, file set with record 0 is filed by this check, and both set is found at that record.
  struct Kept {
    char file = 0;  // the filing character of the file that keeps the number; 0: none
    int record = 0;
  };

  const DatabaseImage& in_;
  DatabaseImage out_;
  std::string_view index_;
  std::string rebuilt_;  // RECORD.IDX rebuilt when it was cut short; empty otherwise
  std::string_view data_;
  std::int64_t dataRecords_;
  // The highest record number the index has room for, at most kLastRecordNumber; the loops over
  // numbers stop here.
  int lastNumber_;
  // In report order. Other members hold positions in this list, so once checkLetterFiles has
  // begun, faults may be appended but not reordered or removed.
  std::vector<Fault> faults_;
  std::vector<std::vector<std::int16_t>> entries_;  // kept entries per letter file
  std::array<bool, kFilingCharacters.size()> create_{};
  std::vector<Kept> kept_ = std::vector<Kept>(kLastRecordNumber + 1);
  std::vector<bool> listed_ = std::vector<bool>(kLastRecordNumber + 1, false);
  std::vector<std::pair<std::size_t, std::int16_t>> misfiled_;     // fault, number
  std::vector<std::pair<std::size_t, std::size_t>> headerFaults_;  // fault, letter file
  std::vector<std::string> names_ = std::vector<std::string>(kLastRecordNumber + 1);
};

// The fields that hold numbers as typed text.
constexpr std::array<int, 13> kNumberFields = {
    field::kEngines,      field::kTotalHours,     field::kSmoh,       field::kYearBuilt,
    field::kFuelCapacity, field::kCruiseSpeed,    field::kEndurance,  field::kCgArm,
    field::kUsefulCargo,  field::kServiceCeiling, field::kStallSpeed, field::kClimbRate,
    field::kEmptyWeight};

// A stored value without its padding (blanks and control codes at either end).
std::string trimmed(const std::string& value) {
  return trimText(value, Trim::kBoth);
}

// A number as typed: an optional sign, digits with at most one decimal point, one digit at least.
std::optional<double> numberIn(const std::string& text) {
  // Accepts "12", "-.5" and "3."; refuses "", "+", ".", "1,200" and "1e3". Because the text is
  // checked in full first, strtod never sees the exponents, hexadecimal or "inf" it would
  // otherwise accept.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool digit = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digit = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

// The image is left unchanged and must live only for the call: the result owns its faults and its
// repaired copy.
CheckResult checkDatabase(const DatabaseImage& image) {
  return Checker(image).run();
}

// Goes through the records in number order and notes values that are readable but unlikely. It
// repairs nothing, and one record can draw several remarks.
std::vector<Remark> plausibilityRemarks(const DatabaseImage& image, int currentYear) {
  std::vector<Remark> remarks;
  std::map<std::string, int> names;  // trimmed name -> the first record number using it
  const std::int64_t records = recordCount(image.aircraft.view());
  for (int n = kFirstRecordNumber; n <= kLastRecordNumber; ++n) {
    const std::int16_t slot = image.slotOf(n);
    if (slot == 0 || slot > records) continue;
    const RecordValues values = *image.recordOf(n);
    const auto remark = [&](std::string what) { remarks.push_back({n, std::move(what)}); };

    const std::string name = trimmed(fieldValue(values, field::kAircraftName));
    if (name.empty()) {
      // Empty names are not entered in the map, so two nameless records are not reported as
      // sharing a name.
      remark("the name is empty");
    } else if (auto [at, fresh] = names.emplace(name, n); !fresh) {
      remark("the name \"" + cp437ToUtf8(name) + "\" is also used by record number " +
             std::to_string(at->second));
    }
    for (int f : kNumberFields) {
      const std::string value = trimmed(fieldValue(values, f));
      // A blank field counts as not filled in and draws no remark.
      if (!value.empty() && !numberIn(value)) {
        // The field constants count from 1 and recordFields from 0, hence f - 1.
        remark(std::string(recordFields[static_cast<std::size_t>(f - 1)].name) + " \"" +
               cp437ToUtf8(value) + "\" is not a number");
      }
    }
    const std::string total = trimmed(fieldValue(values, field::kTotalHours));
    const std::string smoh = trimmed(fieldValue(values, field::kSmoh));
    // Compared only when both fields hold numbers, so a blank or unreadable one is passed over
    // here; equal values are accepted.
    if (numberIn(total) && numberIn(smoh) && *numberIn(smoh) > *numberIn(total)) {
      remark("SMOH " + smoh + " is above the total hours " + total);
    }
    const std::string year = trimmed(fieldValue(values, field::kYearBuilt));
    if (const std::optional<double> built = numberIn(year)) {
      // Both limits are themselves allowed: with currentYear 2020, 1903 and 2020 pass, while 1902
      // and 2021 draw a remark. A year that is no number was already reported by the loop above.
      if (*built < 1903) {
        remark("the year of manufacture " + year + " is before 1903");
      } else if (*built > currentYear) {
        remark("the year of manufacture " + year + " is after this year (" +
               std::to_string(currentYear) + ")");
      }
    }
  }
  return remarks;
}

}  // namespace acdir
