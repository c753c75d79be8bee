// The tools' view of a data directory: the data layer over the host files, on silent devices.
#include "tools/tool_database.h"

#include <ostream>

#include "data/data_notices.h"
#include "data/record_file.h"

namespace acdir {
namespace {

// "30", "0.5": a time limit in seconds as given.
std::string secondsText(std::chrono::milliseconds limit) {
  std::string text = std::to_string(limit.count() / 1000);
  if (const auto rest = limit.count() % 1000; rest != 0) {
    std::string fraction = std::to_string(1000 + rest).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text;
}

}  // namespace

std::string directoryInUse(const std::string& directory, std::chrono::milliseconds limit) {
  return directory + " is in use by another program (waited " + secondsText(limit) +
         " s for its lock)";
}

ToolDatabase::ToolDatabase(const std::filesystem::path& directory, const FilesInFront& front)
    : files_(directory),
      front_(front ? front(files_) : nullptr),
      devices_{silent_, silent_, silent_, silent_, silent_, files(), silent_},
      state_(devices_),
      directory_(directory.string()) {
  state_.parameters.aircraftDirectory = "C:\\";
  state_.locking.limit = kToolLockLimit;
  state_.errorTrap = [](const DosError&, int) { return TrapOutcome::kAbandon; };
}

std::string ToolDatabase::reasonOf(const DosError& fault) const {
  if (fault.code() != ErrorCode::kDatabaseInUse) return fault.what();
  return directoryInUse(directory_, state_.locking.limit);
}

std::string ToolDatabase::reasonOf(const StoreResult& result) const {
  if (result.fault) return reasonOf(*result.fault);
  if (const std::optional<std::string_view> notice = noticeOf(result.kind)) {
    return std::string(*notice);
  }
  return "the record was not stored";
}

void ToolDatabase::reportLockingOn(std::ostream& err, std::string_view tool,
                                   std::chrono::milliseconds limit) {
  DatabaseLocking& locking = state_.locking;
  locking.limit = limit;
  const std::string name(tool);
  locking.waiting = [&err, name, limit, this] {
    err << name << ": " << directory_ << " is in use by another program; waiting up to "
        << secondsText(limit) << " s for its lock\n"
        << std::flush;
  };
  locking.unlocked = [&err, name, this](const std::string& reason) {
    err << name << ": " << directory_ << ": the database lock cannot be taken (" << reason
        << "); going on without it, so another program changing the directory at the same "
        << "time can damage it\n";
  };
}

bool ToolDatabase::has(const std::string& name) {
  return files().exists(dataFilePath(state_, name));
}

}  // namespace acdir
