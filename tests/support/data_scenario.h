// Scenarios over a database: a scenario with the default data directory
// C:\NV\AIRCRAFT\ (NV/AIRCRAFT in the temporary directory), installation through the real
// dialogue, records stored through storeNewRecord, and the bytes the files should hold.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/letter_index.h"
#include "data/record_file.h"
#include "data/record_layout.h"
#include "data/record_store.h"
#include "platform/key_codes.h"
#include "shell/install.h"
#include "tests/support/scenario.h"

namespace acdir::testing {

// 16-bit little-endian integers, one after another.
inline std::string int16s(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) {
    auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

inline std::string padded(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// The sample aircraft's 236 bytes, spelled out field by field.
inline std::string sampleRecordBytes() {
  return padded("SKYHAWK N1190F", 20) + padded("1", 2) + padded("172N", 5) +
         padded("LYCOMBING", 15) + padded("", 5) + padded("", 5) + padded("CESSNA", 15) +
         padded("", 4) + padded("", 25) + padded("42", 5) + std::string(236 - 101, ' ');
}

struct DataScenario : Scenario {
  static constexpr const char* kDataDir = "NV/AIRCRAFT";

  explicit DataScenario(ScenarioOptions options = {}) : Scenario(options) {
    std::filesystem::create_directories(hostPath(kDataDir));
  }

  // Types `path` into the installation dialogue and answers Y (and `more` after that).
  RunEnd install(const std::string& path = "C:\\NV\\AIRCRAFT",
                 std::initializer_list<std::string> more = {}) {
    backend.pushText(path);
    backend.pushKey(keys::kEnter);
    backend.pushKey("Y");
    for (const std::string& k : more) backend.pushKey(k);
    return run([&] { installDatabase(p()); });
  }

  std::string dataFile(const std::string& name) const {
    return readHostFile(std::string(kDataDir) + "/" + name);
  }
  void writeDataFile(const std::string& name, const std::string& bytes) const {
    writeHostFile(std::string(kDataDir) + "/" + name, bytes);
  }
  bool hasDataFile(const std::string& name) const {
    return std::filesystem::exists(hostPath(std::string(kDataDir) + "/" + name));
  }

  // Stores a new record under `number` with the given name and optional other fields.
  void store(int number, const std::string& name, const std::string& engines = "",
             const std::string& notes = "") {
    WorkingRecord& w = p().workingRecord;
    w.values = {};
    fieldValue(w.values, field::kAircraftName) = name;
    fieldValue(w.values, field::kEngines) = engines;
    fieldValue(w.values, field::kUserNotes) = notes;
    w.recordNumber = static_cast<std::int16_t>(number);
    w.isNew = 1;
    storeNewRecord(p());
  }

  // Slot n of RECORD.IDX as stored (0 beyond the end).
  int slot(int n) const {
    std::string bytes = dataFile("RECORD.IDX");
    std::size_t at = static_cast<std::size_t>(n - 1) * 2;
    if (at + 2 > bytes.size()) return 0;
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                     (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
  }
  // Record `position` of AIRCRAFT.DAT.
  std::string storedRecord(int position) const {
    return dataFile("AIRCRAFT.DAT").substr(static_cast<std::size_t>(position - 1) * 236, 236);
  }
};

}  // namespace acdir::testing

namespace acdir::testing {

// The disk-fault paths of a scenario: its fault-injecting file system, its log cleared of what
// came before, and its program.
struct FaultRig {
  explicit FaultRig(DataScenario& scenario)
      : s(scenario), faults(scenario.faults), program(scenario.program) {
    faults.clearLog();
  }

  std::string text(int row, int column, int length) const { return s.text(row, column, length); }

  DataScenario& s;
  FaultFileSystem& faults;
  Program& program;
};

// Open descriptors of this process, to prove that a failed operation closed its files.
inline int openDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++n;
  }
  return n;
}

}  // namespace acdir::testing
