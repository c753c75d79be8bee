// Backups first, then the changed records of each file through the data layer's writers.
#include "tools/repair_writer.h"

#include <memory>

#include "data/data_state.h"
#include "data/record_file.h"
#include "data/record_layout.h"
#include "platform/error_code.h"

namespace acdir {
namespace {

bool changedFile(const FileImage& before, const FileImage& after) {
  return after.exists() && (!before.exists() || *before.bytes != *after.bytes);
}

// The first of NAME.BAK, NAME.BAK1, NAME.BAK2, ... that names no file.
std::string freeBackupName(DataState& p, const std::string& name) {
  FileSystem& files = p.devices.files;
  for (int k = 0;; ++k) {
    std::string candidate = name + ".BAK" + (k == 0 ? "" : std::to_string(k));
    const std::string path = dataFilePath(p, candidate);
    if (!files.exists(path) && !files.hostPathOf(path)) return candidate;
  }
}

// The bytes of record `record` (1-based) of `length` in `bytes`, as stored (shorter at the end).
std::string_view storedRecord(std::string_view bytes, std::size_t record, std::size_t length) {
  const std::size_t at = (record - 1) * length;
  if (at >= bytes.size()) return {};
  return bytes.substr(at, length);
}

// Writes each 2-byte record of an index file that `after` holds differently from `before`.
void writeIndexFile(DataState& p, const FileImage& before, const FileImage& after) {
  std::unique_ptr<RecordFile> file =
      p.devices.files.openRecords(dataFilePath(p, after.name), kIndexRecordLength);
  const std::string_view old = before.view();
  const std::string_view fresh = after.view();
  for (std::size_t r = 1; r <= fresh.size() / kIndexRecordLength; ++r) {
    if (storedRecord(old, r, kIndexRecordLength) == storedRecord(fresh, r, kIndexRecordLength)) {
      continue;
    }
    writeIndexValue(*file, static_cast<std::int64_t>(r), indexValue(fresh, r));
  }
  file->close();
}

// Writes each record of AIRCRAFT.DAT that `after` holds differently from `before`.
void writeRecordFile(DataState& p, const FileImage& before, const FileImage& after) {
  const std::string path = dataFilePath(p, after.name);
  const std::string_view old = before.view();
  const std::string_view fresh = after.view();
  for (std::size_t r = 1; r <= fresh.size() / kRecordLength; ++r) {
    if (storedRecord(old, r, kRecordLength) == storedRecord(fresh, r, kRecordLength)) continue;
    recordio::putRecord(p.devices.files, path, static_cast<int>(r),
                        decodeRecord(recordAt(fresh, static_cast<std::int64_t>(r))));
  }
}

}  // namespace

RepairWrites writeRepairs(DataState& p, const DatabaseImage& before, const DatabaseImage& after) {
  std::vector<std::pair<const FileImage*, const FileImage*>> files = {
      {&before.aircraft, &after.aircraft}, {&before.recordIndex, &after.recordIndex}};
  for (std::size_t i = 0; i < after.letters.size(); ++i) {
    files.emplace_back(&before.letters[i], &after.letters[i]);
  }
  std::erase_if(files, [](const auto& f) { return !changedFile(*f.first, *f.second); });

  RepairWrites writes;
  std::size_t done = 0;
  try {
    for (const auto& [old, fresh] : files) {
      if (!old->exists()) continue;
      const std::string backup = freeBackupName(p, old->name);
      p.devices.files.writeCopy(dataFilePath(p, old->name), dataFilePath(p, backup), *old->bytes);
      writes.backups.push_back(backup);
    }
    for (; done < files.size(); ++done) {
      const auto& [old, fresh] = files[done];
      if (fresh == &after.aircraft) {
        writeRecordFile(p, *old, *fresh);
      } else {
        writeIndexFile(p, *old, *fresh);
      }
      writes.changed.push_back(fresh->name);
    }
  } catch (const DosError& e) {
    writes.failure = e.what();
    for (; done < files.size(); ++done) writes.unchanged.push_back(files[done].second->name);
  }
  return writes;
}

}  // namespace acdir
