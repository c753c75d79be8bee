// The tools' shared test for a database and their main().
#include "tools/tool_options.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <ostream>

#include "data/record_file.h"
#include "platform/command_line.h"
#include "platform/stream_files.h"
#include "tools/tool_database.h"

namespace acdir {

// Turns an option given in seconds into a checked millisecond limit, tests that a directory holds
// a database, and runs a tool's command under its main(). An absent option yields the fallback and
// a bad one yields nothing; `status` is written only in the second case, so callers test the
// result before they read it. Failed checks are reported on the caller's stream, while exceptions
// that leave a command are caught in toolMain.
std::optional<std::chrono::milliseconds> secondsValue(const ProgramSpec& program,
                                                      const CommandLine& line,
                                                      std::string_view option,
                                                      std::chrono::milliseconds fallback,
                                                      int& status, std::ostream& err) {
  const std::optional<std::string> text = line.value(option);
  if (!text) return fallback;
  double seconds = -1;
  std::size_t used = 0;
  try {
    seconds = std::stod(*text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // `used` must reach the end of the text, so "5s" (1 of 2 characters) is refused. The negated
  // range test also refuses NaN, which std::stod accepts and for which every comparison is false.
  if (text->empty() || used != text->size() || !(seconds >= 0 && seconds <= 3600)) {
    status = usageError(program,
                        "--" + std::string(option) +
                            " needs a number of seconds from 0 to 3600, not \"" + *text + "\"",
                        err);
    return std::nullopt;
  }
  // Adding 0.5 before the cast truncates rounds to the nearest millisecond: 0.0016 gives 1.6 + 0.5
  // = 2.1, so 2.
  return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000 + 0.5));
}

std::optional<std::chrono::milliseconds> lockWaitLimit(const ProgramSpec& program,
                                                       const CommandLine& line, int& status,
                                                       std::ostream& err) {
  return secondsValue(program, line, kWaitOption, ToolDatabase::kToolLockLimit, status, err);
}

bool holdsDatabase(ToolDatabase& database, const std::string& directory, std::ostream& err,
                   std::string_view tool) {
  std::error_code ec;
  // With `ec` passed, a path that can't be examined counts as no directory instead of throwing.
  if (!std::filesystem::is_directory(directory, ec)) {
    err << tool << ": " << directory << " is no directory\n";
    return false;
  }
  for (std::string_view name : {kRecordIndexFile, kAircraftFile}) {
    if (!database.has(std::string(name))) {
      err << tool << ": " << directory << " holds no database: " << name
          << " is missing (INSTALL prepares one)\n";
      return false;
    }
  }
  return true;
}

int toolMain(std::string_view tool, ToolCommand command, int argc, char** argv) {
  return runWithStandardOutput(tool, [&](std::ostream& out) {
    try {
      // Skips argv[0], so the command sees only its arguments; argc must be at least 1.
      return command({argv + 1, argv + argc}, out, std::cerr);
    } catch (const std::exception& e) {
      std::cerr << tool << ": " << e.what() << '\n';
      return 2;
    }
  });
}

}  // namespace acdir
