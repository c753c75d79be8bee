// The tools' view of a data directory: the data layer over the host files, headless.
#include "tools/tool_database.h"

#include "data/record_file.h"
#include "screen/number_format.h"

namespace acdir {

ToolDatabase::ToolDatabase(const std::filesystem::path& directory)
    : files_(directory),
      killSwitch_(killAtWriteFromEnvironment() ? std::make_unique<KillAtWriteFileSystem>(
                                                     files_, *killAtWriteFromEnvironment())
                                               : nullptr),
      devices_{backend_, backend_, backend_, backend_, backend_, files(), backend_},
      state_(devices_) {
  state_.parameters.aircraftDirectory = "C:\\";
  state_.errorTrap = [this](const DosError& e, int) {
    fault_ = e;
    return TrapOutcome::kAbandon;
  };
}

std::optional<DosError> ToolDatabase::takeFault() {
  std::optional<DosError> taken = std::move(fault_);
  fault_.reset();
  return taken;
}

bool ToolDatabase::has(const std::string& name) {
  return files().exists(dataFilePath(state_, name));
}

std::string ToolDatabase::lastNotice() const {
  constexpr int kNoticeRow = 12;
  std::string row;
  for (int column = 1; column <= 80; ++column) {
    row += static_cast<char>(state_.console.charAt(kNoticeRow, column));
  }
  return trimText(row, Trim::kBoth);
}

}  // namespace acdir
