// What the benchmarks share: timing, and the floors every figure is held against. A floor is raw
// system calls measured in the same run, never the program's own code:
//   - the prescribed model: a letter file opened once and read one 2-byte entry at a time, and
//     for every record read a test (stat), open, read and close of RECORD.IDX, then the same of
//     AIRCRAFT.DAT; the full listing reads every record twice, the second time in name order;
//   - whole files: open, one read of the whole file, close, for each file an operation needs.
// Also the full listing run in the real program on a pseudo-terminal behind libvterm.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
#include <iterator>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/e2e/vterm_harness.h"

namespace acdir::bench {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;
using namespace std::chrono_literals;

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline double secondsOf(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return Seconds(Clock::now() - start).count();
}

[[noreturn]] inline void failRaw(const char* what, const std::string& path) {
  throw std::runtime_error(std::string(what) + " " + path + ": " + std::strerror(errno));
}

// The data files of one aircraft data directory, as host paths.
struct RawPaths {
  explicit RawPaths(const std::filesystem::path& directory)
      : index((directory / "RECORD.IDX").string()), data((directory / "AIRCRAFT.DAT").string()) {
    for (int i = 0; i < 26; ++i) {
      letters[static_cast<std::size_t>(i)] =
          (directory / (std::string(1, static_cast<char>('A' + i)) + ".IDX")).string();
    }
  }
  std::string index;
  std::string data;
  std::array<std::string, 26> letters;
  const std::string& letter(char c) const { return letters[static_cast<std::size_t>(c - 'A')]; }
};

inline int rawValue(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

// One record operation of the prescribed model: test, open, read, close.
inline void rawTestOpenReadClose(const std::string& path, void* out, std::size_t length,
                                 off_t offset) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) failRaw("stat", path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) failRaw("open", path);
  if (::pread(fd, out, length, offset) < 0) failRaw("pread", path);
  ::close(fd);
}

// One record read of the prescribed model: the slot from RECORD.IDX, then the record; its name.
inline std::string rawReadName(const RawPaths& paths, int number) {
  std::uint8_t slot[2] = {0, 0};
  rawTestOpenReadClose(paths.index, slot, 2, off_t(number - 1) * 2);
  std::uint8_t record[236] = {};
  rawTestOpenReadClose(paths.data, record, sizeof record, off_t(rawValue(slot) - 1) * 236);
  return std::string(reinterpret_cast<const char*>(record), 20);
}

// A letter file's entries the prescribed way: opened once, one 2-byte read per record.
inline std::vector<int> rawLetterEntries(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) failRaw("open", path);
  std::uint8_t bytes[2] = {0, 0};
  if (::pread(fd, bytes, 2, 0) < 0) failRaw("pread", path);
  std::vector<int> entries;
  for (int k = 2; k <= rawValue(bytes); ++k) {
    std::uint8_t entry[2] = {0, 0};
    if (::pread(fd, entry, 2, off_t(k - 1) * 2) < 0) failRaw("pread", path);
    entries.push_back(rawValue(entry));
  }
  ::close(fd);
  return entries;
}

// The name scan's floor: every entry of one letter file read, its name compared.
inline int rawPrescribedScan(const RawPaths& paths, char letter, const std::string& prefix) {
  int matches = 0;
  for (int number : rawLetterEntries(paths.letter(letter))) {
    if (rawReadName(paths, number).starts_with(prefix)) ++matches;
  }
  return matches;
}

// The full listing's floor: per letter, every record read for its name, then again in name order.
inline std::size_t rawPrescribedListing(const RawPaths& paths) {
  std::size_t listed = 0;
  for (const std::string& path : paths.letters) {
    const std::vector<int> numbers = rawLetterEntries(path);
    std::vector<std::string> names;
    for (int number : numbers) names.push_back(rawReadName(paths, number));
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    for (std::size_t i : order) listed += rawReadName(paths, numbers[i]).size();
  }
  return listed;
}

// A whole file: open, read to the end in one call (a second one finds the end), close.
inline std::size_t rawWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) failRaw("open", path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) failRaw("fstat", path);
  std::vector<char> bytes(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t done = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
    if (n < 0) failRaw("pread", path);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
    if (done == bytes.size()) bytes.resize(bytes.size() * 2);
  }
  ::close(fd);
  return done;
}

// The whole-file floor of an operation that needs RECORD.IDX, AIRCRAFT.DAT and `letters`.
inline std::size_t rawWholeFiles(const RawPaths& paths, const std::string& letters) {
  std::size_t bytes = rawWholeFile(paths.index) + rawWholeFile(paths.data);
  for (char c : letters) bytes += rawWholeFile(paths.letter(c));
  return bytes;
}

// Runs a program to its end with its output thrown away (stderr kept in `errors`); its exit
// status.
inline int runQuietly(const std::vector<std::string>& argv, std::string* errors = nullptr) {
  char errorFile[] = "/tmp/acdir-bench-err-XXXXXX";
  const int err = ::mkstemp(errorFile);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (errors) {
    std::ifstream in(errorFile);
    errors->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ::close(err);
  ::unlink(errorFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The CPU time (user and system) a process has used so far, from /proc.
inline double cpuSeconds(pid_t pid) {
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

inline void requireScreen(bool ok, const char* what, const e2e::VtermHarness& h) {
  if (ok) return;
  throw std::runtime_error(std::string(what) + "\n" + h.screenText());
}

// The program in a terminal at the search menu (SCREEN ONLY), started in `directory`, for timing
// F1 to the statistics window again and again.
class TerminalListing {
 public:
  TerminalListing(const std::filesystem::path& directory, const std::string& program, int records)
      : records_(records), h_(options(directory, program)) {
    requireScreen(h_.waitForText("EXIT TO DOS", 60s), "no main menu", h_);
    h_.waitQuiet(200ms);
    h_.sendBytes("2");
    requireScreen(h_.waitForText(" 3  MAIN MENU", 10s), "no report choice", h_);
    h_.waitQuiet(200ms);
    h_.sendBytes("1");  // SCREEN ONLY
  }

  // One listing; `atStart` runs just before F1 is sent, `atEnd` as the statistics window is seen.
  double once(const std::function<void()>& atStart = {}, const std::function<void()>& atEnd = {},
              std::chrono::seconds limit = 3600s) {
    requireScreen(h_.waitForText("F1 = LIST ALPHABETICALLY", 10s), "no search menu", h_);
    h_.waitQuiet(200ms);
    const double programBefore = cpuSeconds(h_.pid());
    const double terminalBefore = cpuSeconds(getpid());
    if (atStart) atStart();
    const auto start = Clock::now();
    h_.sendKey(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
    requireScreen(h_.waitForText("[ Any Key to Continue ]", limit), "no statistics window", h_);
    const double seconds = Seconds(Clock::now() - start).count();
    if (atEnd) atEnd();
    programCpu = cpuSeconds(h_.pid()) - programBefore;
    terminalCpu = cpuSeconds(getpid()) - terminalBefore;
    char matched[64];
    std::snprintf(matched, sizeof matched, "Matched Records =  %d ", records_);
    requireScreen(h_.screenText().find(matched) != std::string::npos, "not every record listed",
                  h_);
    h_.sendBytes("x");
    return seconds;
  }
  double programCpu = 0;   // of the last run
  double terminalCpu = 0;  // this process's, reading the terminal, in the last run

 private:
  static e2e::VtermHarness::Options options(const std::filesystem::path& directory,
                                            const std::string& program) {
    e2e::VtermHarness::Options o;
    o.argv = {program};
    o.workingDirectory = directory.string();
    return o;
  }
  int records_;
  e2e::VtermHarness h_;
};

// A shell in the same kind of terminal that cats a file of lines on each request.
class TerminalCat {
 public:
  explicit TerminalCat(const std::filesystem::path& linesFile) : h_(options(linesFile)) {
    h_.waitQuiet(200ms);
  }
  double once() {
    const std::string n = std::to_string(++runs_);
    const auto start = Clock::now();
    h_.sendBytes(n + "\n");
    requireScreen(h_.waitForText("CAT-DONE-" + n, 600s), "cat did not finish", h_);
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

}  // namespace acdir::bench
