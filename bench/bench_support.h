// What the benchmarks share: timing, and the floors every figure is held against. A floor is the
// physical cost of the operation's file work, in raw system calls measured in the same run, never
// the program's own code: each file the operation needs opened once, the bytes it needs read in
// one read (a whole file where it needs all of it), the bytes it changes written in place, each
// written file synced, and closed. The floors that write put back the bytes that are there, so
// that the database stays as it was. Also the full listing run in the real program on a
// pseudo-terminal behind libvterm, and `cat` of its lines in the same kind of terminal.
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

// The data files of one aircraft data directory: the directory's host path and the files' names.
struct RawPaths {
  explicit RawPaths(const std::filesystem::path& where) : directory(where.string()) {
    for (int i = 0; i < 26; ++i) {
      letters[static_cast<std::size_t>(i)] = std::string(1, static_cast<char>('A' + i)) + ".IDX";
    }
  }
  std::string directory;
  std::string index = "RECORD.IDX";
  std::string data = "AIRCRAFT.DAT";
  std::array<std::string, 26> letters;
  const std::string& letter(char c) const { return letters[static_cast<std::size_t>(c - 'A')]; }
};

inline int rawValue(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

// The data directory held open (O_PATH) for the length of one floor, its files opened through
// it: only its own open walks the path, as a program that holds the directory open does.
class RawDirectory {
 public:
  explicit RawDirectory(const RawPaths& paths) : path_(paths.directory) {
    fd_ = ::open(paths.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) failRaw("open", paths.directory);
  }
  ~RawDirectory() { ::close(fd_); }
  RawDirectory(const RawDirectory&) = delete;
  RawDirectory& operator=(const RawDirectory&) = delete;
  int fd() const { return fd_; }
  std::string pathOf(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  int fd_ = -1;
};

// One file opened for a floor, closed (and synced, when written) at the end.
class RawFile {
 public:
  RawFile(const RawDirectory& directory, const std::string& name, int flags)
      : path_(directory.pathOf(name)) {
    fd_ = ::openat(directory.fd(), name.c_str(), flags | O_CLOEXEC, 0644);
    if (fd_ < 0) failRaw("open", path_);
  }
  ~RawFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;
  std::vector<std::uint8_t> read(off_t offset, std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    const ssize_t n = ::pread(fd_, bytes.data(), length, offset);
    if (n < 0) failRaw("pread", path_);
    bytes.resize(static_cast<std::size_t>(n));
    return bytes;
  }
  // The whole file: large reads until one finds the end (no stat of the file).
  std::size_t readWhole() {
    std::vector<char> bytes(std::size_t{1} << 16);
    std::size_t done = 0;
    for (;;) {
      const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, off_t(done));
      if (n < 0) failRaw("pread", path_);
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
      if (done == bytes.size()) bytes.resize(bytes.size() * 4);
    }
    return done;
  }
  void write(off_t offset, const std::vector<std::uint8_t>& bytes) {
    if (::pwrite(fd_, bytes.data(), bytes.size(), offset) != static_cast<ssize_t>(bytes.size())) {
      failRaw("pwrite", path_);
    }
    written_ = true;
  }
  // Puts back `length` bytes of `from` (read before, as part of the floor) at `offset`.
  void rewrite(off_t offset, const std::vector<std::uint8_t>& from, std::size_t at,
               std::size_t length) {
    write(offset,
          std::vector<std::uint8_t>(from.begin() + static_cast<std::ptrdiff_t>(at),
                                    from.begin() + static_cast<std::ptrdiff_t>(at + length)));
  }
  void close() {
    if (written_ && ::fsync(fd_) != 0) failRaw("fsync", path_);
    if (::close(fd_) != 0) failRaw("close", path_);
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool written_ = false;
};

// The floor of reading RECORD.IDX, AIRCRAFT.DAT and `letters` whole, each once.
inline std::size_t rawWholeFiles(const RawPaths& paths, const std::string& letters) {
  const RawDirectory directory(paths);
  std::size_t bytes = 0;
  auto whole = [&](const std::string& name) {
    RawFile file(directory, name, O_RDONLY);
    bytes += file.readWhole();
    file.close();
  };
  whole(paths.index);
  whole(paths.data);
  for (char c : letters) whole(paths.letter(c));
  return bytes;
}

// The floor of reading record `number`: its slot in RECORD.IDX, its 236 bytes in AIRCRAFT.DAT.
inline std::size_t rawRecordRead(const RawPaths& paths, int number) {
  const RawDirectory directory(paths);
  RawFile index(directory, paths.index, O_RDONLY);
  const std::vector<std::uint8_t> slot = index.read(off_t(number - 1) * 2, 2);
  index.close();
  RawFile data(directory, paths.data, O_RDONLY);
  const int position = slot.size() == 2 ? rawValue(slot.data()) : 0;
  const std::size_t got = data.read(off_t(std::max(position, 1) - 1) * 236, 236).size();
  data.close();
  return got;
}

// The floor of a DELETE of `number` from the letter file of `letter`: the slot read and written,
// the letter file read whole and its moved entry and count written; both synced.
inline std::size_t rawDelete(const RawPaths& paths, int number, char letter) {
  const RawDirectory directory(paths);
  RawFile index(directory, paths.index, O_RDWR);
  const std::vector<std::uint8_t> slot = index.read(off_t(number - 1) * 2, 2);
  index.rewrite(off_t(number - 1) * 2, slot, 0, slot.size());
  index.close();
  RawFile entries(directory, paths.letter(letter), O_RDWR);
  const std::vector<std::uint8_t> all = entries.read(0, 1 << 16);
  const std::size_t last = all.size() >= 4 ? all.size() - 2 : 0;
  entries.rewrite(off_t(last), all, last, 2);
  entries.rewrite(0, all, 0, 2);
  entries.close();
  return all.size();
}

// The floor of storing a new record `number` under `letter` (after `freeNumberRead`, the ADD's
// read of the number's slot, when asked): RECORD.IDX's count and the slot read and written, the
// record written at the end of AIRCRAFT.DAT, the letter file's count read and its entry and
// count written; all three synced. (The writes land on the last record and the last entry in
// place, of the same length, so that the database stays as it is.)
inline std::size_t rawStore(const RawPaths& paths, int number, char letter,
                            bool freeNumberRead = false) {
  const RawDirectory directory(paths);
  if (freeNumberRead) {
    RawFile index(directory, paths.index, O_RDONLY);
    index.read(off_t(number - 1) * 2, 2);
    index.close();
  }
  RawFile index(directory, paths.index, O_RDWR);
  const std::vector<std::uint8_t> head = index.read(0, 2);
  const std::vector<std::uint8_t> slot = index.read(off_t(number - 1) * 2, 2);
  index.rewrite(0, head, 0, head.size());
  index.rewrite(off_t(number - 1) * 2, slot, 0, slot.size());
  index.close();
  RawFile data(directory, paths.data, O_RDWR);
  const off_t end = off_t(std::max(rawValue(head.data()), 2) - 1) * 236;
  const std::vector<std::uint8_t> record = data.read(end, 236);
  data.rewrite(end, record, 0, record.size());
  data.close();
  RawFile entries(directory, paths.letter(letter), O_RDWR);
  const std::vector<std::uint8_t> count = entries.read(0, 2);
  const off_t last = count.size() == 2 ? off_t(std::max(rawValue(count.data()), 1) - 1) * 2 : 0;
  const std::vector<std::uint8_t> entry = entries.read(last, 2);
  entries.rewrite(last, entry, 0, entry.size());
  entries.rewrite(0, count, 0, count.size());
  entries.close();
  return record.size();
}

// The floor of writing a database of the files and sizes `sizes` into the new directory
// `directory`: each file created, written in one write, synced and closed.
inline std::size_t rawWriteFiles(const std::filesystem::path& directory,
                                 const std::vector<std::pair<std::string, std::size_t>>& sizes) {
  std::filesystem::create_directories(directory);
  const RawDirectory held(RawPaths{directory});
  std::size_t bytes = 0;
  for (const auto& [name, size] : sizes) {
    RawFile out(held, name, O_RDWR | O_CREAT | O_TRUNC);
    out.write(0, std::vector<std::uint8_t>(size, 0));
    out.close();
    bytes += size;
  }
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

  // One listing, timed from F1 to the statistics window's first frame (its box at the centre
  // of the list area; the window then grows in paced frames, which `windowOpened` times to its
  // "[ Any Key to Continue ]"). `atStart` runs just before F1 is sent, `atEnd` as the window is
  // seen whole.
  double once(const std::function<void()>& atStart = {}, const std::function<void()>& atEnd = {},
              std::chrono::seconds limit = 3600s) {
    requireScreen(h_.waitForText("F1 = LIST ALPHABETICALLY", 10s), "no search menu", h_);
    h_.waitQuiet(200ms);
    const double programBefore = cpuSeconds(h_.pid());
    const double terminalBefore = cpuSeconds(getpid());
    if (atStart) atStart();
    const auto start = Clock::now();
    h_.sendKey(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
    requireScreen(h_.waitUntil([&] { return windowFrameShown(); }, limit), "no statistics window",
                  h_);
    const double seconds = Seconds(Clock::now() - start).count();
    requireScreen(h_.waitForText("[ Any Key to Continue ]", limit), "no statistics window", h_);
    windowOpened = Seconds(Clock::now() - start).count();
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
  double windowOpened = 0;  // of the last run: F1 to the window drawn whole
  double programCpu = 0;    // of the last run
  double terminalCpu = 0;   // this process's, reading the terminal, in the last run

 private:
  // A line of a box in column 40 of rows 8 to 12, where the list lines have only text: the
  // statistics window's frame, growing from the centre.
  bool windowFrameShown() const {
    for (int row = 8; row <= 12; ++row) {
      const std::string text = h_.cell(row, 40).text;
      // U+2500 to U+257F, the box-drawing characters: E2 94 80 to E2 95 BF in UTF-8.
      if (text.size() == 3 && static_cast<unsigned char>(text[0]) == 0xE2 &&
          (static_cast<unsigned char>(text[1]) == 0x94 ||
           static_cast<unsigned char>(text[1]) == 0x95)) {
        return true;
      }
    }
    return false;
  }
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
