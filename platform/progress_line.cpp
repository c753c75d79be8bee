// The progress line, timed by the steady clock.
#include "platform/progress_line.h"

#include <ostream>

namespace acdir {

ProgressLine::ProgressLine(std::ostream& err, std::string_view program, std::size_t total,
                           bool shown)
    : err_(err), program_(program), total_(total), shown_(shown) {}

void ProgressLine::update(std::size_t done) {
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200)) {
    return;
  }
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const auto rate = static_cast<std::size_t>(static_cast<double>(done) / seconds);
  std::string text = program_ + ": " + std::to_string(done) + " of " + std::to_string(total_) +
                     " rows, " + std::to_string(rate) + " rows a second";
  const std::size_t width = text.size();
  if (text.size() < width_) text.append(width_ - text.size(), ' ');
  err_ << '\r' << text << std::flush;
  width_ = width;
}

void ProgressLine::finish() {
  if (width_ == 0) return;
  err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  width_ = 0;
}

}  // namespace acdir
