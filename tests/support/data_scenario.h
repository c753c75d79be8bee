// Scenarios over a database: a scenario with the default data directory
// C:\NV\AIRCRAFT\ (NV/AIRCRAFT in the temporary directory), installation through the real
// dialogue, records stored through storeNewRecord, and the bytes the files should hold.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/data_notices.h"
#include "data/letter_index.h"
#include "data/record_file.h"
#include "data/record_layout.h"
#include "data/record_store.h"
#include "platform/key_codes.h"
#include "shell/install.h"
#include "tests/support/scenario.h"
#include "tests/support/texts.h"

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

// An aircraft as a test stores it: the fields the test names; every other field is empty.
struct Plane {
  std::string name{};
  std::string engines{};
  std::string manufacturer{};
  std::string year{};
  std::string smoh{};
  std::string total{};
  std::string ceiling{};
  std::string notes{};
};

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

  // Stores `plane` as a new record under `number`, as ADD and F1 in the save menu store it,
  // the notice of a store that was not done shown as the save menu shows it. Returns what the
  // store did.
  StoreResult store(int number, const Plane& plane) {
    WorkingRecord& w = p().workingRecord;
    w.values = {};
    fieldValue(w.values, field::kAircraftName) = plane.name;
    fieldValue(w.values, field::kEngines) = plane.engines;
    fieldValue(w.values, field::kManufacturer) = plane.manufacturer;
    fieldValue(w.values, field::kYearBuilt) = plane.year;
    fieldValue(w.values, field::kSmoh) = plane.smoh;
    fieldValue(w.values, field::kTotalHours) = plane.total;
    fieldValue(w.values, field::kServiceCeiling) = plane.ceiling;
    fieldValue(w.values, field::kUserNotes) = plane.notes;
    w.recordNumber = static_cast<std::int16_t>(number);
    w.isNew = 1;
    const StoreResult result = storeNewRecord(p());
    showStoreNotice(p(), result);
    return result;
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

// Open descriptors of this process, to prove that a failed operation closed its files.
inline int openDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++n;
  }
  return n;
}

}  // namespace acdir::testing
