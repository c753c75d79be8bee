// The terminal the program was started in cannot show its screen: a terminal type without
// cursor addressing or clearing (TERM=dumb), a printing terminal, or one that can never be
// 80 x 25. Thrown before anything is sent to the terminal or its modes are changed, with one
// line that names TERM and what to set instead; the program ends with status 2.
#pragma once

#include <stdexcept>

namespace acdir {

class UnusableTerminal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace acdir
