// The shared command-line reader over getopt_long.
#include "platform/command_line.h"

#include <getopt.h>

#include <ostream>
#include <stdexcept>

#include "platform/version.h"

namespace acdir {
namespace {

constexpr int kHelp = 1000;
constexpr int kVersion = 1001;
constexpr int kFirstLongOnly = 2000;

}  // namespace

const OptionSpec& CommandLine::declared(std::string_view option, bool takesValue) const {
  const std::string_view name = program_ != nullptr ? program_->name : "a program";
  if (program_ != nullptr) {
    for (const OptionSpec& o : program_->options) {
      if (o.name != option) continue;
      if (o.takesValue == takesValue) return o;
      throw std::logic_error(std::string(name) + " asks " +
                             (takesValue ? "for the value of the flag --" : "whether --") +
                             std::string(option) +
                             (takesValue ? "" : " is set, which takes a value"));
    }
  }
  throw std::logic_error(std::string(name) + " asks for --" + std::string(option) +
                         ", which it does not declare");
}

bool CommandLine::has(std::string_view option) const {
  return flags_.count(declared(option, false).name) != 0;
}

std::optional<std::string> CommandLine::value(std::string_view option) const {
  const auto it = values_.find(declared(option, true).name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

int usageError(const ProgramSpec& program, std::string_view what, std::ostream& err) {
  err << program.name << ": " << what << "\nTry '" << program.name
      << " --help' for more information.\n";
  return kUsageError;
}

std::optional<int> parseCommandLine(const ProgramSpec& program,
                                    const std::vector<std::string>& args, CommandLine& line,
                                    std::ostream& out, std::ostream& err) {
  line.program_ = &program;
  // getopt_long wants argv as C strings it may permute; the names must outlive the parse.
  std::vector<std::string> argStore;
  argStore.reserve(args.size() + 1);
  argStore.emplace_back(program.name);
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> names;
  names.reserve(program.options.size());
  std::vector<option> longOptions;
  std::string shortOptions = ":h";  // leading ':' reports a missing value as ':'
  for (std::size_t i = 0; i < program.options.size(); ++i) {
    const OptionSpec& o = program.options[i];
    names.emplace_back(o.name);
    const int code = o.letter != 0 ? o.letter : kFirstLongOnly + static_cast<int>(i);
    longOptions.push_back(
        {names.back().c_str(), o.takesValue ? required_argument : no_argument, nullptr, code});
    if (o.letter != 0) {
      shortOptions += o.letter;
      if (o.takesValue) shortOptions += ':';
    }
  }
  longOptions.push_back({"help", no_argument, nullptr, kHelp});
  longOptions.push_back({"version", no_argument, nullptr, kVersion});
  longOptions.push_back({nullptr, 0, nullptr, 0});

  const auto specOf = [&](int code) -> const OptionSpec* {
    for (std::size_t i = 0; i < program.options.size(); ++i) {
      const OptionSpec& o = program.options[i];
      if (code == (o.letter != 0 ? o.letter : kFirstLongOnly + static_cast<int>(i))) return &o;
    }
    return nullptr;
  };
  // The argument as typed, for the messages: "--name" of "--name=value".
  const auto typed = [&](int index) {
    std::string arg = index > 0 && index < static_cast<int>(argStore.size()) ? argv[index] : "";
    return arg.substr(0, arg.find('='));
  };

  bool help = false;
  bool version = false;
  opterr = 0;
  optind = 0;  // 0 makes glibc start a fresh parse
  const int argc = static_cast<int>(argStore.size());
  for (;;) {
    int index = -1;
    const int code =
        getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), &index);
    if (code == -1) break;
    if (code == kHelp || code == 'h') {
      help = true;
    } else if (code == kVersion) {
      version = true;
    } else if (code == '?') {
      const std::string arg = typed(optind - 1);
      if (arg.starts_with("--") && optopt != 0) {
        return usageError(program, arg + " takes no value", err);
      }
      const std::string what = optopt != 0 ? std::string("-") + static_cast<char>(optopt) : arg;
      return usageError(program, "unknown option " + what, err);
    } else if (code == ':') {
      const OptionSpec* o = specOf(optopt);
      const std::string what =
          o != nullptr && (o->letter == 0 || typed(optind - 1).starts_with("--"))
              ? "--" + std::string(o->name)
              : std::string("-") + static_cast<char>(optopt);
      return usageError(program, what + " needs a value", err);
    } else if (const OptionSpec* o = specOf(code)) {
      if (o->takesValue) {
        line.values_[std::string(o->name)] = optarg;
      } else {
        line.flags_.insert(std::string(o->name));
      }
    }
  }
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
  if (help) {
    out << program.usage << std::flush;
    return 0;
  }
  if (version) {
    out << program.name << ' ' << programVersion() << '\n' << std::flush;
    return 0;
  }
  return std::nullopt;
}

}  // namespace acdir
