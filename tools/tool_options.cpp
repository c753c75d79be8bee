// Command-line reading shared by the tools.
#include "tools/tool_options.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <ostream>

#include "data/record_file.h"
#include "tools/tool_database.h"

namespace acdir {

std::string ToolOptions::value(const std::string& option) const {
  auto it = values.find(option);
  return it == values.end() ? std::string() : it->second;
}

bool parseToolOptions(const std::vector<std::string>& args, const std::set<std::string>& flags,
                      const std::set<std::string>& valued, ToolOptions& options,
                      std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    options.help = true;
    return true;
  }
  bool haveDirectory = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (flags.count(arg) != 0) {
      options.flags.insert(arg);
    } else if (valued.count(arg) != 0) {
      if (i + 1 == args.size()) {
        err << arg << " needs a value\n";
        return false;
      }
      options.values[arg] = args[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      err << "unknown option " << arg << '\n';
      return false;
    } else if (haveDirectory) {
      err << "one directory only\n";
      return false;
    } else {
      options.directory = arg;
      haveDirectory = true;
    }
  }
  if (!haveDirectory) {
    err << "no directory given\n";
    return false;
  }
  return true;
}

bool holdsDatabase(ToolDatabase& database, const std::string& directory, std::ostream& err,
                   std::string_view tool) {
  std::error_code ec;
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
  try {
    return command({argv + 1, argv + argc}, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << tool << ": " << e.what() << '\n';
    return 2;
  }
}

}  // namespace acdir
