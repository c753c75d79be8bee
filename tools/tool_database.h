// A data directory on the host opened the way the program's data layer reaches its files, for
// the companion tools. Drive C: is the directory itself and the aircraft data directory is its
// root ("C:\"), so dataFilePath names the directory's own files, found without regard to letter
// case. A headless console stands in for the screen: the data layer's notices (a missing file,
// a full record index) land in its cells, where lastNotice reads them, and its waits take no
// time. The error trap abandons an operation that a disk fault stops, as the program does when
// its retry notice is answered N (so a failed store binds nothing), and keeps the error for the
// tool to report; a DosError outside the data layer's operations reaches the tool as it is.
// The database lock: a tool waits up to 30 s (or the limit given) for another program's lock,
// says so once on standard error after a second of waiting, and says once when no lock can be
// taken (a file system without locks, a database that cannot be written); it then goes on
// without it.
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
#include "platform/error_code.h"
#include "platform/forwarding_file_system.h"
#include "platform/headless.h"
#include "platform/host_file_system.h"

namespace acdir {

// "DIR is in use by another program (waited 30 s for its lock)".
std::string directoryInUse(const std::string& directory, std::chrono::milliseconds limit);

class ToolDatabase {
 public:
  // `front`, when given, goes in front of the host files (tests count, cut or kill the requests).
  explicit ToolDatabase(const std::filesystem::path& directory, const FilesInFront& front = {});
  ToolDatabase(const ToolDatabase&) = delete;
  ToolDatabase& operator=(const ToolDatabase&) = delete;

  DataState& state() { return state_; }
  FileSystem& files() { return front_ ? *front_ : files_; }
  // Whether the data file `name` exists.
  bool has(const std::string& name);
  // The text of the last data notice (row 12 of the console), blanks trimmed.
  std::string lastNotice() const;
  // The error the trap took since the last call, if any.
  std::optional<DosError> takeFault();
  // The reason a fault gives, for the tool's message: the directory in use by another program
  // said so, anything else as the error gives it.
  std::string reasonOf(const DosError& fault) const;

  // Waits up to `limit` for the database lock, and tells waits and a database without locks on
  // `err` after "`tool`: ".
  void reportLockingOn(std::ostream& err, std::string_view tool, std::chrono::milliseconds limit);
  static constexpr std::chrono::milliseconds kToolLockLimit{30'000};

 private:
  HeadlessBackend backend_;
  HostFileSystem files_;
  std::unique_ptr<FileSystem> front_;
  Devices devices_;
  DataState state_;
  std::optional<DosError> fault_;
  std::string directory_;
};

}  // namespace acdir
