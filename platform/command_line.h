// The command lines of the programs, read with getopt_long: long options (--name value and
// --name=value, unambiguous abbreviations), single-letter forms where a program gives them,
// "--" ending the options, "-" an operand (standard input or output where a file is named), and
// operands anywhere among the options. Every program takes --help (-h), which prints its usage
// on standard output, and --version, which prints "PROGRAM VERSION"; both end the program with
// status 0. A usage error prints "PROGRAM: what is wrong" and a one-line hint on standard error
// and ends it with status 2. A flag given twice counts once; a value given twice, the last wins.
#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace acdir {

inline constexpr int kUsageError = 2;

struct OptionSpec {
  std::string_view name;  // the long name, without "--"
  char letter = 0;        // the single-letter form; 0 for none
  bool takesValue = false;
};

struct ProgramSpec {
  std::string_view name;   // "acdir-import"
  std::string_view usage;  // the text --help prints
  std::vector<OptionSpec> options;
};

struct CommandLine {
  std::set<std::string> flags;
  std::map<std::string, std::string> values;
  std::vector<std::string> operands;

  bool has(const std::string& option) const { return flags.count(option) != 0; }
  std::optional<std::string> value(const std::string& option) const;
};

// Reads `args` (without the program name) into `line`. Returns the status the program ends
// with when it ends here (--help, --version, a usage error), after printing as described above;
// nothing when it goes on.
std::optional<int> parseCommandLine(const ProgramSpec& program,
                                    const std::vector<std::string>& args, CommandLine& line,
                                    std::ostream& out, std::ostream& err);

// A usage error found after parsing (a missing operand, options that exclude each other):
// prints it as parseCommandLine does and returns kUsageError.
int usageError(const ProgramSpec& program, std::string_view what, std::ostream& err);

}  // namespace acdir
