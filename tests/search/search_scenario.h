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

// An aircraft of the listing tests: the fields a listing shows, with the values a listed
// aircraft has unless the test names others.
struct ListedPlane {
  std::string name;
  std::string engines = "1";
  std::string manufacturer = "CESSNA";
  std::string year = "1978";
  std::string smoh = "120";
  std::string total = "3400";
  std::string ceiling = "14200";
};

struct SearchScenario : DataScenario {
  explicit SearchScenario(ScenarioOptions options = {}) : DataScenario(options) {
    install();
    backend.recordFrames(false);
  }

  // Stores `plane` under `number` as the record screen's ADD would.
  void add(int number, const ListedPlane& plane) {
    store(number, {.name = plane.name,
                   .engines = plane.engines,
                   .manufacturer = plane.manufacturer,
                   .year = plane.year,
                   .smoh = plane.smoh,
                   .total = plane.total,
                   .ceiling = plane.ceiling});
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
