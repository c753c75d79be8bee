// build/bench/acdir_import_memory_bench [DIR]: the import's memory on the largest input it takes,
// 64 MiB of short rows (about 7.6 million), of the two shapes a script or a spreadsheet makes:
// a lone aircraftName column of "M1", "M2", ..., and all 21 columns of empty fields. Each runs
// through the built acdir-import (a dry run, then the import itself into a fresh --install), as
// a child whose peak resident memory and time the kernel reports (wait4), against the floor of
// cat reading the same file once. Prints the figures and the import's report.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/stream_files.h"

namespace {

struct Child {
  int status = -1;
  long peakKb = 0;
  double seconds = 0;
};

// Runs `args` with standard output to /dev/null and standard error to `errPath`.
Child run(const std::vector<std::string>& args, const std::string& errPath) {
  const auto start = std::chrono::steady_clock::now();
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    std::freopen(errPath.c_str(), "w", stderr);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Child child;
  rusage usage{};
  wait4(pid, &child.status, 0, &usage);
  child.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  child.peakKb = usage.ru_maxrss;
  return child;
}

std::string lastLines(const std::string& path, int most) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string out;
  for (std::size_t i = lines.size() > static_cast<std::size_t>(most) ? lines.size() - most : 0;
       i < lines.size(); ++i) {
    out += "    " + lines[i] + "\n";
  }
  return out;
}

void writeInput(const std::string& path, bool allColumns) {
  constexpr std::uint64_t kLimit = acdir::kInputLimit - 64;
  std::ofstream out(path, std::ios::binary);
  std::string chunk;
  std::uint64_t written = 0;
  if (allColumns) {
    chunk =
        "recordNumber,aircraftName,engines,modelNumber,powerPlantMaker,totalHours,smoh,"
        "manufacturer,yearBuilt,avionics,fuelCapacity,cruiseSpeed,endurance,cgArm,usefulCargo,"
        "serviceCeiling,stallSpeed,climbRate,emptyWeight,userNotes,maintenanceNotes\n";
    const std::string row(20, ',');
    while (written + chunk.size() + row.size() + 1 < kLimit) {
      out << chunk;
      written += chunk.size();
      chunk = row + "\n";
    }
  } else {
    chunk = "aircraftName\n";
    for (long i = 0; written + chunk.size() + 12 < kLimit; ++i) {
      out << chunk;
      written += chunk.size();
      chunk.assign(1, 'M');
      chunk.append(std::to_string(i));
      chunk.push_back('\n');
    }
  }
  out << chunk;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path work =
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::temp_directory_path() / "acdir-import-memory";
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  const std::string import = ACDIR_IMPORT;
  const std::string err = (work / "err").string();
  for (const bool allColumns : {false, true}) {
    const std::string input = (work / "input.csv").string();
    writeInput(input, allColumns);
    std::printf("%s: %ju bytes\n", allColumns ? "21 empty columns" : "aircraftName \"M1\"...",
                static_cast<std::uintmax_t>(std::filesystem::file_size(input)));
    const Child floor = run({"/bin/cat", input}, err);
    std::printf("  cat (the floor)          %7.2f s  %8ld KB peak\n", floor.seconds, floor.peakKb);
    const std::string db = (work / "db").string();
    std::filesystem::remove_all(db);
    run({import, "--install", db, "-", "--quiet"}, err);
    const Child dry = run({import, "--dry-run", db, input}, err);
    std::printf("  acdir-import --dry-run   %7.2f s  %8ld KB peak  (%.1f x cat's memory)\n",
                dry.seconds, dry.peakKb, static_cast<double>(dry.peakKb) / floor.peakKb);
    std::printf("%s", lastLines(err, 2).c_str());
    const Child stored = run({import, db, input}, err);
    std::printf("  acdir-import             %7.2f s  %8ld KB peak  (%.1f x cat's memory)\n",
                stored.seconds, stored.peakKb, static_cast<double>(stored.peakKb) / floor.peakKb);
    std::printf("%s", lastLines(err, 2).c_str());
  }
  std::filesystem::remove_all(work);
  return 0;
}
