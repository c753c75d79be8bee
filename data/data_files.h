// The names of the data files in the aircraft data directory: RECORD.IDX and AIRCRAFT.DAT, and
// the full name of a file there. A letter file's name is letter_index's (letterFileFor).
#pragma once

#include <string>
#include <string_view>

#include "screen/toolkit_state.h"

namespace acdir {

inline constexpr std::string_view kRecordIndexFile = "RECORD.IDX";
inline constexpr std::string_view kAircraftFile = "AIRCRAFT.DAT";

// The aircraft data directory followed directly by `fileName` (the directory string carries
// its own trailing backslash; nothing is inserted).
inline std::string dataFilePath(const ToolkitState& p, std::string_view fileName) {
  return p.parameters.aircraftDirectory + std::string(fileName);
}

}  // namespace acdir
