// Reading a whole database for the tools, by the program's own readings.
#include "data/database_image.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "data/letter_index.h"
#include "data/record_file.h"
#include "platform/error_code.h"
#include "screen/toolkit_state.h"

namespace acdir {

// Starts from a default record and overwrites only the bytes that exist, so a position below 1 or
// past the end gives that default back.
AircraftRecord recordAt(std::string_view bytes, std::int64_t position) {
  AircraftRecord record;
  if (position < 1) return record;
  // Position 1 starts at byte 0, position 3 at byte 472; the test above keeps the difference from
  // being negative.
  const std::uint64_t at = static_cast<std::uint64_t>(position - 1) * kRecordLength;
  if (at >= bytes.size()) return record;
  // For 300 bytes, position 2 starts at 236 and only 64 bytes are copied; a full-length copy would
  // read past the view.
  const std::size_t length = std::min<std::size_t>(kRecordLength, bytes.size() - at);
  std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, length,
              record.bytes.begin());
  return record;
}

std::int64_t recordCount(std::string_view bytes) {
  // Rounds up: 236 bytes hold 1 position, 237 hold 2, an empty file 0.
  return static_cast<std::int64_t>((bytes.size() + kRecordLength - 1) / kRecordLength);
}

std::int16_t DatabaseImage::slotOf(int number) const {
  if (!isRecordNumber(number)) return 0;
  const std::int16_t slot = indexValue(recordIndex.view(), number);
  return slot < 1 ? std::int16_t{0} : slot;
}

std::optional<RecordValues> DatabaseImage::recordOf(int number) const {
  const std::int16_t slot = slotOf(number);
  if (slot == 0) return std::nullopt;
  return decodeRecord(recordAt(aircraft.view(), slot));
}

const FileImage* DatabaseImage::letterFile(char first) const {
  const std::size_t at = kFilingCharacters.find(first);
  // There is no upper-casing here, so a lower-case letter gives null. The size test covers an
  // image whose letters were not filled by emptyDatabaseImage.
  if (at == std::string_view::npos || at >= letters.size()) return nullptr;
  return &letters[at];
}

FileImage* DatabaseImage::letterFile(char first) {
  return const_cast<FileImage*>(std::as_const(*this).letterFile(first));
}

DatabaseImage emptyDatabaseImage() {
  DatabaseImage image;
  // Index i in letters must match index i in kFilingCharacters, as letterFile and
  // readDatabaseImage use one index for both.
  for (char c : kFilingCharacters) image.letters.push_back({std::string(1, c) + ".IDX", {}});
  return image;
}

namespace {

std::optional<std::string> readIfThere(FileSystem& files, const std::string& path) {
  try {
    return files.readText(path);
  } catch (const DosError& e) {
    // Only this code means missing; other faults go on to the caller.
    if (e.code() == ErrorCode::kFileNotFound) return std::nullopt;
    throw;
  }
}

// Whether `name` is among `present` (any letter case); every name is when the directory could
// not be listed.
bool listed(const std::optional<std::vector<std::string>>& present, const std::string& name) {
  if (!present) return true;
  for (const std::string& there : *present) {
    // The sizes are compared first because std::equal takes its length from the listed name and
    // would run past a shorter `name`.
    if (there.size() == name.size() &&
        std::equal(there.begin(), there.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        })) {
      return true;
    }
  }
  return false;
}

}  // namespace

DatabaseImage readDatabaseImage(const ToolkitState& p, FileSystem& files) {
  DatabaseImage image = emptyDatabaseImage();
  image.recordIndex.bytes = readIfThere(files, dataFilePath(p, image.recordIndex.name));
  image.aircraft.bytes = readIfThere(files, dataFilePath(p, image.aircraft.name));
  // The letter files that are there, from one look at the directory: most filing characters
  // have none, and testing each name would cost a request a name on a share.
  const std::optional<std::vector<std::string>> present =
      files.namesMatching(dataFilePath(p, "*.IDX"));
  for (std::size_t i = 0; i < kFilingCharacters.size(); ++i) {
    if (!listed(present, image.letters[i].name)) continue;
    // The dereference relies on filingCharacterOf accepting every character of kFilingCharacters.
    // A file that went after the listing is still left missing by readIfThere.
    image.letters[i].bytes = readIfThere(files, *letterFileFor(p, kFilingCharacters[i]));
  }
  return image;
}

}  // namespace acdir
