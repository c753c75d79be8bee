// acdir-seed DIRECTORY AIRCRAFT_CSV: prepares a demonstration working directory. It reads (or
// creates) the parameter file NVPARM.OVL there, installs a database in its aircraft data
// directory through INSTALL's own file work (writeInstalledDatabase, on the tools' silent
// devices), and stores the aircraft of AIRCRAFT_CSV (a file as acdir-export writes it; the demo's
// is tools/demo_aircraft.csv) with acdir-import, as the record screen's ADD stores them. Every
// row of the list is read and checked before anything is written. A directory that already
// holds any database file (RECORD.IDX, AIRCRAFT.DAT or a letter file A.IDX to Z.IDX) is left
// exactly as it is, so running it again changes nothing, never brings back an aircraft the user
// deleted, and never installs over records whose A.IDX alone has gone (INSTALL itself would then
// write a fresh RECORD.IDX over them without a warning).
//
// The aircraft data directory itself must exist (INSTALL never creates directories).
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "data/letter_index.h"
#include "data/record_file.h"
#include "platform/command_line.h"
#include "platform/host_file_system.h"
#include "shell/install.h"
#include "shell/parameters.h"
#include "shell/program_state.h"
#include "tools/csv_commands.h"
#include "tools/record_csv.h"
#include "tools/silent_devices.h"
#include "tools/tool_options.h"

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

constexpr const char* kUsage =
    "usage: acdir-seed DIRECTORY AIRCRAFT_CSV\n"
    "Prepares a demonstration working directory: the parameter file NVPARM.OVL in DIRECTORY,\n"
    "a database installed in its aircraft data directory (which must exist) and the aircraft of\n"
    "AIRCRAFT_CSV (a file as acdir-export writes it) stored in it. A directory that holds any\n"
    "database file already is left as it is.\n"
    "  -h, --help     show this help\n"
    "      --version  show the version\n"
    "Exit status: 0 done (or left as it was), 2 could not run.\n";

const ProgramSpec kSeed{"acdir-seed", kUsage, {}};

// Whether every data row of the list can be stored as it stands.
bool checkList(const ImportTable& list, const std::string& path) {
  bool good = true;
  CsvReader rows = list.rows();
  for (CsvRow row; rows.next(row);) {
    for (const std::string& problem : importedRow(row, list.columns, ImportForm{}).problems) {
      std::cerr << "acdir-seed: " << path << ": " << problem << '\n';
      good = false;
    }
  }
  return good;
}

int seed(const std::filesystem::path& directory, const std::string& listPath, std::ostream& out) {
  const std::optional<ImportTable> list = readImportFile(listPath, {}, std::cerr, "acdir-seed");
  if (!list || !checkList(*list, listPath)) return 2;

  SilentDevices silent;
  HostFileSystem files(directory);
  Devices devices{silent, silent, silent, silent, silent, files, silent};
  Program p(devices);
  readParameters(p);

  const std::string dataDirectory = p.parameters.aircraftDirectory;
  if (holdsDatabaseFiles(p)) {
    std::cerr << "acdir-seed: " << dataDirectory
              << " already holds database files; kept as they are\n";
    return 0;
  }
  // A disk fault ends the installation, and its result says which it was.
  p.errorTrap = [](const DosError&, int) { return TrapOutcome::kAbandon; };
  const StoreResult installed = writeInstalledDatabase(p);
  const std::optional<std::string> index = files.hostPathOf(dataFilePath(p, kRecordIndexFile));
  if (!installed || !index) {
    std::cerr << "acdir-seed: the installation into " << dataDirectory << " did not complete";
    if (installed.fault) std::cerr << ": " << installed.fault->what();
    std::cerr << '\n';
    return 2;
  }
  std::cerr << "acdir-seed: installed a database in " << dataDirectory << '\n';
  const std::string hostDirectory = std::filesystem::path(*index).parent_path().string();
  return runImport({hostDirectory, "--input", listPath}, out, std::cerr) == 0 ? 0 : 2;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  if (std::optional<int> end = parseCommandLine(kSeed, args, line, out, err)) return *end;
  if (line.operands.size() != 2) {
    return usageError(kSeed,
                      line.operands.size() < 2 ? "DIRECTORY and AIRCRAFT_CSV are needed"
                                               : "unexpected operand " + line.operands[2],
                      err);
  }
  try {
    return seed(line.operands[0], line.operands[1], out);
  } catch (const DosError& e) {
    err << "acdir-seed: " << e.what() << '\n';
    return 2;
  }
}

}  // namespace
}  // namespace acdir

int main(int argc, char** argv) {
  return acdir::toolMain("acdir-seed", acdir::run, argc, argv);
}
