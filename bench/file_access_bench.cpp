// File access at its raw cost: a database of 9,997 records all filed under C, and
//   (a)  a bare loop of system calls that does for each entry what the name scan must do: test,
//        open, read and close RECORD.IDX, then AIRCRAFT.DAT;
//   (b)  the name scan itself (lookupSelection with a prefix that matches none) through the data
//        layer on the headless backend and the host file system;
//   (a2) the bare loop in the form of the full listing: two passes over every letter file, the
//        second in name order;
//   (c)  those two passes through the data layer (the walk's snapshot and loadEntry, as the
//        listing reads them; the listing's screen output is left out);
//   (a3) the bare loop of a GET by name prefix on a second database of 4,000 entries under C, one
//        of which matches: the scan's file work, then the match read again;
//   (d)  that GET on the record screen: getRecord with the prefix typed at its prompt, the
//        record shown and the editor left with Escape.
// Prints the best of several runs of each and the ratios (b)/(a), (c)/(a2) and (d)/(a3).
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

// --- The bare loop: the system calls the access pattern requires, nothing else ---

[[noreturn]] void fail(const char* what, const std::string& path) {
  throw std::runtime_error(std::string(what) + " " + path + ": " + std::strerror(errno));
}

std::int16_t valueOf(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

struct BarePaths {
  std::string index;
  std::string data;
  std::vector<std::string> letters;  // A to Z
};

// Reads `length` bytes at `offset` of `path` the way one record operation does.
void testOpenReadClose(const std::string& path, void* out, std::size_t length, off_t offset) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) fail("stat", path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("open", path);
  if (::pread(fd, out, length, offset) < 0) fail("pread", path);
  ::close(fd);
}

// One record read: the slot from RECORD.IDX, then the record from AIRCRAFT.DAT.
std::string bareReadName(const BarePaths& paths, int number) {
  std::uint8_t slot[2] = {0, 0};
  testOpenReadClose(paths.index, slot, 2, off_t(number - 1) * 2);
  std::uint8_t record[kRecordLength] = {};
  testOpenReadClose(paths.data, record, kRecordLength,
                    off_t(valueOf(slot) - 1) * off_t(kRecordLength));
  return std::string(reinterpret_cast<const char*>(record), 20);
}

// The entries of one letter file, read one record at a time from an open descriptor.
std::vector<int> bareEntries(const std::string& path, int fd) {
  std::uint8_t bytes[2] = {0, 0};
  if (::pread(fd, bytes, 2, 0) < 0) fail("pread", path);
  std::vector<int> entries;
  for (int k = 2; k <= valueOf(bytes); ++k) {
    std::uint8_t entry[2] = {0, 0};
    if (::pread(fd, entry, 2, off_t(k - 1) * 2) < 0) fail("pread", path);
    entries.push_back(valueOf(entry));
  }
  return entries;
}

int bareScan(const BarePaths& paths, const std::string& prefix, int* lastMatch = nullptr) {
  const std::string& path = paths.letters[kLetter - 'A'];
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("open", path);
  int matches = 0;
  for (int number : bareEntries(path, fd)) {
    if (!bareReadName(paths, number).starts_with(prefix)) continue;
    ++matches;
    if (lastMatch) *lastMatch = number;
  }
  ::close(fd);
  return matches;
}

// GET's file work: the scan, then its one match read again to load it.
int bareGet(const BarePaths& paths, const std::string& prefix) {
  int match = 0;
  if (bareScan(paths, prefix, &match) != 1) throw std::runtime_error("no single match");
  return static_cast<int>(bareReadName(paths, match).size());
}

// Name order of one letter's entries, as the listing sorts them.
std::vector<std::size_t> nameOrder(const std::vector<std::string>& names) {
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
  return order;
}

std::size_t bareTwoPasses(const BarePaths& paths) {
  std::size_t listed = 0;
  for (const std::string& path : paths.letters) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("open", path);
    const std::vector<int> numbers = bareEntries(path, fd);
    std::vector<std::string> names;
    for (int number : numbers) names.push_back(bareReadName(paths, number));
    for (std::size_t i : nameOrder(names)) listed += bareReadName(paths, numbers[i]).size();
    ::close(fd);
  }
  return listed;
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
  if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp", pattern);
  const fs::path root = pattern;
  struct Cleanup {
    fs::path root;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  } cleanup{root};

  const fs::path directory = buildDatabase(root, kEntries);
  BarePaths paths{(directory / "RECORD.IDX").string(), (directory / "AIRCRAFT.DAT").string(), {}};
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    paths.letters.push_back((directory / (std::string(1, letter) + ".IDX")).string());
  }

  HeadlessBackend backend;
  HostFileSystem files(root);
  Devices devices{backend, backend, backend, backend, backend, files, backend};
  Program program(devices);  // data directory C:\NV\AIRCRAFT\, that is root/NV/AIRCRAFT

  // The GET case's database, in a directory of its own.
  const fs::path getRoot = root / "get";
  const fs::path getDirectory = buildDatabase(getRoot, kGetEntries);
  BarePaths getPaths{
      (getDirectory / "RECORD.IDX").string(), (getDirectory / "AIRCRAFT.DAT").string(), {}};
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    getPaths.letters.push_back((getDirectory / (std::string(1, letter) + ".IDX")).string());
  }
  const std::string getPrefix = fleetName(kGetEntries + 1);  // the last entry's whole name
  HostFileSystem getFiles(getRoot);
  Devices getDevices{backend, backend, backend, backend, backend, getFiles, backend};
  Program getProgram(getDevices);
  drawRecordScreen(getProgram);

  // Directories older than a kept listing needs, as on a database in daily use.
  std::this_thread::sleep_for(DirectoryNames::kCoarseSettle);

  std::size_t sink = 0;
  const double a =
      bestOf(runs, [&] { sink += static_cast<std::size_t>(bareScan(paths, kAbsentPrefix)); });
  const double b = bestOf(runs, [&] { scanThroughDataLayer(program); });
  const double a2 = bestOf(runs, [&] { sink += bareTwoPasses(paths); });
  const double c = bestOf(runs, [&] { sink += twoPassesThroughDataLayer(program); });
  const double a3 =
      bestOf(runs, [&] { sink += static_cast<std::size_t>(bareGet(getPaths, getPrefix)); });
  const double d = bestOf(runs, [&] { getOnTheRecordScreen(getProgram, backend, getPrefix); });

  std::printf("%d entries under %c, best of %d runs (checksum %zu)\n", kEntries, kLetter, runs,
              sink % 1000);
  auto line = [](const char* label, double seconds, int reads) {
    std::printf("  %-44s %8.3f s  %7.1f us a record read\n", label, seconds, seconds * 1e6 / reads);
  };
  line("(a)  bare loop, one letter", a, kEntries);
  line("(b)  name scan through the data layer", b, kEntries);
  line("(a2) bare loop, two passes over A to Z", a2, 2 * kEntries);
  line("(c)  listing passes through the data layer", c, 2 * kEntries);
  line("(a3) bare loop, GET of one of 4,000 under C", a3, kGetEntries + 1);
  line("(d)  GET by prefix on the record screen", d, kGetEntries + 1);
  std::printf("  (b)/(a)  = %.2f   (goal at most 1.0)\n", b / a);
  std::printf("  (c)/(a2) = %.2f   (goal at most 1.0)\n", c / a2);
  std::printf("  (d)/(a3) = %.2f   (goal at most 1.0)\n", d / a3);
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
