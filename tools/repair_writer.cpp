// Backups first, then the changed records of each file through the data layer's writers.
#include "tools/repair_writer.h"

#include <memory>

#include "data/data_state.h"
#include "data/database_lock.h"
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

// Puts the repaired bytes of one file in place, whole: under a temporary name, then renamed
// over the file, so that a failure leaves the file as it was. RECORD.IDX comes with the lock on
// it, which the repair's lock moves to.
void replaceFile(DataState& p, const FileImage& after) {
  const std::string path = dataFilePath(p, after.name);
  const std::string bytes(after.view());
  if (after.name == kRecordIndexFile) {
    replaceLockedIndex(p, bytes);
  } else {
    p.devices.files.replaceWhole(path, bytes, false);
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
      replaceFile(p, *fresh);
      writes.changed.push_back(fresh->name);
    }
  } catch (const DosError& e) {
    writes.failure = e.what();
    for (; done < files.size(); ++done) writes.unchanged.push_back(files[done].second->name);
  }
  return writes;
}

}  // namespace acdir
