// File access against its physical floor: a database of 9,997 records all filed under C, and
//   (a)  the floor of the name scan: RECORD.IDX, AIRCRAFT.DAT and C.IDX each read once
//        (bench/raw_floors.h);
//   (b)  the name scan itself (lookupSelection with a prefix that matches none) through the data
//        layer on the headless backend and the host file system;
//   (a2) the floor of the full listing: every file of the database read once;
//   (c)  the listing's two passes through the data layer (the walk's snapshot and loadEntry, as
//        the listing reads them; the listing's screen output is left out);
//   (a3) the floor of a GET by name prefix on a second database of 4,000 entries under C, one of
//        which matches: its three files read once;
//   (d)  that GET on the record screen: getRecord with the prefix typed at its prompt, the
//        record shown and the editor left with Escape.
// Prints the best of several runs of each and the ratios (b)/(a), (c)/(a2) and (d)/(a3): how
// many times its floor each operation costs.
//
// Run by hand: build/bench/acdir_file_bench [runs]
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/raw_floors.h"
#include "data/letter_index.h"
#include "data/letter_walk.h"
#include "data/record_file.h"
#include "data/record_layout.h"
#include "platform/directory_names.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "records/record_lookup.h"
#include "records/record_screen.h"
#include "records/record_selection.h"
#include "shell/program_state.h"
#include "testkit/headless.h"

namespace acdir {
namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 9997;  // record numbers 2 to 9998, at positions 2 to 9998
constexpr char kLetter = 'C';
constexpr const char* kAbsentPrefix = "CZZZ";
constexpr int kGetEntries = 4000;  // the GET case: record numbers 2 to 4001

void appendInt16(std::string& out, int value) {
  const std::array<std::uint8_t, 2> bytes = encodeInt16(static_cast<std::int16_t>(value));
  out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

const std::array<std::string, 2> kMakers = {"CESSNA", "CIRRUS"};

// A fleet of light aircraft under one letter, names with registrations.
std::string fleetName(int number) {
  static const char* const kTypes[] = {"CESSNA 172 N", "CESSNA 152 N", "CITABRIA N",
                                       "CIRRUS SR22 N", "CHAMPION 7EC N"};
  return kTypes[number % 5] + std::to_string(10000 + number);
}

// The data directory NV/AIRCRAFT below `root`: RECORD.IDX, AIRCRAFT.DAT and the 26 letter files,
// with record numbers 2 to entries + 1 filed under C.
fs::path buildDatabase(const fs::path& root, int entries) {
  const fs::path directory = root / "NV" / "AIRCRAFT";
  fs::create_directories(directory);
  const int last = entries + 1;

  std::string index;
  appendInt16(index, last);  // lastPosition
  for (int n = 2; n <= 9999; ++n) appendInt16(index, n <= last ? n : 0);
  writeFile(directory / "RECORD.IDX", index);

  std::string data(kRecordLength, '\0');  // position 1 carries no meaning
  for (int n = 2; n <= last; ++n) {
    RecordValues values;
    values[field::kAircraftName - 1] = fleetName(n);
    values[field::kEngines - 1] = std::to_string(n % 7 == 0 ? 2 : 1);
    values[field::kManufacturer - 1] = kMakers[n % 5 == 3 ? 1 : 0];
    values[field::kYearBuilt - 1] = std::to_string(1960 + n % 60);
    values[field::kSmoh - 1] = std::to_string(n % 2000);
    values[field::kUserNotes - 1] = "HANGAR " + std::to_string(n % 40);
    const AircraftRecord record = encodeRecord(values);
    data.append(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
  }
  writeFile(directory / "AIRCRAFT.DAT", data);

  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string letters;
    if (letter == kLetter) {
      appendInt16(letters, last);
      for (int n = 2; n <= last; ++n) appendInt16(letters, n);
    } else {
      appendInt16(letters, 1);
    }
    writeFile(directory / (std::string(1, letter) + ".IDX"), letters);
  }
  return directory;
}

// Name order of one letter's entries, as the listing sorts them.
std::vector<std::size_t> nameOrder(const std::vector<std::string>& names) {
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
  return order;
}

// --- The same work through the data layer ---

void scanThroughDataLayer(Program& p) {
  p.workingRecord.recordNumber = 0;
  p.lineEntry.typedText = kAbsentPrefix;
  lookupSelection(p, p.records);
  if (p.workingRecord.recordNumber != 0) throw std::runtime_error("the scan found a match");
}

// GET on the record screen: the prefix typed at the prompt; the editor, once it has the record,
// is left with Escape (after a pause, so that its drop of a typed-ahead key finds none).
void getOnTheRecordScreen(Program& p, HeadlessBackend& backend, const std::string& prefix) {
  backend.pushText(prefix);
  backend.pushKey(keys::kEnter);
  backend.pushDelay(std::chrono::milliseconds(50));
  backend.pushKey(keys::kEscape);
  getRecord(p, p.records);
  if (p.workingRecord.recordNumber != kGetEntries + 1) throw std::runtime_error("GET chose none");
}

std::size_t twoPassesThroughDataLayer(Program& p) {
  WorkingRecord& w = p.workingRecord;
  std::size_t listed = 0;
  std::vector<std::string> paths;
  for (char letter = 'A'; letter <= 'Z'; ++letter) paths.push_back(*letterFileFor(p, letter));
  WalkSnapshot snapshot = readWalkSnapshot(p, paths);
  for (std::size_t letter = 0; letter < paths.size(); ++letter) {
    std::vector<std::int16_t> numbers;
    std::vector<std::string> names;
    for (std::int16_t number : snapshot.entriesOf(letter)) {
      if (loadEntry(p, snapshot, number) == EntryRecord::kLoaded) {
        numbers.push_back(number);
        names.push_back(w.values[field::kAircraftName - 1]);
      }
    }
    for (std::size_t i : nameOrder(names)) {
      if (loadEntry(p, snapshot, numbers[i]) == EntryRecord::kLoaded) {
        listed += w.values[field::kAircraftName - 1].size();
      }
    }
  }
  return listed;
}

// Best wall time of `runs` runs of `work`, in seconds.
double bestOf(int runs, const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

int run(int runs) {
  std::string pattern = (fs::temp_directory_path() / "acdir-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) bench::failRaw("mkdtemp", pattern);
  const fs::path root = pattern;
  struct Cleanup {
    fs::path root;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  } cleanup{root};

  const fs::path directory = buildDatabase(root, kEntries);
  const bench::RawPaths paths(directory);

  HeadlessBackend backend;
  HostFileSystem files(root);
  Devices devices{backend, backend, backend, backend, backend, files, backend};
  Program program(devices);  // data directory C:\NV\AIRCRAFT\, that is root/NV/AIRCRAFT

  // The GET case's database, in a directory of its own.
  const fs::path getRoot = root / "get";
  const fs::path getDirectory = buildDatabase(getRoot, kGetEntries);
  const bench::RawPaths getPaths(getDirectory);
  const std::string getPrefix = fleetName(kGetEntries + 1);  // the last entry's whole name
  HostFileSystem getFiles(getRoot);
  Devices getDevices{backend, backend, backend, backend, backend, getFiles, backend};
  Program getProgram(getDevices);
  drawRecordScreen(getProgram);

  // Directories older than a kept listing needs, as on a database in daily use.
  std::this_thread::sleep_for(DirectoryNames::kCoarseSettle);

  std::size_t sink = 0;
  const std::string scanned(1, kLetter);
  const double a = bestOf(runs, [&] { sink += bench::rawWholeFiles(paths, scanned); });
  const double b = bestOf(runs, [&] { scanThroughDataLayer(program); });
  const double a2 =
      bestOf(runs, [&] { sink += bench::rawWholeFiles(paths, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"); });
  const double c = bestOf(runs, [&] { sink += twoPassesThroughDataLayer(program); });
  const double a3 = bestOf(runs, [&] { sink += bench::rawWholeFiles(getPaths, scanned); });
  const double d = bestOf(runs, [&] { getOnTheRecordScreen(getProgram, backend, getPrefix); });

  std::printf("%d entries under %c, best of %d runs (checksum %zu)\n", kEntries, kLetter, runs,
              sink % 1000);
  auto line = [](const char* label, double seconds, int reads) {
    std::printf("  %-50s %9.5f s  %7.2f us a record\n", label, seconds, seconds * 1e6 / reads);
  };
  line("(a)  floor: the scan's files read once", a, kEntries);
  line("(b)  name scan through the data layer", b, kEntries);
  line("(a2) floor: every file read once", a2, kEntries);
  line("(c)  listing passes through the data layer", c, kEntries);
  line("(a3) floor: GET's files read once (4,000 under C)", a3, kGetEntries + 1);
  line("(d)  GET by prefix on the record screen", d, kGetEntries + 1);
  std::printf("  (b)/(a)  = %.2f   times its floor\n", b / a);
  std::printf("  (c)/(a2) = %.2f   times its floor\n", c / a2);
  std::printf("  (d)/(a3) = %.2f   times its floor\n", d / a3);
  return 0;
}

}  // namespace
}  // namespace acdir

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  try {
    return acdir::run(runs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "acdir_file_bench: %s\n", e.what());
    return 1;
  }
}
