// The command line of acdir. The program itself takes no arguments; --help and --version print
// and end it before the terminal is taken or any file is touched; "--" alone ends the options and
// the program runs; anything else is a usage error (status 2).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace acdir {

// The status acdir ends with at once, or nothing when it runs (no arguments, or "--" alone).
std::optional<int> readProgramArguments(const std::vector<std::string>& args, std::ostream& out,
                                        std::ostream& err);

}  // namespace acdir
