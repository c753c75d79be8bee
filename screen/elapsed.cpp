// Elapsed time between two clock times, borrowing from minutes, hours and the day as needed.
#include "screen/elapsed.h"

#include <cstdio>

namespace acdir {
namespace {

// The number in text[from, from + 2); non-digits count as 0.
int twoDigits(std::string_view text, std::size_t from) {
  int value = 0;
  for (std::size_t i = from; i < from + 2 && i < text.size(); ++i) {
    char c = text[i];
    value = value * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
  }
  return value;
}

}  // namespace

std::string elapsedText(std::string_view start, std::string_view end) {
  int s = twoDigits(end, 6) - twoDigits(start, 6);
  int m = twoDigits(end, 3) - twoDigits(start, 3);
  int h = twoDigits(end, 0) - twoDigits(start, 0);
  if (s < 0) {
    s += 60;
    --m;
  }
  if (m < 0) {
    m += 60;
    --h;
  }
  if (h < 0) h += 24;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", h % 100, m % 100, s % 100);
  return buffer;
}

}  // namespace acdir
