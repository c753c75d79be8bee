// The share's lock test: the lock held on one machine, asked for without waiting on another.
#include "tools/share_lock_test.h"

#include <ostream>
#include <thread>

#include "data/database_lock.h"
#include "data/record_file.h"
#include "platform/stop_signals.h"
#include "tools/tool_database.h"

namespace acdir {

// Two halves of one experiment, run as separate processes that meet only at the database lock. The
// holder takes the lock through DatabaseLock and sleeps until its time is up or a stop is
// requested. The tester asks the file system itself and turns the lock status it gets into a
// message and an exit status. The answer means something only while the holder is still waiting,
// so the holder has to be started first.
int holdDatabaseLock(ToolDatabase& database, const std::string& directory,
                     std::chrono::milliseconds hold, const StopSignals& stop, std::ostream& out,
                     std::ostream& err) {
  // The tool's --wait applies: another program's lock is waited for, as for a repair.
  const DatabaseLock lock(database.state(), LockMode::kExclusive);
  // A DatabaseLock can exist without a lock on the file, and announcing that one as held would
  // make the other machine's answer meaningless.
  if (!lock.holdsFileLock()) {
    err << "acdir-check: " << directory << ": the database lock could not be held\n";
    return 2;
  }
  out << "acdir-check: " << directory << ": holding the database lock for "
      << hold.count() / 1000.0 << " s; run acdir-check --lock-test on the other machine now"
      << std::endl;
  const auto until = std::chrono::steady_clock::now() + hold;
  // Sleeping in slices of at most 100 ms lets a stop request end the hold early; with 30 ms left,
  // the last slice is 30 ms.
  while (!stop.requested() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        std::chrono::milliseconds(100), until - std::chrono::steady_clock::now()));
  }
  // The lock itself goes when `lock` is destroyed on return, just after this message.
  out << "acdir-check: " << directory << ": the database lock is let go" << std::endl;
  return 0;
}

int testDatabaseLock(ToolDatabase& database, const std::string& directory, std::ostream& out,
                     std::ostream& err) {
  // A shared lock asked for without waiting: refused only while another holds the exclusive one.
  const std::string index = dataFilePath(database.state(), kRecordIndexFile);
  LockResult result;
  try {
    result = database.files().lockFile(index, LockMode::kShared, std::chrono::milliseconds(0));
  } catch (const DosError& e) {
    err << "acdir-check: " << directory << ": the lock cannot be tested: " << e.what() << '\n';
    return 2;
  }
  switch (result.status) {
    // Running out of time is the good outcome here: with a wait of zero it means the lock is held
    // elsewhere.
    case LockResult::Status::kTimedOut:
      out << "acdir-check: " << directory << ": " << kLocksPassedText << '\n';
      return 0;
    case LockResult::Status::kHeld:
      out << "acdir-check: " << directory << ": " << kLocksKeptText << '\n';
      return 1;
    case LockResult::Status::kUnsupported:
      out << "acdir-check: " << directory << ": " << kNoLocksText << " (" << result.detail
          << ")\n";
      return 1;
    case LockResult::Status::kNoFile:
      err << "acdir-check: " << directory << " holds no database: RECORD.IDX is missing\n";
      return 2;
    // Leaves the switch for the message below, which gives the detail as the reason.
    case LockResult::Status::kFailed:
      break;
  }
  err << "acdir-check: " << directory << ": the lock cannot be tested: " << result.detail << '\n';
  return 2;
}

}  // namespace acdir
