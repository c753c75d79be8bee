// The command lines of the companion tools: one directory, flags, options with a value, --help;
// and the test that the directory holds a database.
#pragma once

#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace acdir {

class ToolDatabase;

struct ToolOptions {
  bool help = false;
  std::string directory;
  std::set<std::string> flags;
  std::map<std::string, std::string> values;

  bool has(const std::string& flag) const { return flags.count(flag) != 0; }
  // The value given with `option`, empty when it was not given.
  std::string value(const std::string& option) const;
};

// Reads `args` (without the program name): exactly one directory, any of `flags`, each of
// `valued` followed by its value, or --help (-h) alone. Returns false, with the reason on `err`,
// for anything else.
bool parseToolOptions(const std::vector<std::string>& args, const std::set<std::string>& flags,
                      const std::set<std::string>& valued, ToolOptions& options, std::ostream& err);

// Whether `database` (opened on `directory`) holds RECORD.IDX and AIRCRAFT.DAT; otherwise says
// why on `err`, after "`tool`: ".
bool holdsDatabase(ToolDatabase& database, const std::string& directory, std::ostream& err,
                   std::string_view tool);

// The main() of a tool: `command` run on the arguments with standard output and error; anything
// it throws ends the run with status 2 and the reason.
using ToolCommand = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);
int toolMain(std::string_view tool, ToolCommand command, int argc, char** argv);

}  // namespace acdir
