// The offline check of a database and its repair, on a DatabaseImage (data/database_image.h):
// every fault with the file and record it lies in, and the repaired image, which a second check
// finds clean. A repair changes only what can be recomputed without guessing:
//   - a file whose size is not whole records is completed with zero bytes, which is how its
//     missing bytes read already;
//   - a RECORD.IDX shorter than its 9,999 records (which only a fault makes: INSTALL writes them
//     all and stores only lengthen it) is rebuilt: the lost slots read 0, and each letter file's
//     entries that name a number whose slot was lost are bound again, in the order they were
//     filed, to the positions in AIRCRAFT.DAT that no slot names and whose record's name files
//     it in that letter file, in position order (both grow in the order records are stored), so
//     no letter entry that can still reach its record is lost;
//   - a negative slot becomes 0 (it reads as free); a slot pointing past the end of
//     AIRCRAFT.DAT is freed (the record it names was never written);
//   - a slot pointing at position 1 (which holds no record) or at a position that a lower
//     record number uses gets a copy of the bytes it reads at a new position after
//     lastPosition: every number reads what it read before, and editing one no longer changes
//     the other;
//   - a lastPosition below 1, below the end of AIRCRAFT.DAT or below a position in use is
//     raised to the highest of these (and past the copies);
//   - a missing letter file A.IDX to Z.IDX is created empty (INSTALL's overwrite warning looks
//     for A.IDX);
//   - letter entries that name no record number, a free number or a record past the end are
//     dropped; an entry under a character that is not its name's first moves to the right file;
//     a number listed twice keeps its first entry in the right file; a record in use that no
//     letter file lists is appended to the file of its name; a letter file's header becomes its
//     last entry.
// A record whose name has no letter file (empty, or a first character that cannot start a file
// name) is filed nowhere, as the program files it. The only fault that can stay is a copy with
// no position left for it (lastPosition at 32767).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/database_image.h"

namespace acdir {

enum class FaultKind {
  kPartialRecord,        // a file whose size is not whole records
  kIndexCutShort,        // RECORD.IDX shorter than its 9,999 records
  kIndexHeader,          // lastPosition out of range
  kNegativeSlot,         // a slot holding a negative position
  kSlotPastEnd,          // a slot pointing past the end of AIRCRAFT.DAT
  kSlotAtPositionOne,    // a slot pointing at position 1
  kSharedPosition,       // a slot pointing at a position another number uses
  kMissingLetterFile,    // one of A.IDX to Z.IDX is missing
  kLetterHeader,         // a letter file's header out of range
  kEntryNoRecordNumber,  // an entry outside 2 to 9999
  kEntryFreeNumber,      // an entry naming a free record number
  kEntryPastEnd,         // an entry naming a record whose slot points past the end
  kMisfiledEntry,        // an entry under a character that is not its name's first
  kListedTwice,          // a record number listed a second time
  kUnfiledRecord,        // a record in use that no letter file lists
};

struct Fault {
  FaultKind kind;
  std::string file;     // the file it lies in: "RECORD.IDX", "AIRCRAFT.DAT", "S.IDX"
  std::int64_t record;  // the file's record (a position in AIRCRAFT.DAT); 0 for the whole file
  std::string what;     // what is wrong, one line
  std::string repair;   // what the repair does about it; empty when it cannot be repaired
  std::vector<std::string> changes;  // the files the repair writes
};

struct CheckResult {
  std::vector<Fault> faults;
  DatabaseImage repaired;  // the image with every repair made
};

// Checks `image`, which must hold RECORD.IDX and AIRCRAFT.DAT. Faults come file by file:
// sizes, RECORD.IDX, then the letter files in kFilingCharacters order, then unfiled records.
CheckResult checkDatabase(const DatabaseImage& image);

// What is stored but hard to believe, for each record in use in number order: an empty name, a
// name another record uses too, a number field holding no number, SMOH above total hours, a year
// of manufacture before 1903 or after `currentYear`.
struct Remark {
  int recordNumber;
  std::string what;
};
std::vector<Remark> plausibilityRemarks(const DatabaseImage& image, int currentYear);

}  // namespace acdir
