// acdir-check: read the database whole, report its faults (and remarks), repair on request, and
// check again after a repair.
#include "tools/check_command.h"

#include <ctime>
#include <filesystem>
#include <ostream>

#include "data/database_image.h"
#include "data/record_file.h"
#include "platform/error_code.h"
#include "tools/database_check.h"
#include "tools/repair_writer.h"
#include "tools/tool_database.h"
#include "tools/tool_options.h"

namespace acdir {
namespace {

constexpr const char* kUsage =
    "usage: acdir-check DIR [--repair] [--plausible]\n"
    "Checks the aircraft database in DIR (the folder holding RECORD.IDX, AIRCRAFT.DAT and the\n"
    "letter files) and reports every fault with its file and record.\n"
    "  --repair     fix what can be fixed without guessing; every changed file is kept first\n"
    "               as NAME.BAK (NAME.BAK1, NAME.BAK2, ... when that is taken)\n"
    "  --plausible  also report stored values that are hard to believe (only reports)\n"
    "Exit status: 0 nothing found, 1 faults found or repaired (or remarks), 2 could not run.\n";

int currentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

void printFault(std::ostream& out, const Fault& f, bool repairing) {
  out << f.file;
  if (f.record != 0) out << (f.file == kAircraftFile ? " position " : " record ") << f.record;
  out << ": " << f.what;
  if (repairing) out << (f.repair.empty() ? " -- not repaired" : " -- repaired: " + f.repair);
  out << '\n';
}

std::size_t recordsInUse(const DatabaseImage& image) {
  std::size_t n = 0;
  for (int number = 2; number <= 9999; ++number) n += image.slotOf(number) != 0;
  return n;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ToolOptions options;
  if (!parseToolOptions(args, {"--repair", "--plausible"}, {}, options, err)) {
    err << kUsage;
    return 2;
  }
  if (options.help) {
    out << kUsage;
    return 0;
  }
  const bool repair = options.has("--repair");
  const std::string& dir = options.directory;
  try {
    ToolDatabase database(dir);
    if (!holdsDatabase(database, dir, err, "acdir-check")) return 2;
    const DatabaseImage image = readDatabaseImage(database.state(), database.files());
    const CheckResult result = checkDatabase(image);
    for (const Fault& f : result.faults) printFault(out, f, repair);

    std::size_t remarks = 0;
    if (options.has("--plausible")) {
      for (const Remark& r : plausibilityRemarks(image, currentYear())) {
        out << "record number " << r.recordNumber << ": " << r.what << '\n';
        ++remarks;
      }
    }

    out << "acdir-check: " << dir << ": ";
    if (result.faults.empty()) {
      out << "no faults (" << recordsInUse(image) << " records in use)";
    } else {
      out << result.faults.size() << (result.faults.size() == 1 ? " fault" : " faults");
    }
    if (options.has("--plausible"))
      out << ", " << remarks << (remarks == 1 ? " remark" : " remarks");
    out << '\n';

    if (repair && !result.faults.empty()) {
      // The repaired image must check clean before a byte is written; only a copy that found no
      // position may stay.
      for (const Fault& f : checkDatabase(result.repaired).faults) {
        if (!f.repair.empty()) {
          err << "acdir-check: the repair would leave faults behind; nothing was changed\n";
          printFault(err, f, false);
          return 2;
        }
      }
      const RepairWrites writes = writeRepairs(database.state(), image, result.repaired);
      const CheckResult after =
          checkDatabase(readDatabaseImage(database.state(), database.files()));
      out << "acdir-check: repaired " << joined(writes.changed);
      if (!writes.backups.empty()) out << "; backups: " << joined(writes.backups);
      out << '\n';
      if (!after.faults.empty()) {
        out << "acdir-check: " << after.faults.size() << " faults could not be repaired\n";
      }
    }
    return result.faults.empty() && remarks == 0 ? 0 : 1;
  } catch (const DosError& e) {
    err << "acdir-check: " << dir << ": " << e.what() << '\n';
    return 2;
  }
}

}  // namespace acdir
