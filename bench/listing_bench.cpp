// The full listing's speed end to end: builds a directory of 9,998 records whose names are as
// skewed as a real fleet (thousands under C), runs the real program on a pseudo-terminal behind
// libvterm, and times F1 from the key to the statistics window. The same terminal then shows the
// same 9,998 listing lines with `cat`, and a bare loop does the listing's file work alone (each
// record read twice through readRecord, every read opening and closing its files). The figure
// of merit is
//
//   ratio = listing / (cat + file work)
//
// with a goal of at most 1.3. Each time is the median of several runs.
//
// Usage: acdir_listing_bench [RUNS [PROGRAM]]   (3 runs of the acdir built with it by default;
// PROGRAM may be another build, or a wrapper that runs acdir under a profiler)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/letter_index.h"
#include "data/letter_walk.h"
#include "data/record_file.h"
#include "data/record_store.h"
#include "platform/headless.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "search/full_listing.h"
#include "search/listing.h"
#include "search/sort_by_name.h"
#include "shell/install.h"
#include "shell/program_state.h"
#include "tests/e2e/vterm_harness.h"
#include "tests/support/temp_dir.h"

namespace acdir {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int kRecords = 9998;  // record numbers 2 to 9999; 2 is INSTALL's sample

// A program over the host files of `dir`, on the headless backend.
struct HeadlessProgram {
  explicit HeadlessProgram(const std::filesystem::path& dir)
      : files(dir),
        devices{backend, backend, backend, backend, backend, files, backend},
        program(devices) {}
  HeadlessBackend backend;
  HostFileSystem files;
  Devices devices;
  Program program;
};

// The name of the i-th aircraft: 40 % under C, 22 % under P, 12 % under B, 6 % under M, the rest
// spread over the other letters, in no particular order within a letter.
std::string aircraftName(int i) {
  static const char* const kCessnas[] = {"CESSNA 150", "CESSNA 152", "CESSNA 172", "CESSNA 182",
                                         "CESSNA 206", "CESSNA 310", "CITATION"};
  static const char* const kPipers[] = {"PIPER CUB", "PIPER ARCHER", "PIPER ARROW", "PIPER SENECA"};
  static const char* const kOthers[] = {"AERONCA",     "DIAMOND", "ERCOUPE", "FLEET", "GRUMMAN",
                                        "HUSKY",       "LAKE",    "NAVION",  "ROBIN", "STINSON",
                                        "TAYLORCRAFT", "VANS",    "WACO",    "ZLIN"};
  const int bucket = i % 50;
  const char* type = nullptr;
  if (bucket < 20) {
    type = kCessnas[i % 7];
  } else if (bucket < 31) {
    type = kPipers[i % 4];
  } else if (bucket < 37) {
    type = (i % 2) ? "BEECH BARON" : "BONANZA";
  } else if (bucket < 40) {
    type = "MOONEY";
  } else {
    type = kOthers[i % 14];
  }
  char name[64];
  std::snprintf(name, sizeof name, "%.12s N%05d", type, (i * 7919) % 100000);
  return name;
}

void buildDatabase(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "NV" / "AIRCRAFT");
  HeadlessProgram h(dir);
  Program& p = h.program;
  h.backend.pushText("C:\\NV\\AIRCRAFT");
  h.backend.pushKey(keys::kEnter);
  h.backend.pushKey("Y");
  installDatabase(p);
  WorkingRecord& w = p.workingRecord;
  for (int number = 3; number <= kRecords + 1; ++number) {
    w.values = {};
    fieldValue(w.values, field::kAircraftName) = aircraftName(number);
    // (std::string values: GCC 12 at -O3 misreads a literal chosen by ?: as overlapping.)
    static const std::string kPiper = "PIPER", kCessna = "CESSNA";
    fieldValue(w.values, field::kEngines).assign(1, number % 9 == 0 ? '2' : '1');
    fieldValue(w.values, field::kManufacturer) = number % 3 == 0 ? kPiper : kCessna;
    fieldValue(w.values, field::kYearBuilt) = std::to_string(1950 + number % 70);
    fieldValue(w.values, field::kSmoh) = std::to_string(number % 2000);
    w.recordNumber = static_cast<std::int16_t>(number);
    w.isNew = 1;
    storeNewRecord(p);
  }
}

// The listing's file work alone: per letter, every entry's record read to collect the names,
// then each record read again. Returns the lines the listing shows, in its order.
std::vector<std::string> fileWork(const std::filesystem::path& dir, bool makeLines) {
  HeadlessProgram h(dir);
  Program& p = h.program;
  std::vector<std::string> lines;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::vector<std::string> names{"", ""};
    std::vector<std::int16_t> numbers{0, 0};
    std::vector<std::int16_t> order{0, 0};
    walkLetterEntries(p.devices.files, *letterFileFor(p, letter), [&](std::int16_t number) {
      if (!loadEntryRecord(p, number)) return true;
      order.push_back(static_cast<std::int16_t>(names.size()));
      names.push_back(fieldValue(p.workingRecord.values, field::kAircraftName));
      numbers.push_back(number);
      return true;
    });
    if (makeLines) sortByName(names, order, static_cast<int>(names.size()) - 1, false);
    for (std::size_t k = 2; k < order.size(); ++k) {
      const std::int16_t number = numbers[static_cast<std::size_t>(order[k])];
      loadEntryRecord(p, number);
      if (makeLines) lines.push_back(listLine(number, p.workingRecord.values));
    }
  }
  return lines;
}

// The same listing on the headless console, for telling the program's own time from the
// terminal's.
double headlessListing(const std::filesystem::path& dir) {
  HeadlessProgram h(dir);
  h.backend.pushDelay(1ms);  // the key for the statistics window, after the listing
  h.backend.pushKey("x");
  const auto start = Clock::now();
  runFullListing(h.program);
  return Seconds(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void require(bool ok, const char* what, const e2e::VtermHarness& h) {
  if (ok) return;
  std::fprintf(stderr, "acdir_listing_bench: %s\n%s", what, h.screenText().c_str());
  std::exit(1);
}

// The CPU time (user and system) the process has used so far, from /proc.
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stod(field);
    if (i == 15) system = std::stod(field);
  }
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The program in a terminal at the search menu (SCREEN ONLY), for timing F1 to the statistics
// window again and again.
class TerminalListing {
 public:
  TerminalListing(const std::filesystem::path& dir, const std::string& program)
      : h_(options(dir, program)) {
    require(h_.waitForText("EXIT TO DOS", 10s), "no main menu", h_);
    h_.waitQuiet(200ms);
    h_.sendBytes("2");
    require(h_.waitForText(" 3  MAIN MENU", 5s), "no report choice", h_);
    h_.waitQuiet(200ms);
    h_.sendBytes("1");  // SCREEN ONLY
  }

  double once() {
    require(h_.waitForText("F1 = LIST ALPHABETICALLY", 5s), "no search menu", h_);
    h_.waitQuiet(200ms);
    const double programBefore = cpuSeconds(h_.pid());
    const double terminalBefore = cpuSeconds(getpid());
    const auto start = Clock::now();
    h_.sendKey(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
    require(h_.waitForText("[ Any Key to Continue ]", 600s), "no statistics window", h_);
    const double seconds = Seconds(Clock::now() - start).count();
    programCpu = cpuSeconds(h_.pid()) - programBefore;
    terminalCpu = cpuSeconds(getpid()) - terminalBefore;
    char matched[64];
    std::snprintf(matched, sizeof matched, "Matched Records =  %d ", kRecords);
    require(h_.screenText().find(matched) != std::string::npos, "not every record listed", h_);
    h_.sendBytes("x");
    return seconds;
  }
  double programCpu = 0;   // of the last run
  double terminalCpu = 0;  // this process's, reading the terminal, in the last run

 private:
  static e2e::VtermHarness::Options options(const std::filesystem::path& dir,
                                            const std::string& program) {
    e2e::VtermHarness::Options o;
    o.argv = {program};
    o.workingDirectory = dir.string();
    return o;
  }
  e2e::VtermHarness h_;
};

// A shell in the same kind of terminal that cats the lines on each request.
class TerminalCat {
 public:
  explicit TerminalCat(const std::filesystem::path& linesFile) : h_(options(linesFile)) {
    h_.waitQuiet(200ms);
  }
  double once() {
    const std::string n = std::to_string(++runs_);
    const auto start = Clock::now();
    h_.sendBytes(n + "\n");
    require(h_.waitForText("CAT-DONE-" + n, 600s), "cat did not finish", h_);
    const double seconds = Seconds(Clock::now() - start).count();
    h_.waitQuiet(100ms);
    return seconds;
  }

 private:
  static e2e::VtermHarness::Options options(const std::filesystem::path& linesFile) {
    e2e::VtermHarness::Options o;
    o.argv = {"/bin/sh", "-c",
              "while read n; do cat '" + linesFile.string() + "'; echo CAT-DONE-$n; done"};
    return o;
  }
  e2e::VtermHarness h_;
  int runs_ = 0;
};

int run(int runs, const std::string& program) {
  testing::TempDir dir;
  const auto built = Clock::now();
  buildDatabase(dir.path());
  std::printf("database: %d records built in %.2f s\n", kRecords,
              Seconds(Clock::now() - built).count());

  const std::vector<std::string> lines = fileWork(dir.path(), true);
  if (static_cast<int>(lines.size()) != kRecords) throw std::runtime_error("records missing");
  const std::filesystem::path linesFile = dir.path() / "lines.txt";
  {
    std::ofstream out(linesFile, std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
  }

  // The runs interleave, so that a busy moment of the machine falls on all of them alike.
  TerminalListing listing(dir.path(), program);
  TerminalCat cat(linesFile);
  std::vector<double> bare, headless, cats, listings;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    fileWork(dir.path(), false);
    bare.push_back(Seconds(Clock::now() - start).count());
    headless.push_back(headlessListing(dir.path()));
    cats.push_back(cat.once());
    listings.push_back(listing.once());
    std::printf(
        "  run %d: listing %.3f s (program CPU %.3f s, terminal CPU %.3f s), cat %.3f s, "
        "file work %.3f s, headless listing %.3f s\n",
        i + 1, listings.back(), listing.programCpu, listing.terminalCpu, cats.back(), bare.back(),
        headless.back());
  }
  const double listTime = median(listings);
  const double catTime = median(cats);
  const double bareTime = median(bare);
  std::printf("listing (F1 to the statistics window): %.3f s\n", listTime);
  std::printf("cat of the same %d lines:              %.3f s\n", kRecords, catTime);
  std::printf("bare file work (2 reads per record):   %.3f s\n", bareTime);
  std::printf("(the listing on the headless console:  %.3f s)\n", median(headless));
  std::printf("ratio listing / (cat + file work):     %.2f (goal <= 1.3)\n",
              listTime / (catTime + bareTime));
  return 0;
}

}  // namespace
}  // namespace acdir

int main(int argc, char** argv) {
  try {
    return acdir::run(argc > 1 ? std::max(1, std::atoi(argv[1])) : 3,
                      argc > 2 ? argv[2] : ACDIR_BINARY);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "acdir_listing_bench: %s\n", e.what());
    return 1;
  }
}
