// Running a host command with bytes on its standard input: the command is found on PATH and
// started with exactly the arguments given (argv[0] is the command's name), never through a
// shell, so no argument is ever split, globbed or interpreted. Its standard output and error
// are this process's; its signal dispositions and mask start at their defaults.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace acdir {

struct CommandResult {
  int exitStatus = 0;       // the command's exit status; 128 + the signal when one ended it
  bool inputTaken = false;  // all of `input` went into its pipe (false: it closed it early)
};

// Starts the command, writes `input` to it, closes its input and waits for it. Throws
// std::system_error when it cannot be started (not found, not executable, no resources).
CommandResult runWithInput(const std::vector<std::string>& argv, std::string_view input);

}  // namespace acdir
