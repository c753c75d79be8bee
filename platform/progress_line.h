// A stopwatch, and a progress line for long runs of a tool: "PROGRAM: DONE of TOTAL rows, RATE rows
// a second", rewritten in place (carriage return) on standard error at most five times a second,
// from the first second of the run on, and erased at the end. Shown only when asked for (standard
// error is a terminal); otherwise nothing is written.
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace acdir {

// The time since it was made (or last restarted), by the steady clock.
class Stopwatch {
 public:
  std::chrono::steady_clock::duration elapsed() const {
    return std::chrono::steady_clock::now() - start_;
  }
  void restart() { start_ = std::chrono::steady_clock::now(); }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class ProgressLine {
 public:
  ProgressLine(std::ostream& err, std::string_view program, std::size_t total, bool shown);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { finish(); }

  void update(std::size_t done);
  // Erases the line if it was shown.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& err_;
  std::string program_;
  std::size_t total_;
  bool shown_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
  std::size_t width_ = 0;  // of the line on the terminal, 0 when none is there
};

}  // namespace acdir
