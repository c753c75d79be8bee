// A progress line for long runs of a tool: "PROGRAM: DONE of TOTAL rows, RATE rows a second",
// rewritten in place (carriage return) on standard error at most five times a second, from the
// first second of the run on, and erased at the end. Shown only when asked for (standard error
// is a terminal); otherwise nothing is written.
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace acdir {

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
