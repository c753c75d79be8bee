// What the companion tools share around their commands: the time limit of --wait, the test that
// a directory holds a database, and the main() that runs a command on the real standard
// streams.
#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace acdir {

class ToolDatabase;
class CommandLine;
struct ProgramSpec;

// The value of the option `option` taken as SECONDS (0 to 3600, to the millisecond), `fallback`
// without it; for any other value a usage error (printed) with its status in `status`, and
// nothing.
std::optional<std::chrono::milliseconds> secondsValue(const ProgramSpec& program,
                                                      const CommandLine& line,
                                                      std::string_view option,
                                                      std::chrono::milliseconds fallback,
                                                      int& status, std::ostream& err);

// --wait SECONDS, taken by the tools that read the database: how long to wait for another
// program's database lock.
inline constexpr const char* kWaitOption = "wait";
// --no-lock: on a file system that takes no locks, change the files without the database lock.
inline constexpr const char* kNoLockOption = "no-lock";
// The limit --wait gives (0 to 3600 seconds, to the millisecond), or the tools' 30 s without
// it; for any other value a usage error (printed) with its status in `status`, and nothing.
std::optional<std::chrono::milliseconds> lockWaitLimit(const ProgramSpec& program,
                                                       const CommandLine& line, int& status,
                                                       std::ostream& err);

// Whether `database` (opened on `directory`) holds RECORD.IDX and AIRCRAFT.DAT; otherwise says
// why on `err`, after "`tool`: ".
bool holdsDatabase(ToolDatabase& database, const std::string& directory, std::ostream& err,
                   std::string_view tool);

// The main() of a tool: `command` run on the arguments with standard output (every write
// checked, platform/stream_files.h) and standard error. Anything it throws ends the run with
// status 2 and the reason; so does a write to standard output that failed unnoticed, or its
// close. When the reader of standard output went away, the tool ends as SIGPIPE ends it,
// without a word.
using ToolCommand = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);
int toolMain(std::string_view tool, ToolCommand command, int argc, char** argv);

}  // namespace acdir
