// A data directory on the host opened the way the program's data layer reaches its files, for
// the companion tools. Drive C: is the directory itself and the aircraft data directory is its
// root ("C:\\"), so dataFilePath names the directory's own files, found without regard to letter
// case. The tools have no screen: they run on silent devices (tools/silent_devices.h) and learn
// what a store did from the StoreResult it returns. The error trap abandons an operation that a
// disk fault stops, as the program does when its retry notice is answered N (so a failed store
// binds nothing); the store returns the fault, and a DosError outside the data layer's
// operations reaches the tool as it is.
// The database lock: a tool waits up to 30 s (or the limit given) for another program's lock,
// and says so once on standard error after a second of waiting. When no lock can be taken it
// changes nothing (data/database_lock.h); reading goes on without it, said once, and so do
// changes on a file system that takes no locks when the user gave --no-lock.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/data_state.h"
#include "data/store_result.h"
#include "platform/error_code.h"
#include "platform/forwarding_file_system.h"
#include "platform/host_file_system.h"
#include "tools/silent_devices.h"

namespace acdir {

// "DIR is in use by another program (waited 30 s for its lock)".
std::string directoryInUse(const std::string& directory, std::chrono::milliseconds limit);

// "DIR: the database lock cannot be taken (REASON), so nothing was changed ...", for the
// DosError 75 of a lock that failed (data/database_lock.h).
std::string lockFailure(const std::string& directory, const DosError& fault);

// What a DosError that stopped a tool on `directory` says: the directory in use, the lock that
// failed, or "DIR: error N: ..." for anything else.
std::string failureText(const std::string& directory, std::chrono::milliseconds limit,
                        const DosError& fault);

class ToolDatabase {
 public:
  // `front`, when given, goes in front of the host files (tests count, cut or kill the requests).
  explicit ToolDatabase(const std::filesystem::path& directory, const FilesInFront& front = {});
  ToolDatabase(const ToolDatabase&) = delete;
  ToolDatabase& operator=(const ToolDatabase&) = delete;

  DataState& state() { return state_; }
  FileSystem& files() { return front_ ? *front_ : files_; }
  const std::string& directory() const { return directory_; }
  // Whether the data file `name` exists.
  bool has(const std::string& name);
  // The reason a fault gives, for the tool's message: the directory in use by another program
  // said so, anything else as the error gives it.
  std::string reasonOf(const DosError& fault) const;
  // Why a store was not done, for the tool's message: its fault (as reasonOf says it), or the
  // notice the record screen would show.
  std::string reasonOf(const StoreResult& result) const;

  // Waits up to `limit` for the database lock, and tells waits and a database without locks on
  // `err` after "`tool`: "; `withoutLocks` is --no-lock.
  void reportLockingOn(std::ostream& err, std::string_view tool, std::chrono::milliseconds limit,
                       bool withoutLocks);
  static constexpr std::chrono::milliseconds kToolLockLimit{30'000};

 private:
  SilentDevices silent_;
  HostFileSystem files_;
  std::unique_ptr<FileSystem> front_;
  Devices devices_;
  DataState state_;
  std::string directory_;
};

}  // namespace acdir
