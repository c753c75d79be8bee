// Scenarios of the search screens over an installed database (the sample aircraft is record 2,
// SKYHAWK N1190F by CESSNA, one engine), with helpers to add aircraft, type keys that arrive
// only after a listing has run (a key waiting while it runs would pause it), and read the
// printed bytes line by line.
#pragma once

#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/letter_index.h"
#include "data/record_layout.h"
#include "search/search_menu.h"
#include "tests/support/data_scenario.h"

namespace acdir::testing {

// `n` copies of `c`.
inline std::string rep(int n, char c) {
  return std::string(static_cast<std::size_t>(n), c);
}

struct Plane {
  std::string name;
  std::string engines = "1";
  std::string manufacturer = "CESSNA";
  std::string year = "1978";
  std::string smoh = "120";
  std::string total = "3400";
  std::string ceiling = "14200";
};

struct SearchScenario : DataScenario {
  SearchScenario() {
    install();
    backend.recordFrames(false);
  }

  // Stores `plane` under `number` as the record screen's ADD would.
  void add(int number, const Plane& plane) {
    WorkingRecord& w = p().workingRecord;
    w.values = {};
    fieldValue(w.values, field::kAircraftName) = plane.name;
    fieldValue(w.values, field::kEngines) = plane.engines;
    fieldValue(w.values, field::kManufacturer) = plane.manufacturer;
    fieldValue(w.values, field::kYearBuilt) = plane.year;
    fieldValue(w.values, field::kSmoh) = plane.smoh;
    fieldValue(w.values, field::kTotalHours) = plane.total;
    fieldValue(w.values, field::kServiceCeiling) = plane.ceiling;
    w.recordNumber = static_cast<std::int16_t>(number);
    w.isNew = 1;
    storeNewRecord(p());
  }

  // Keys typed at once: the first one a listing polls pauses it.
  void type(std::initializer_list<std::string> keys) { backend.pushKeys(keys); }
  // Keys typed after a while: a running listing never sees them; the next wait takes them.
  void typeLater(std::initializer_list<std::string> keys) {
    backend.pushDelay(std::chrono::milliseconds(1));
    backend.pushKeys(keys);
  }

  RunEnd runMenu() {
    return run([&] { enterSearchMenu(p()); });
  }

  // The printed bytes cut into lines at CR LF (the line ends dropped).
  std::vector<std::string> printedLines() const {
    std::vector<std::string> lines;
    const std::string& bytes = backend.printed();
    std::size_t at = 0;
    while (at < bytes.size()) {
      std::size_t end = bytes.find("\r\n", at);
      if (end == std::string::npos) {
        lines.push_back(bytes.substr(at));
        break;
      }
      lines.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
};

}  // namespace acdir::testing
