// The tools' shared test for a database and their main().
#include "tools/tool_options.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <ostream>

#include "data/record_file.h"
#include "platform/stream_files.h"
#include "tools/tool_database.h"

namespace acdir {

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
  return runWithStandardOutput(tool, [&](std::ostream& out) {
    try {
      return command({argv + 1, argv + argc}, out, std::cerr);
    } catch (const std::exception& e) {
      std::cerr << tool << ": " << e.what() << '\n';
      return 2;
    }
  });
}

}  // namespace acdir
