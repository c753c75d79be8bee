// The command lines of the programs, read with getopt_long: long options (--name value and
// --name=value, unambiguous abbreviations), single-letter forms where a program gives them,
// "--" ending the options, "-" an operand (standard input or output where a file is named), and
// operands anywhere among the options. Every program takes --help (-h), which prints its usage
// on standard output, and --version, which prints "PROGRAM VERSION"; both end the program with
// status 0. A usage error prints "PROGRAM: what is wrong" and a one-line hint on standard error
// and ends it with status 2. A flag given twice counts once; a value given twice, the last wins.
//
// A program asks for its options by the names its ProgramSpec declares. Asking for a name it does
// not declare (a misspelling), for a flag's value or for whether an option that takes a value is
// set as a flag, is a programming error: std::logic_error, so the first test that takes that
// path fails instead of the option reading as not given.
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

class CommandLine;

// Reads `args` (without the program name) into `line`. Returns the status the program ends
// with when it ends here (--help, --version, a usage error), after printing as described above;
// nothing when it goes on. `program` must outlive `line`.
std::optional<int> parseCommandLine(const ProgramSpec& program,
                                    const std::vector<std::string>& args, CommandLine& line,
                                    std::ostream& out, std::ostream& err);

class CommandLine {
 public:
  std::vector<std::string> operands;

  // Whether the flag `option` (declared without a value) was given.
  bool has(std::string_view option) const;
  // The value given for `option` (declared with a value), if it was given.
  std::optional<std::string> value(std::string_view option) const;

 private:
  friend std::optional<int> parseCommandLine(const ProgramSpec&, const std::vector<std::string>&,
                                             CommandLine&, std::ostream&, std::ostream&);
  // The declaration of `option`; a logic_error when the program declares none, or one that
  // takes a value when `takesValue` is false or the other way round.
  const OptionSpec& declared(std::string_view option, bool takesValue) const;

  const ProgramSpec* program_ = nullptr;
  std::set<std::string, std::less<>> flags_;
  std::map<std::string, std::string, std::less<>> values_;
};

// A usage error found after parsing (a missing operand, options that exclude each other):
// prints it as parseCommandLine does and returns kUsageError.
int usageError(const ProgramSpec& program, std::string_view what, std::ostream& err);

}  // namespace acdir
