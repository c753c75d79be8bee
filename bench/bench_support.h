// What the benchmarks share: timing, the floors every figure is held against (bench/raw_floors.h),
// the full listing run in the real program on a pseudo-terminal behind libvterm, and `cat` of its
// lines in the same kind of terminal.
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

#include "bench/raw_floors.h"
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
