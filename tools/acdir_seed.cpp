// acdir-seed DIRECTORY AIRCRAFT_LIST: prepares a demonstration working directory. It reads (or
// creates) the parameter file NVPARM.OVL there, installs a database in its aircraft data
// directory through the real INSTALL dialogue (run on the headless console with the answers
// typed in), and adds the aircraft of AIRCRAFT_LIST (the format is described at the top of
// tools/demo_aircraft.txt) with storeNewRecord, as the record screen's ADD would, under record
// numbers 3, 4, ... in list order. The whole list is read and checked before anything is
// written. A directory that
// already holds any database file (RECORD.IDX, AIRCRAFT.DAT or a letter file A.IDX to Z.IDX)
// is left exactly as it is, so running it again changes nothing, never brings back an aircraft
// the user deleted, and never installs over records whose A.IDX alone has gone (INSTALL
// itself would then write a fresh RECORD.IDX over them without a warning).
//
// The aircraft data directory itself must exist (INSTALL never creates directories).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/install.h"
#include "data/letter_index.h"
#include "data/record_file.h"
#include "data/record_layout.h"
#include "platform/headless.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "screen/number_format.h"
#include "shell/parameters.h"
#include "shell/program_state.h"

namespace acdir {
namespace {

// The editor's form of a stored value: blanks trimmed, letters upper-cased.
std::string storedForm(std::string_view value) {
  return upperCaseText(trimText(value, 3));
}

// One aircraft of the list, its values in field order as the editor stores them.
struct SeedAircraft {
  int line;  // its line in the list, for messages
  RecordValues values;
};

// Reads the aircraft list: one aircraft per line, the twenty fields separated by '|'; blank
// lines and lines starting with '#' are skipped. Reports the first fault on stderr and returns
// false.
bool readFleet(const std::filesystem::path& path, std::vector<SeedAircraft>& fleet) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "acdir-seed: cannot read %s\n", path.c_str());
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string_view> fields;
    std::string_view rest = line;
    std::size_t bar;
    while ((bar = rest.find('|')) != std::string_view::npos) {
      fields.push_back(rest.substr(0, bar));
      rest.remove_prefix(bar + 1);
    }
    fields.push_back(rest);
    if (fields.size() != static_cast<std::size_t>(kFieldCount)) {
      std::fprintf(stderr, "acdir-seed: %s line %d: %zu fields, not %d\n", path.c_str(), number,
                   fields.size(), kFieldCount);
      return false;
    }
    SeedAircraft aircraft{number, {}};
    for (std::size_t i = 0; i < fields.size(); ++i) {
      aircraft.values[i] = storedForm(fields[i]);
      if (aircraft.values[i].size() > static_cast<std::size_t>(recordFields[i].width)) {
        std::fprintf(stderr, "acdir-seed: %s line %d: %s is wider than %d\n", path.c_str(), number,
                     std::string(recordFields[i].name).c_str(), recordFields[i].width);
        return false;
      }
    }
    fleet.push_back(std::move(aircraft));
  }
  if (in.bad()) {
    std::fprintf(stderr, "acdir-seed: cannot read %s\n", path.c_str());
    return false;
  }
  return true;
}

// Whether the aircraft data directory holds any file of a database.
bool holdsDatabaseFiles(Program& p) {
  if (p.console.fileExists(dataFilePath(p, kRecordIndexFile)) ||
      p.console.fileExists(dataFilePath(p, kAircraftFile))) {
    return true;
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (p.console.fileExists(*letterFileFor(p, letter))) return true;
  }
  return false;
}

int seed(const std::filesystem::path& directory, const std::filesystem::path& list) {
  std::vector<SeedAircraft> fleet;
  if (!readFleet(list, fleet)) return 1;

  HeadlessBackend backend;
  HostFileSystem files(directory);
  Devices devices{backend, backend, backend, backend, backend, files, backend};
  Program p(devices);
  readParameters(p);

  const std::string dataDirectory = p.parameters.aircraftDirectory;
  if (holdsDatabaseFiles(p)) {
    std::printf("acdir-seed: %s already holds database files; kept as they are\n",
                dataDirectory.c_str());
    return 0;
  }
  backend.pushText(dataDirectory);
  backend.pushKey(keys::kEnter);
  backend.pushKey("Y");
  installDatabase(p);
  if (!p.console.fileExists(dataFilePath(p, kRecordIndexFile))) {
    std::fprintf(stderr, "acdir-seed: the installation into %s did not complete\n",
                 dataDirectory.c_str());
    return 1;
  }

  // Record number 2 is INSTALL's sample; the list follows it.
  int recordNumber = 3;
  int added = 0;
  WorkingRecord& w = p.workingRecord;
  for (const SeedAircraft& aircraft : fleet) {
    w.recordNumber = static_cast<std::int16_t>(recordNumber);
    readRecord(p);
    if (!w.slotEmpty) {
      std::fprintf(stderr, "acdir-seed: record %d is already in use\n", recordNumber);
      return 1;
    }
    w.values = aircraft.values;
    w.isNew = 1;
    storeNewRecord(p);
    if (w.isNew != 0) {
      std::fprintf(stderr, "acdir-seed: record %d (line %d) could not be stored\n", recordNumber,
                   aircraft.line);
      return 1;
    }
    ++recordNumber;
    ++added;
  }
  std::printf("acdir-seed: installed a database in %s with %d aircraft besides the sample\n",
              dataDirectory.c_str(), added);
  return 0;
}

}  // namespace
}  // namespace acdir

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: acdir-seed DIRECTORY AIRCRAFT_LIST\n");
    return 2;
  }
  try {
    return acdir::seed(argv[1], argv[2]);
  } catch (const acdir::DosError& e) {
    std::fprintf(stderr, "acdir-seed: %s\n", e.what());
    return 1;
  } catch (const acdir::ScriptExhausted&) {
    std::fprintf(stderr, "acdir-seed: the installation asked an unexpected question\n");
    return 1;
  }
}
