// acdir-check: read the database whole, report its faults (and remarks), repair on request, and
// check again after a repair.
#include "tools/check_command.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>

#include "data/database_image.h"
#include "data/database_lock.h"
#include "data/record_file.h"
#include "platform/command_line.h"
#include "platform/error_code.h"
#include "platform/stop_signals.h"
#include "platform/stream_files.h"
#include "platform/system_clock.h"
#include "tools/database_check.h"
#include "tools/repair_writer.h"
#include "tools/share_lock_test.h"
#include "tools/tool_database.h"
#include "tools/tool_options.h"

namespace acdir {
namespace {

// Reads a whole aircraft database under one lock, checks it, prints each fault and a summary, and
// on request writes back a repaired picture and checks the files again. runCheck settles the
// options and the waiting time first, then either serves the two lock options or hands the open
// database to one CheckRun. The check yields both the faults and a repaired image, which must
// itself pass the check before it is written. The repair runs before the fault lines are printed,
// because each line ends with what became of its fault.
constexpr const char* kUsage =
    "usage: acdir-check [OPTION]... DIR\n"
    "Checks the aircraft database in DIR (the folder holding RECORD.IDX, AIRCRAFT.DAT and the\n"
    "letter files) and reports every fault with its file and record.\n"
    "  -r, --repair     fix what can be fixed without guessing; every changed file is kept first\n"
    "                   as NAME.BAK (NAME.BAK1, NAME.BAK2, ... when that is taken)\n"
    "  -p, --plausible  also report stored values that are hard to believe (only reports)\n"
    "  -q, --quiet      print nothing when there is nothing to report\n"
    "      --wait SECONDS  wait at most this long (default 30) while another program holds\n"
    "                   the database, then give up with status 2\n"
    "      --no-lock    on a file system that takes no locks, repair without the database\n"
    "                   lock (nothing then keeps other programs out)\n"
    "      --hold-lock SECONDS  take the database lock and hold it this long (or until Ctrl+C),\n"
    "                   for --lock-test on another machine; checks nothing\n"
    "      --lock-test  say whether a lock held on another machine (--hold-lock there) is seen\n"
    "                   here: exit 0 when it is, 1 when this share keeps locks to itself\n"
    "  -h, --help       show this help\n"
    "      --version    show the version\n"
    "Exit status: 0 nothing found, 1 faults found or repaired (or remarks), 2 could not run or a\n"
    "repair could not be written.\n";

// Each entry is the long name, the short letter (0 for none) and whether the option takes a value.
const ProgramSpec kCheck{"acdir-check",
                         kUsage,
                         {{"repair", 'r', false},
                          {"plausible", 'p', false},
                          {"quiet", 'q', false},
                          {kWaitOption, 0, true},
                          {kNoLockOption, 0, false},
                          {"hold-lock", 0, true},
                          {"lock-test", 0, false}}};

// The year on the local clock, against which the remarks of --plausible are judged.
int currentYear() {
  return SystemClock().localNow().year;
}

// The outcome of a repair for the fault lines: nothing when no repair was tried.
struct RepairOutcome {
  // Holds file names as they appear in a fault's list of changes, so that printFault can look them
  // up.
  std::set<std::string> unwritten;  // files whose change may not be on disk
  std::string failure;              // why
};

// Without a repair outcome the line ends after the description. With one it ends in one of three
// ways: no repair known, repair not written, or repaired.
void printFault(std::ostream& out, const Fault& f, const std::optional<RepairOutcome>& repair) {
  out << f.file;
  // Record 0 means the fault concerns no single record, so no number is printed.
  if (f.record != 0) out << (f.file == kAircraftFile ? " position " : " record ") << f.record;
  out << ": " << f.what;
  if (repair) {
    // A repair may touch several files, and a single unwritten one makes the whole repair count as
    // not done. For a repair that changes two files, one of them in unwritten, the line says "not
    // repaired" with the reason.
    const bool written = std::none_of(f.changes.begin(), f.changes.end(), [&](const auto& name) {
      return repair->unwritten.count(name) != 0;
    });
    // Tested first, so a fault that has no repair is never blamed on a write failure.
    if (f.repair.empty()) {
      out << " -- not repaired";
    } else if (!written) {
      out << " -- not repaired: " << repair->failure;
    } else {
      out << " -- repaired: " << f.repair;
    }
  }
  out << '\n';
}

std::size_t recordsInUse(const DatabaseImage& image) {
  std::size_t n = 0;
  // The comparison adds 1 for each number from 2 to 9999 whose slot is not 0; slot 0 stands for a
  // number not in use.
  for (int number = 2; number <= 9999; ++number) n += image.slotOf(number) != 0;
  return n;
}

// Puts the separator before every name but the first: A.IDX and S.IDX give "A.IDX, S.IDX", and an
// empty list gives an empty text.
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// One run of acdir-check on an open database: the check, and on request the repair and the
// check after it, all under one lock (exclusive for a repair, so that it never writes back a
// picture of files another program has changed since), then the report on `out`.
class CheckRun {
 public:
  CheckRun(ToolDatabase& database, const std::string& dir, const CommandLine& line,
           std::ostream& out, std::ostream& err)
      : database_(database),
        dir_(dir),
        out_(out),
        err_(err),
        repair_(line.has("repair")),
        plausible_(line.has("plausible")),
        quiet_(line.has("quiet")) {}

  int run() {
    // Held until run returns, so the reading, the writing and the second reading in reportRepair
    // all see files that no other holder of the lock can change in between. A plain check asks
    // only for the shared mode.
    const DatabaseLock lock(database_.state(), repair_ ? LockMode::kExclusive : LockMode::kShared);
    const DatabaseImage image = readDatabaseImage(database_.state(), database_.files());
    const CheckResult result = checkDatabase(image);
    // By the time this returns 2, repairChecksClean has printed the faults itself, and nothing has
    // been written.
    if (repair_ && !result.faults.empty() && !repairChecksClean(result)) return 2;
    // Must come before the fault lines, which read outcome_.
    if (repair_) repairLocked(image, result);
    for (const Fault& f : result.faults) printFault(out_, f, outcome_);
    const std::size_t remarks = plausible_ ? printRemarks(image) : 0;
    printSummary(image, result, remarks);
    // Faults and remarks both give 1, and a successful repair keeps that 1: three faults all
    // repaired still end with status 1, not 0.
    int status = result.faults.empty() && remarks == 0 ? 0 : 1;
    if (outcome_ && !result.faults.empty()) status = reportRepair(status);
    return status;
  }

 private:
  // Whether the repaired image checks clean, as it must before a byte is written (only a copy
  // that found no position may stay); otherwise says so and which fault would stay.
  bool repairChecksClean(const CheckResult& result) {
    // Runs the check on the repaired image in memory. A fault there that still offers a repair
    // means the first pass did not settle everything, so the write is refused.
    for (const Fault& f : checkDatabase(result.repaired).faults) {
      if (f.repair.empty()) continue;
      for (const Fault& found : result.faults) printFault(out_, found, std::nullopt);
      err_ << "acdir-check: the repair would leave faults behind; nothing was changed\n";
      printFault(err_, f, std::nullopt);
      return false;
    }
    return true;
  }

  // Expects the exclusive lock to be held by run. With no faults it writes nothing and records an
  // empty outcome.
  void repairLocked(const DatabaseImage& image, const CheckResult& result) {
    if (result.faults.empty()) {
      outcome_ = RepairOutcome{};
      return;
    }
    writes_ = writeRepairs(database_.state(), image, result.repaired);
    // The files left unchanged and the reason travel together, so each fault line can tell whether
    // its own files were written.
    outcome_ = RepairOutcome{{writes_.unchanged.begin(), writes_.unchanged.end()}, writes_.failure};
  }

  std::size_t printRemarks(const DatabaseImage& image) {
    std::size_t remarks = 0;
    for (const Remark& r : plausibilityRemarks(image, currentYear())) {
      out_ << "record number " << r.recordNumber << ": " << r.what << '\n';
      ++remarks;
    }
    return remarks;
  }

  void printSummary(const DatabaseImage& image, const CheckResult& result, std::size_t remarks) {
    // With --quiet a database with nothing to report gets no summary either.
    if (quiet_ && result.faults.empty() && remarks == 0) return;
    // The count is of the faults found before any repair.
    out_ << "acdir-check: " << dir_ << ": ";
    if (result.faults.empty()) {
      out_ << "no faults (" << recordsInUse(image) << " records in use)";
    } else {
      out_ << result.faults.size() << (result.faults.size() == 1 ? " fault" : " faults");
    }
    if (plausible_) out_ << ", " << remarks << (remarks == 1 ? " remark" : " remarks");
    out_ << '\n';
  }

  // The files repaired and their backups; a repair that could not be written (status 2), or the
  // faults the check after the repair still finds.
  int reportRepair(int status) {
    // Either list may be empty, so the "; " and the line end are printed only when there is
    // something for them to separate or finish.
    if (!writes_.changed.empty()) out_ << "acdir-check: repaired " << joined(writes_.changed);
    if (!writes_.changed.empty() && !writes_.backups.empty()) out_ << "; ";
    if (!writes_.backups.empty()) out_ << "backups: " << joined(writes_.backups);
    if (!writes_.changed.empty() || !writes_.backups.empty()) out_ << '\n';
    if (!writes_.failure.empty()) {
      err_ << "acdir-check: not repaired: " << joined(writes_.unchanged) << ": " << writes_.failure
           << '\n';
      return 2;
    }
    // Reads the files again instead of relying on the repaired image, so the result reflects what
    // was really stored.
    const CheckResult after =
        checkDatabase(readDatabaseImage(database_.state(), database_.files()));
    if (!after.faults.empty()) {
      out_ << "acdir-check: " << after.faults.size() << " faults could not be repaired\n";
    }
    return status;
  }

  ToolDatabase& database_;
  const std::string& dir_;
  std::ostream& out_;
  std::ostream& err_;
  const bool repair_;
  const bool plausible_;
  const bool quiet_;
  // While empty, printFault adds no ending about repairs.
  std::optional<RepairOutcome> outcome_;  // set once a repair was asked for
  RepairWrites writes_;
};

}  // namespace

int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  if (std::optional<int> end = parseCommandLine(kCheck, args, line, out, err)) return *end;
  if (line.operands.empty()) return usageError(kCheck, "no directory given", err);
  if (line.operands.size() > 1) {
    return usageError(kCheck, "unexpected operand " + line.operands[1], err);
  }
  const std::string& dir = line.operands[0];
  // lockWaitLimit and secondsValue signal a bad value by an empty result, and the exit status to
  // return then comes back through this variable.
  int status = kUsageError;
  const std::optional<std::chrono::milliseconds> limit = lockWaitLimit(kCheck, line, status, err);
  if (!limit) return status;
  std::optional<std::chrono::milliseconds> hold;
  if (line.value("hold-lock")) {
    hold = secondsValue(kCheck, line, "hold-lock", {}, status, err);
    if (!hold) return status;
  }
  // --hold-lock and --lock-test also exclude each other, since one holds the lock and the other
  // looks for a lock held elsewhere.
  if ((hold || line.has("lock-test")) &&
      (line.has("repair") || line.has("plausible") || (hold && line.has("lock-test")))) {
    return usageError(kCheck, "--hold-lock and --lock-test go with no other check option", err);
  }
  try {
    std::optional<StopSignals> stop;  // Ctrl+C ends --hold-lock early, and a check at once
    // Created only for --hold-lock and before the lock is taken; otherwise Ctrl+C keeps its usual
    // effect of ending the program.
    if (hold) stop.emplace();
    ToolDatabase database(dir);
    database.reportLockingOn(err, "acdir-check", *limit, line.has(kNoLockOption));
    if (!holdsDatabase(database, dir, err, "acdir-check")) return 2;
    if (hold) return holdDatabaseLock(database, dir, *hold, *stop, out, err);
    if (line.has("lock-test")) return testDatabaseLock(database, dir, out, err);
    status = CheckRun(database, dir, line, out, err).run();
  } catch (const DosError& e) {
    err << "acdir-check: " << failureText(dir, *limit, e) << '\n';
    return 2;
  }
  // A report that could not be written turns any result into 2, even "no faults". When the reader
  // has closed the pipe, the status is the same but no message is printed.
  if (const std::optional<std::string> why = writeFailure(out)) {
    if (!wroteIntoBrokenPipe(out)) err << "acdir-check: cannot write the report: " << *why << '\n';
    return 2;
  }
  return status;
}

}  // namespace acdir
