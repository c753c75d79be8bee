// The database check over any RECORD.IDX, AIRCRAFT.DAT and up to three letter files cut from the
// input (a count, then for each file a character and a 16-bit length before its bytes). The
// repaired image must check clean (but for copies with no position left), repairing it again
// must change nothing, no file may shrink, and every number that read a record before must
// read the very same values afterwards (but for the slots a RECORD.IDX cut short lost, which
// may be bound again to records the file holds).
#include "data/database_image.h"
#include "data/letter_index.h"
#include "data/record_file.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/database_check.h"

namespace acdir::fuzzing {
namespace {

class Cutter {
 public:
  explicit Cutter(std::string_view bytes) : bytes_(bytes) {}
  std::uint8_t byte() {
    if (bytes_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return b;
  }
  std::string piece() {
    const std::size_t length = byte() | (static_cast<std::size_t>(byte()) << 8);
    const std::string_view taken = bytes_.substr(0, std::min(length, bytes_.size()));
    bytes_.remove_prefix(taken.size());
    return std::string(taken);
  }

 private:
  std::string_view bytes_;
};

std::vector<const FileImage*> filesOf(const DatabaseImage& image) {
  std::vector<const FileImage*> all = {&image.recordIndex, &image.aircraft};
  for (const FileImage& f : image.letters) all.push_back(&f);
  return all;
}

}  // namespace

void fuzzOne(const std::uint8_t* data, std::size_t size) {
  Cutter cut(bytesOf(data, size));
  DatabaseImage image = emptyDatabaseImage();
  const int letters = cut.byte() % 4;
  image.recordIndex.bytes = cut.piece();
  image.aircraft.bytes = cut.piece();
  for (int i = 0; i < letters; ++i) {
    const char first = kFilingCharacters[cut.byte() % kFilingCharacters.size()];
    image.letterFile(first)->bytes = cut.piece();
  }

  const CheckResult result = checkDatabase(image);
  const CheckResult again = checkDatabase(result.repaired);
  for (const Fault& f : again.faults) {
    require(f.repair.empty() &&
                (f.kind == FaultKind::kSharedPosition || f.kind == FaultKind::kSlotAtPositionOne),
            "the repaired database checks clean but for copies with no position left");
  }
  const std::vector<const FileImage*> before = filesOf(image);
  const std::vector<const FileImage*> repaired = filesOf(result.repaired);
  const std::vector<const FileImage*> twice = filesOf(again.repaired);
  for (std::size_t i = 0; i < before.size(); ++i) {
    require(repaired[i]->bytes == twice[i]->bytes, "a second repair changes nothing");
    if (before[i]->exists()) {
      require(repaired[i]->exists() && repaired[i]->bytes->size() >= before[i]->bytes->size(),
              "no file shrinks or goes");
    }
  }
  const std::int64_t positions = recordCount(image.aircraft.view());
  // A RECORD.IDX cut short loses the slots after its whole records; the repair binds some of
  // them again from the letter files, to records the file holds.
  const std::size_t indexSize = image.recordIndex.view().size();
  const std::int64_t kept = indexSize < kIndexRecordCount * kIndexRecordLength
                                ? static_cast<std::int64_t>(indexSize / kIndexRecordLength)
                                : kLastRecordNumber;
  for (int n = kFirstRecordNumber; n <= kLastRecordNumber; ++n) {
    const std::int16_t slot = image.slotOf(n);
    if (n > kept) {
      require(result.repaired.slotOf(n) <= positions, "a lost slot is bound within the file");
    } else if (slot == 0) {
      require(result.repaired.slotOf(n) == 0, "a free number stays free");
    } else if (slot > positions) {
      require(result.repaired.slotOf(n) == 0, "a slot past the end is freed");
    } else {
      require(result.repaired.recordOf(n) == image.recordOf(n),
              "every record reads what it read before");
    }
  }
  (void)plausibilityRemarks(image, 2026);
}

}  // namespace acdir::fuzzing
