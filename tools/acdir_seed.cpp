// acdir-seed DIRECTORY AIRCRAFT_CSV: prepares a demonstration working directory. It reads (or
// creates) the parameter file NVPARM.OVL there, installs a database in its aircraft data
// directory through the real INSTALL dialogue (run on the headless console with the answers
// typed in), and stores the aircraft of AIRCRAFT_CSV (a file as acdir-export writes it; the demo's
// is tools/demo_aircraft.csv) with acdir-import, as the record screen's ADD stores them. Every
// row of the list is read and checked before anything is written. A directory that already
// holds any database file (RECORD.IDX, AIRCRAFT.DAT or a letter file A.IDX to Z.IDX) is left
// exactly as it is, so running it again changes nothing, never brings back an aircraft the user
// deleted, and never installs over records whose A.IDX alone has gone (INSTALL itself would then
// write a fresh RECORD.IDX over them without a warning).
//
// The aircraft data directory itself must exist (INSTALL never creates directories).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "data/letter_index.h"
#include "data/record_file.h"
#include "platform/headless.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "shell/install.h"
#include "shell/parameters.h"
#include "shell/program_state.h"
#include "tools/csv_commands.h"
#include "tools/record_csv.h"

namespace acdir {
namespace {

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

// Whether every data row of the list can be stored as it stands.
bool checkList(const CsvTable& list, const std::string& path) {
  bool good = true;
  for (std::size_t i = 1; i < list.rows.size(); ++i) {
    for (const std::string& problem : importedRow(list.rows[i], false).problems) {
      std::fprintf(stderr, "acdir-seed: %s: %s\n", path.c_str(), problem.c_str());
      good = false;
    }
  }
  return good;
}

int seed(const std::filesystem::path& directory, const std::string& listPath) {
  const std::optional<CsvTable> list = readImportFile(listPath, std::cerr, "acdir-seed");
  if (!list || !checkList(*list, listPath)) return 1;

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
  const std::optional<std::string> index = files.hostPathOf(dataFilePath(p, kRecordIndexFile));
  if (!index) {
    std::fprintf(stderr, "acdir-seed: the installation into %s did not complete\n",
                 dataDirectory.c_str());
    return 1;
  }
  std::printf("acdir-seed: installed a database in %s\n", dataDirectory.c_str());
  std::fflush(stdout);
  const std::string hostDirectory = std::filesystem::path(*index).parent_path().string();
  return runImport({hostDirectory, "--input", listPath}, std::cout, std::cerr) == 0 ? 0 : 1;
}

}  // namespace
}  // namespace acdir

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: acdir-seed DIRECTORY AIRCRAFT_CSV\n");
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
