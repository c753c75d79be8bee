// What a re-import compares its rows with: the records stored in a database, by their bytes and
// by their names, read once (RECORD.IDX and AIRCRAFT.DAT, under the shared database lock).
// A row without a record number whose values are those of a stored record is that record again;
// one whose name is stored under another number with other values is a duplicate name, which
// --duplicates decides: add it as a new record, skip it (the default), or update the one stored
// record of that name in place.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/record_layout.h"

namespace acdir {

class ToolDatabase;

enum class Duplicates { kAdd, kSkip, kUpdate };
// The choice --duplicates names ("add", "skip", "update"); nothing for another word.
std::optional<Duplicates> duplicatesNamed(std::string_view word);

class StoredRecords {
 public:
  // The records of `database` in use now. Throws DosError as the data layer does.
  static StoredRecords read(ToolDatabase& database);

  // Whether no record is stored.
  bool empty() const { return byBytes_.empty(); }
  // The number of a stored record whose bytes are those of `record` (encodeRecord of a row's
  // values: padded, cut to width); 0 when none has them.
  int identicalTo(const AircraftRecord& record) const;
  // The numbers whose records carry the name of `record` (as stored, padded), in number order;
  // empty for an empty name, which names nothing.
  std::vector<int> numbersNamed(const AircraftRecord& record) const;

 private:
  std::map<std::string, int> byBytes_;
  std::map<std::string, std::vector<int>> byName_;
};

}  // namespace acdir
