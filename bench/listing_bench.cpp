// The full listing's speed end to end: builds a directory of 9,998 records whose names are as
// skewed as a real fleet (thousands under C), runs the real program on a pseudo-terminal behind
// libvterm, and times F1 from the key to the statistics window's first frame (the window then
// grows in paced frames, about 60 ms, timed apart). The same kind of terminal then
// shows the same 9,998 listing lines with `cat`, and the floor of the file work, each file read
// once in raw system calls (bench/bench_support.h), is measured in the same run. The figure of
// merit is
//
//   listing / (cat + each file read once), goal at most 1.15.
//
// Each time is the median of several runs, which interleave. Exit status 1 above the goal.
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

#include "bench/bench_support.h"
#include "bench/headless_program.h"
#include "data/letter_index.h"
#include "data/letter_walk.h"
#include "data/record_file.h"
#include "data/record_store.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "search/full_listing.h"
#include "search/listing.h"
#include "search/sort_by_name.h"
#include "shell/install.h"
#include "shell/program_state.h"
#include "testkit/headless.h"
#include "tests/e2e/vterm_harness.h"
#include "tests/support/temp_dir.h"

namespace acdir {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int kRecords = 9998;  // record numbers 2 to 9999; 2 is INSTALL's sample
constexpr double kGoal = 1.15;

using bench::HeadlessProgram;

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

// The lines the listing shows, in its order, read through the data layer.
std::vector<std::string> listingLines(const std::filesystem::path& dir) {
  HeadlessProgram h(dir);
  Program& p = h.program;
  std::vector<std::string> paths;
  for (char letter = 'A'; letter <= 'Z'; ++letter) paths.push_back(*letterFileFor(p, letter));
  WalkSnapshot snapshot = readWalkSnapshot(p, paths);
  std::vector<std::string> lines;
  for (std::size_t letter = 0; letter < paths.size(); ++letter) {
    std::vector<std::string> names{"", ""};
    std::vector<std::int16_t> numbers{0, 0};
    std::vector<std::int16_t> order{0, 0};
    for (std::int16_t number : snapshot.entriesOf(letter)) {
      if (loadEntry(p, snapshot, number) != EntryRecord::kLoaded) continue;
      order.push_back(static_cast<std::int16_t>(names.size()));
      names.push_back(fieldValue(p.workingRecord.values, field::kAircraftName));
      numbers.push_back(number);
    }
    sortByName(names, order, static_cast<int>(names.size()) - 1, false);
    for (std::size_t k = 2; k < order.size(); ++k) {
      const std::int16_t number = numbers[static_cast<std::size_t>(order[k])];
      loadEntry(p, snapshot, number);
      lines.push_back(listLine(number, p.workingRecord.values));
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

int run(int runs, const std::string& program) {
  testing::TempDir dir;
  const auto built = Clock::now();
  buildDatabase(dir.path());
  std::printf("database: %d records built in %.2f s\n", kRecords,
              Seconds(Clock::now() - built).count());

  const std::vector<std::string> lines = listingLines(dir.path());
  if (static_cast<int>(lines.size()) != kRecords) throw std::runtime_error("records missing");
  const std::filesystem::path linesFile = dir.path() / "lines.txt";
  {
    std::ofstream out(linesFile, std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
  }

  // The runs interleave, so that a busy moment of the machine falls on all of them alike.
  const bench::RawPaths paths(dir.path() / "NV" / "AIRCRAFT");
  bench::TerminalListing listing(dir.path(), program, kRecords);
  bench::TerminalCat cat(linesFile);
  std::vector<double> whole, headless, cats, listings;
  std::size_t sink = 0;
  for (int i = 0; i < runs; ++i) {
    whole.push_back(bench::secondsOf(
        [&] { sink += bench::rawWholeFiles(paths, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"); }));
    headless.push_back(headlessListing(dir.path()));
    cats.push_back(cat.once());
    listings.push_back(listing.once());
    std::printf(
        "  run %d: listing %.3f s (window whole %.3f s; program CPU %.3f s, terminal CPU %.3f s), "
        "cat %.3f s, files read once %.4f s, headless listing %.3f s\n",
        i + 1, listings.back(), listing.windowOpened, listing.programCpu, listing.terminalCpu,
        cats.back(), whole.back(), headless.back());
  }
  const double listTime = bench::median(listings);
  const double catTime = bench::median(cats);
  const double wholeTime = bench::median(whole);
  const double ratio = listTime / (catTime + wholeTime);
  std::printf("listing (F1 to the statistics window's first frame): %.3f s\n", listTime);
  std::printf("cat of the same %d lines:               %.3f s\n", kRecords, catTime);
  std::printf("each file read once:                    %.4f s\n", wholeTime);
  std::printf("(the listing on the headless console:   %.3f s)\n", bench::median(headless));
  std::printf("ratio listing / (cat + files read once): %.2f (goal <= %.2f)\n", ratio, kGoal);
  if (sink == 0) std::printf("(nothing read)\n");
  return ratio <= kGoal ? 0 : 1;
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
