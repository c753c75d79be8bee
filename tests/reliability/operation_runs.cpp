// The operations run headless, their fault-free runs and the verdict after a run.
#include "tests/reliability/operation_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>

#include "shell/main_menu.h"

namespace acdir::testing {

// Runs one scripted operation on a fresh copy of a fixed database and decides what state the files
// were left in. The base files are built once and kept, and each OperationRun copies them into its
// own rig before it pushes the keys. dryRun makes the run without faults and turns its log into
// numbered writes with their sizes. judge compares the files of another run with the base files
// and that DryRun, first byte by byte, and turns to the checker only when the bytes match neither.
const FileSet& baseFiles() {
  static const FileSet files = [] {
    Rig rig;
    buildBaseDatabase(rig);
    return filesIn(rig.dataDirectory());
  }();
  return files;
}

OperationRun::OperationRun(const Operation& op) {
  replaceFiles(rig.dataDirectory(), baseFiles());
  rig.answerNotices(op.installs);
  pushSteps(rig.backend, op.steps);
  // Cleared last, so that nothing logged during the setup shifts the operation numbers dryRun
  // takes from the log.
  rig.faults.clearLog();
}

RunEnd OperationRun::go() {
  return rig.run([&] { mainMenu(rig.program); });
}

DryRun dryRun(const Operation& op) {
  DryRun dry;
  OperationRun run(op);
  dry.before = contentsOf(imageOf(run.rig));
  const RunEnd end = run.go();
  EXPECT_EQ(end, RunEnd::kReturned);
  dry.after = filesIn(run.rig.dataDirectory());
  dry.afterContents = contentsOf(imageOf(run.rig));
  const std::vector<std::string>& log = run.rig.faults.log();
  dry.operations = static_cast<int>(log.size());

  // Sizes as the writes go down, to know which bytes need room on the disk.
  std::map<std::string, std::size_t> sizes;
  for (const auto& [name, bytes] : baseFiles()) sizes[name] = bytes.size();
  std::string file;
  for (int i = 0; i < dry.operations; ++i) {
    const std::string& line = log[static_cast<std::size_t>(i)];
    if (line.rfind("open ", 0) == 0) {
      // Write lines carry no file name, so each write is charged to the file of the latest open
      // line.
      file = line.substr(line.rfind('\\') + 1);
    } else if (line.rfind("remove ", 0) == 0) {
      const std::string suffix = line.substr(line.rfind('*') + 1);
      for (auto& [name, size] : sizes) {
        // The entry stays with size 0, so that later writes to the file count as growth again. A
        // pattern ending in "*.DAT" gives the suffix ".DAT", which matches AIRCRAFT.DAT.
        if (name.size() >= suffix.size() && name.ends_with(suffix)) size = 0;
      }
    } else if (line.rfind("write ", 0) == 0) {
      // "write R" (one record) or "write R+N" (N bytes from record R on).
      const std::size_t record = file == "AIRCRAFT.DAT" ? kRecordLength : kIndexRecordLength;
      const std::size_t plus = line.find('+');
      const std::size_t length =
          plus == std::string::npos ? record : std::stoul(line.substr(plus + 1));
      // Records count from 1 and stoul stops at the '+'. With records of 10 bytes, "write 3"
      // reaches byte 30 and "write 3+25" reaches 45. On a file of 25 bytes "write 3" then grows it
      // by 5; on one of 10 bytes the growth is held to the 10 bytes written, not the gap before
      // them.
      const std::size_t reach = (std::stoul(line.substr(6)) - 1) * record + length;
      const std::size_t growth = reach > sizes[file] ? std::min(reach - sizes[file], length) : 0;
      sizes[file] = std::max(sizes[file], reach);
      dry.writes.push_back({i + 1, length, growth});
    } else if (line.rfind("replace ", 0) == 0) {
      // "replace X+N": a new file of N bytes put in X's place, all of it needing room.
      const std::size_t plus = line.rfind('+');
      const std::size_t length = std::stoul(line.substr(plus + 1));
      sizes[line.substr(line.rfind('\\') + 1, plus - line.rfind('\\') - 1)] = length;
      dry.writes.push_back({i + 1, length, length});
    }
  }
  return dry;
}

const char* outcomeName(Outcome o) {
  static const char* const kNames[] = {"as before", "as after", "repaired", "torn",
                                       "partial INSTALL"};
  // The names stand in the order of Outcome; a new outcome needs its name at the same place and a
  // larger kOutcomes.
  return kNames[static_cast<int>(o)];
}

namespace {

// Whether `c` keeps every record of `before` but the operation's own, holds no record the
// operation did not name, and holds the operation's record as before, as after, or (when
// `tearingAllowed`) any other way. Sets `torn` when it is some other way.
::testing::AssertionResult nothingLost(const Operation& op, const DryRun& dry, const Contents& c,
                                       bool tearingAllowed, bool& torn) {
  for (const auto& [number, values] : dry.before.records) {
    if (number == op.record) continue;
    auto it = c.records.find(number);
    if (it == c.records.end() || it->second != values) {
      return ::testing::AssertionFailure() << "record " << number << " was lost or changed";
    }
  }
  for (const auto& [number, values] : c.records) {
    if (number != op.record && !dry.before.records.contains(number)) {
      return ::testing::AssertionFailure() << "record " << number << " appeared";
    }
  }
  // A missing record is a state of its own, the empty optional, so "not there" counts as before
  // for an ADD and as after for a delete.
  auto state = [](const Contents& of, int number) {
    auto it = of.records.find(number);
    return it == of.records.end() ? std::optional<RecordValues>() : it->second;
  };
  const auto now = state(c, op.record);
  // Reached only when the other records passed; an earlier failure leaves the caller's `torn` as
  // it was.
  torn = now != state(dry.before, op.record) && now != state(dry.afterContents, op.record);
  if (torn && !tearingAllowed) {
    return ::testing::AssertionFailure()
           << "record " << op.record << " is neither as before nor as after";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

Outcome judge(const Operation& op, const DryRun& dry, Rig& rig, bool tearingAllowed,
              const Checker& runAcdirCheck) {
  const std::filesystem::path dir = rig.dataDirectory();
  const FileSet files = filesIn(dir);
  // Equal bytes settle the verdict without the checker or a repair.
  if (files == baseFiles()) return Outcome::kBefore;
  if (files == dry.after) return Outcome::kAfter;

  if (op.installs) {
    const CheckRun check = runAcdirCheck(dir, false);
    EXPECT_NE(check.status, 0) << "a partial installation checks clean:\n" << check.out;
    EXPECT_EQ(installThroughDialogue(rig), RunEnd::kReturned);
    // Repair runs only if the new installation does not check clean by itself; the check that
    // follows must be clean either way.
    if (runAcdirCheck(dir, false).status != 0) runAcdirCheck(dir, true);
    EXPECT_EQ(runAcdirCheck(dir, false).status, 0);
    EXPECT_EQ(contentsOf(imageOf(rig)), dry.afterContents) << "installing again";
    return Outcome::kPartialInstall;
  }

  bool torn = false;
  const CheckRun check = runAcdirCheck(dir, false);
  if (check.status == 0) {
    const Contents c = contentsOf(imageOf(rig));
    // The bytes differ here, but the records and their filing may still be equal, which counts as
    // the same database.
    if (c == dry.before) return Outcome::kBefore;
    if (c == dry.afterContents) return Outcome::kAfter;
    EXPECT_TRUE(nothingLost(op, dry, c, tearingAllowed, torn)) << "checks clean";
    // If no record differs, `torn` is still false and the difference lies in the letter files
    // alone, which fails the test. The expectation does not stop the function, so kTorn is
    // returned even then.
    EXPECT_TRUE(torn) << "checks clean, differs from before and after in its filing";
    return Outcome::kTorn;
  }
  EXPECT_EQ(check.status, 1) << check.out;
  const CheckRun repair = runAcdirCheck(dir, true);
  // A repair that found damage reports status 1 as well; only the check after it must give 0.
  EXPECT_EQ(repair.status, 1) << repair.out;
  const CheckRun again = runAcdirCheck(dir, false);
  EXPECT_EQ(again.status, 0) << "after --repair:\n" << check.out << repair.out << again.out;
  EXPECT_TRUE(nothingLost(op, dry, contentsOf(imageOf(rig)), tearingAllowed, torn)) << check.out;
  return torn ? Outcome::kTorn : Outcome::kRepaired;
}

// Counts are indexed by Outcome and zeros are skipped: {3, 0, 2, 0, 0} gives "as before 3;
// repaired 2", and all zeros give an empty string.
std::string outcomeFigures(const std::array<int, kOutcomes>& outcomes) {
  std::string figures;
  for (int o = 0; o < kOutcomes; ++o) {
    if (outcomes[o] == 0) continue;
    figures += std::string(figures.empty() ? "" : "; ") + outcomeName(static_cast<Outcome>(o)) +
               " " + std::to_string(outcomes[o]);
  }
  return figures;
}

bool fullRuns() {
  const char* v = std::getenv("ACDIR_RELIABILITY_FULL");
  return v != nullptr && std::string(v) == "1";
}

std::vector<int> samplePoints(int count, int limit, int fullLimit) {
  if (fullRuns()) limit = fullLimit;
  std::vector<int> points;
  if (limit == 0 || count <= limit) {
    for (int i = 1; i <= count; ++i) points.push_back(i);
    return points;
  }
  // For a count of 1000 and a limit of 100, each end gets 20 points and the middle 60, which also
  // takes what the division by 5 leaves over.
  const int ends = limit / 5;
  const int middle = limit - 2 * ends;
  for (int i = 1; i <= ends; ++i) points.push_back(i);
  // In that example the middle runs from 35 to 964, between 1 to 20 and 981 to 1000. As count is
  // above limit, the step is at least 1 and no point comes twice.
  for (int i = 1; i <= middle; ++i) points.push_back(ends + (count - 2 * ends) * i / (middle + 1));
  for (int i = count - ends + 1; i <= count; ++i) points.push_back(i);
  return points;
}

std::string testNameOf(const std::string& text) {
  std::string name;
  bool wordStart = true;
  for (char c : text) {
    // isalnum, toupper and tolower are undefined for negative values, which a plain char may hold.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      name += static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
      wordStart = false;
    } else {
      // Separators are dropped, so "A-B" and "a b" both become "AB"; texts used for tests in one
      // suite must differ in more than case and punctuation.
      wordStart = true;
    }
  }
  return name;
}

}  // namespace acdir::testing
