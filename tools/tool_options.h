// What the companion tools share around their commands: the test that a directory holds a
// database, and the main() that runs a command on the real standard streams.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace acdir {

class ToolDatabase;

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
