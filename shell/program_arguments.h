// The command line of acdir. The program takes one option of its own, --no-lock (a file system
// that takes no locks is changed without the database lock: data/database_lock.h); --help and
// --version print and end it before the terminal is taken or any file is touched; "--" alone
// ends the options and the program runs; anything else is a usage error (status 2).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace acdir {

struct ProgramOptions {
  bool noLock = false;
};

// The status acdir ends with at once, or nothing when it runs (no arguments, --no-lock, or "--"
// alone), with `options` set from them.
std::optional<int> readProgramArguments(const std::vector<std::string>& args, std::ostream& out,
                                        std::ostream& err, ProgramOptions* options = nullptr);

}  // namespace acdir
