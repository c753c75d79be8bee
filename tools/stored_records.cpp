// The stored records of a database by bytes and by name.
#include "tools/stored_records.h"

#include "data/database_image.h"
#include "data/database_lock.h"
#include "data/record_file.h"
#include "tools/tool_database.h"

namespace acdir {
namespace {

// Loads the records in use into two maps, one keyed by a record's whole bytes and one by its name
// bytes, so that later questions need no disk. The lookups build their keys with the same helpers
// as read(), so a candidate matches only when it is encoded and padded like a stored record. The
// maps are a snapshot: a record stored after read() is not in them.
std::string nameBytes(const AircraftRecord& record) {
  const RecordField& name = recordFields[0];
  return std::string(reinterpret_cast<const char*>(record.bytes.data()) + name.offset,
                     static_cast<std::size_t>(name.width));
}

std::string allBytes(const AircraftRecord& record) {
  return std::string(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
}

bool blank(const std::string& text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

}  // namespace

std::optional<Duplicates> duplicatesNamed(std::string_view word) {
  if (word == "add") return Duplicates::kAdd;
  if (word == "skip") return Duplicates::kSkip;
  if (word == "update") return Duplicates::kUpdate;
  return std::nullopt;
}

StoredRecords StoredRecords::read(ToolDatabase& database) {
  StoredRecords stored;
  std::string index;
  std::string aircraft;
  {
    // Both files are read under one lock so that index and records belong together; the scope ends
    // it before the parsing, which needs only the copies.
    const DatabaseLock lock(database.state(), LockMode::kShared);
    index = database.files().readText(dataFilePath(database.state(), kRecordIndexFile));
    aircraft = database.files().readText(dataFilePath(database.state(), kAircraftFile));
  }
  for (int n = kFirstRecordNumber; n <= kLastRecordNumber; ++n) {
    const std::int16_t position = indexValue(index, n);
    // A slot of zero or less points at no record to load.
    if (position <= 0) continue;
    const AircraftRecord record = recordAt(aircraft, position);
    // emplace keeps the first entry: if records 12 and 40 have equal bytes, 12 is the number
    // remembered.
    stored.byBytes_.emplace(allBytes(record), n);
    const std::string name = nameBytes(record);
    if (!blank(name)) stored.byName_[name].push_back(n);
  }
  return stored;
}

int StoredRecords::identicalTo(const AircraftRecord& record) const {
  // 0 can mean "none" because the numbers stored start at kFirstRecordNumber.
  const auto it = byBytes_.find(allBytes(record));
  return it == byBytes_.end() ? 0 : it->second;
}

std::vector<int> StoredRecords::numbersNamed(const AircraftRecord& record) const {
  const auto it = byName_.find(nameBytes(record));
  return it == byName_.end() ? std::vector<int>{} : it->second;
}

}  // namespace acdir
