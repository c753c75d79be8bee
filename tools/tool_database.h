// A data directory on the host opened the way the program's data layer reaches its files, for
// the companion tools. Drive C: is the directory itself and the aircraft data directory is its
// root ("C:\"), so dataFilePath names the directory's own files, found without regard to letter
// case. A headless console stands in for the screen: the data layer's notices (a missing file,
// a full record index) land in its cells, where lastNotice reads them, and its waits take no
// time. The error trap abandons an operation that a disk fault stops, as the program does when
// its retry notice is answered N (so a failed store binds nothing), and keeps the error for the
// tool to report; a DosError outside the data layer's operations reaches the tool as it is.
// The crash tests' kill switch (platform/kill_at_write.h) goes in front of the host files only
// when its test-only environment variable is set, as in the program.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "data/data_state.h"
#include "platform/error_code.h"
#include "platform/headless.h"
#include "platform/host_file_system.h"
#include "platform/kill_at_write.h"

namespace acdir {

class ToolDatabase {
 public:
  explicit ToolDatabase(const std::filesystem::path& directory);
  ToolDatabase(const ToolDatabase&) = delete;
  ToolDatabase& operator=(const ToolDatabase&) = delete;

  DataState& state() { return state_; }
  FileSystem& files() { return killSwitch_ ? *killSwitch_ : static_cast<FileSystem&>(files_); }
  // Whether the data file `name` exists.
  bool has(const std::string& name);
  // The text of the last data notice (row 12 of the console), blanks trimmed.
  std::string lastNotice() const;
  // The error the trap took since the last call, if any.
  std::optional<DosError> takeFault();

 private:
  HeadlessBackend backend_;
  HostFileSystem files_;
  std::unique_ptr<KillAtWriteFileSystem> killSwitch_;
  Devices devices_;
  DataState state_;
  std::optional<DosError> fault_;
};

}  // namespace acdir
