// A small database for the tool tests, the tools run in-process on it, and byte-level damage.
//
// The database: INSTALL's sample SKYHAWK N1190F (record number 2, position 2, S.IDX), CESSNA 150
// (3, position 3) and CESSNA 172 (4, position 4) in C.IDX, PIPER CUB (5, position 5) in P.IDX;
// lastPosition 5, AIRCRAFT.DAT five positions long.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/data_scenario.h"
#include "tools/tool_options.h"

namespace acdir::testing {

// What one run of a tool printed and returned.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline ToolRun runTool(ToolCommand command, const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  ToolRun run;
  run.status = command(args, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

struct ToolsDatabase : DataScenario {
  // The database is built once through INSTALL and storeNewRecord and copied for each test.
  ToolsDatabase() {
    static const TempDir& kTemplate = []() -> const TempDir& {
      static TempDir copy;
      DataScenario s;
      EXPECT_EQ(s.install(), RunEnd::kReturned);
      s.store(3, {.name = "CESSNA 150", .engines = "1"});
      s.store(4, {.name = "CESSNA 172", .engines = "1"});
      s.store(5, {.name = "PIPER CUB", .engines = "1"});
      std::filesystem::copy(s.hostPath(kDataDir), copy.path());
      return copy;
    }();
    std::filesystem::copy(kTemplate.path(), hostPath(kDataDir));
  }

  std::string directory() const { return hostPath(kDataDir).string(); }

  // Record `record` (1-based) of an index file set to `value`, the file lengthened if need be.
  void setIndex(const std::string& name, int record, int value) const {
    std::string bytes = hasDataFile(name) ? dataFile(name) : std::string();
    const std::size_t at = static_cast<std::size_t>(record - 1) * 2;
    if (bytes.size() < at + 2) bytes.resize(at + 2, '\0');
    bytes.replace(at, 2, int16s({value}));
    writeDataFile(name, bytes);
  }
  // A letter file holding exactly these entries after its header.
  void setLetters(const std::string& name, std::initializer_list<int> entries) const {
    std::string bytes = int16s({static_cast<int>(entries.size()) + 1});
    for (int e : entries) bytes += int16s({e});
    writeDataFile(name, bytes);
  }
  void appendTo(const std::string& name, const std::string& bytes) const {
    writeDataFile(name, dataFile(name) + bytes);
  }

  // Every file of the data directory with its bytes.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(hostPath(kDataDir))) {
      const std::string name = entry.path().filename().string();
      all[name] = dataFile(name);
    }
    return all;
  }
};

// The lines of a text, without their line ends.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace acdir::testing
