// Removing a record number from the letter files: the file of the filed name first, then the
// search through the other letter files.
#include "records/letter_entries.h"

#include <string_view>
#include <vector>

#include "data/data_state.h"
#include "data/letter_index.h"

namespace acdir {
namespace {

// Every letter file name a record can be filed under: A to Z, the digits, then the signs.
std::vector<std::string> allLetterFiles(const DataState& p) {
  std::vector<std::string> paths;
  for (char c : kFilingCharacters) {
    if (std::optional<std::string> path = letterFileFor(p, c)) paths.push_back(*path);
  }
  return paths;
}

// Runs one letter file's removal under the trap; false when the trap abandoned it.
bool removeTrapped(DataState& p, const std::string& path, std::int16_t number, bool& removed) {
  return runTrapped(p, location::kRemoveLetterEntry,
                    [&] { removed = removeFromLetterFile(p, path, number); })
      .completed;
}

}  // namespace

bool removeFromLetterFile(DataState& p, const std::string& path, std::int16_t number) {
  if (!p.console.fileExists(path)) return false;
  LetterIndex letters(p.devices.files, path);
  const int last = letters.lastEntry();
  int holder = 0;
  for (int k = 2; k <= last && holder == 0; ++k) {
    if (letters.entry(k) == number) holder = k;
  }
  if (holder == 0) {
    letters.close();
    return false;
  }
  if (holder < last) letters.writeEntry(holder, letters.entry(last));
  letters.writeLastEntry(last - 1);
  letters.close();
  return true;
}

bool letterFileHolds(DataState& p, const std::string& path, std::int16_t number) {
  if (!p.console.fileExists(path)) return false;
  LetterIndex letters(p.devices.files, path, LetterIndex::Access::kRead);
  const int last = letters.lastEntry();
  bool found = false;
  for (int k = 2; k <= last && !found; ++k) found = letters.entry(k) == number;
  letters.close();
  return found;
}

bool unfileRecordNumber(DataState& p, std::string_view filedName, std::int16_t number,
                        const std::optional<std::string>& spare) {
  const std::optional<std::string> own = letterFileForName(p, filedName);
  bool removed = false;
  if (own && *own != spare) {
    if (!removeTrapped(p, *own, number, removed)) return false;
    if (removed) return true;
  }
  for (const std::string& path : allLetterFiles(p)) {
    if (path == own || path == spare) continue;
    if (!removeTrapped(p, path, number, removed)) return false;
  }
  return true;
}

}  // namespace acdir
