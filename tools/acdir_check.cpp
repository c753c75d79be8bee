// acdir-check DIR [--repair] [--plausible]: checks an aircraft database offline (see
// tools/check_command.h).
#include <exception>
#include <iostream>

#include "tools/check_command.h"

int main(int argc, char** argv) {
  try {
    return acdir::runCheck({argv + 1, argv + argc}, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "acdir-check: " << e.what() << '\n';
    return 2;
  }
}
