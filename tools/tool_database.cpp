// The tools' view of a data directory: the data layer over the host files, on silent devices.
#include "tools/tool_database.h"

#include <ostream>

#include "data/data_notices.h"
#include "data/database_lock.h"
#include "data/record_file.h"

namespace acdir {
namespace {

// "30", "0.5": a time limit in seconds as given.
std::string secondsText(std::chrono::milliseconds limit) {
  // Integer division keeps whole seconds only: 2050 ms gives "2" here, and the remaining 50 is
  // added below.
  std::string text = std::to_string(limit.count() / 1000);
  if (const auto rest = limit.count() % 1000; rest != 0) {
    // Adding 1000 and dropping the first digit keeps leading zeros: 50 becomes "1050", then "050",
    // and trimmed "05", so 2050 ms reads "2.05". The trimming stops in time because a remainder
    // other than zero has a digit other than 0.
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

std::string lockFailure(const std::string& directory, const DosError& fault) {
  std::string reason = fault.detail();
  // Everything up to the end of kLockFailedText is cut, since the message below says that in its
  // own words, and then a leading ": " goes too. A detail without that text is kept from its
  // start.
  const std::size_t at = reason.find(kLockFailedText);
  if (at != std::string::npos) reason = reason.substr(at + std::string(kLockFailedText).size());
  if (reason.rfind(": ", 0) == 0) reason = reason.substr(2);
  return directory + ": the database lock cannot be taken (" + reason +
         "), so nothing was changed (--no-lock goes on without it only where the file system "
         "takes no locks)";
}

std::string failureText(const std::string& directory, std::chrono::milliseconds limit,
                        const DosError& fault) {
  // kDatabaseInUse stands for two cases, a lock that failed and a lock another program kept past
  // the limit; only the detail text tells them apart, so it is searched before the directory is
  // reported as in use.
  if (fault.code() != ErrorCode::kDatabaseInUse) return directory + ": " + fault.what();
  if (fault.detail().find(kLockFailedText) != std::string::npos) {
    return lockFailure(directory, fault);
  }
  return directoryInUse(directory, limit);
}

// The initializers depend on the order the members are declared in: front_ is built on files_,
// devices_ calls files(), which looks at front_, and state_ is given devices_. Moving a
// declaration would hand out something not yet constructed.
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
  // Other faults give their own text without the directory, unlike in failureText.
  if (fault.code() != ErrorCode::kDatabaseInUse) return fault.what();
  return failureText(directory_, state_.locking.limit, fault);
}

std::string ToolDatabase::reasonOf(const StoreResult& result) const {
  // A fault is the most exact reason, so it comes before the kind; a kind without a notice ends in
  // the general sentence at the bottom.
  if (result.fault) return reasonOf(*result.fault);
  if (result.kind == StoreKind::kPathMissing) {
    // Tested under the lock: removed while it was awaited (INSTALL elsewhere), and not created
    // again.
    return directory_ + " holds no database now: RECORD.IDX or AIRCRAFT.DAT is missing";
  }
  if (const std::optional<std::string_view> notice = noticeOf(result.kind)) {
    return std::string(*notice);
  }
  return "the record was not stored";
}

void ToolDatabase::reportLockingOn(std::ostream& err, std::string_view tool,
                                   std::chrono::milliseconds limit, bool withoutLocks) {
  // Call this before the first lock is asked for, or the default limit applies and nothing is
  // told. The callbacks stay in state_ and hold `err` by reference, so the stream must outlive the
  // locking done through this object; the tool's name is copied because `tool` is only a view.
  DatabaseLocking& locking = state_.locking;
  locking.limit = limit;
  locking.withoutLocks = withoutLocks;
  const std::string name(tool);
  locking.waiting = [&err, name, limit, this] {
    err << name << ": " << directory_ << " is in use by another program; waiting up to "
        << secondsText(limit) << " s for its lock\n"
        << std::flush;
  };
  locking.unlocked = [&err, name, withoutLocks, this](const std::string& reason) {
    err << name << ": " << directory_ << ": the database lock cannot be taken (" << reason << "); ";
    if (withoutLocks) {
      err << "going on without it (--no-lock): another program changing the directory at the "
          << "same time can damage it\n";
    } else {
      err << "reading without it; nothing is changed without it\n";
    }
  };
}

bool ToolDatabase::has(const std::string& name) {
  // Asked through files(), so a file system placed in front answers this too.
  return files().exists(dataFilePath(state_, name));
}

}  // namespace acdir
