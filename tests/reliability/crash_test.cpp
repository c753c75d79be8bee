// Crash at every write point: the real program (build/acdir) on a pty behind libvterm, started
// with ACDIR_TEST_KILL_AT_WRITE=N so that it dies by SIGKILL just before its Nth write, for
// every N of each operation of operation_scripts.h (the headless fault-free run counts its
// writes). The database left behind is judged as in the fault-injection harness, with the
// built acdir-check and --repair. A run with N one past the last write completes the operation
// and leaves the database exactly as the headless run does.
//
// INSTALL's writes are sampled (16 points; up to 400 with ACDIR_RELIABILITY_FULL=1) and its
// points shared out over four tests that ctest runs side by side. A crash here is the process
// dying: what it wrote is in the host's cache and reaches the next process, as after a crash
// of the program on a running machine.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "data/database_image.h"
#include "platform/key_codes.h"
#include "shell/parameters.h"
#include "testkit/kill_at_write.h"
#include "tests/e2e/vterm_harness.h"
#include "tests/reliability/operation_runs.h"
#include "tests/support/texts.h"
#include "tests/tools/tools_fixture.h"

namespace acdir {
namespace {

using namespace std::chrono_literals;
using namespace testing;
using e2e::VtermHarness;

const char* const kMenuPrompt = "Use ↑ ↓ to select ◄──┘ Choose";

// acdir-check as installed: the built program, its output and exit status.
CheckRun runBuiltCheck(const std::filesystem::path& directory, bool repair) {
  const std::string command = std::string(ACDIR_CHECK_BINARY) + " '" + directory.string() + "'" +
                              (repair ? " --repair" : "") + " 2>&1";
  CheckRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    run.out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The program on a pty in the rig's directory, killed before write `killAt` if given.
class ProgramRun {
 public:
  ProgramRun(const Rig& rig, std::optional<int> killAt) : h_(optionsFor(rig, killAt)) {}

  // Types the steps as a user would, each once the screen is ready for it; stops early when
  // the program has ended.
  void drive(const std::vector<Step>& steps) {
    int field = 0;
    for (const Step& step : steps) {
      if (!readyFor(step, field)) return;
      for (const std::string& key : step.keys) send(key);
    }
  }
  std::optional<int> exitStatus() { return h_.waitExit(20s); }
  std::string screen() const { return h_.screenText(); }

 private:
  static VtermHarness::Options optionsFor(const Rig& rig, std::optional<int> killAt) {
    VtermHarness::Options o;
    o.argv = {ACDIR_BINARY};
    o.workingDirectory = rig.dir.path().string();
    if (killAt)
      o.extraEnvironment = {std::string(kKillAtWriteVariable) + "=" + std::to_string(*killAt)};
    return o;
  }

  bool ended() { return h_.waitExit(0ms).has_value(); }

  // Waits until the screen shows what the step is typed into: the main menu, the field's first
  // cell (the editor drops a key typed before the field starts), or quiet output.
  bool readyFor(const Step& step, int& field) {
    if (ended()) return false;
    switch (step.kind) {
      case Step::Kind::kMenu:
        field = 0;
        h_.waitUntil(
            [&] { return h_.screenText().find(kMenuPrompt) != std::string::npos || ended(); }, 20s);
        h_.waitQuiet(100ms);
        break;
      case Step::Kind::kField: {
        const RecordField& f = recordFields[static_cast<std::size_t>(field % kFieldCount)];
        ++field;
        h_.waitUntil(
            [&] { return (h_.cursorRow() == f.row && h_.cursorColumn() == f.column) || ended(); },
            10s);
        h_.waitQuiet(20ms);
        break;
      }
      case Step::Kind::kKeys:
        h_.waitQuiet(80ms);
        break;
    }
    return !ended();
  }

  void send(const std::string& key) {
    const int code = static_cast<unsigned char>(key.front());
    if (key == keys::kEnter) {
      h_.sendKey(VTERM_KEY_ENTER);
    } else if (key == keys::kEscape) {
      h_.sendKey(VTERM_KEY_ESCAPE);
    } else if (code >= keycode::kF1 && code <= keycode::kF9) {
      h_.sendKey(static_cast<VTermKey>(VTERM_KEY_FUNCTION(code - keycode::kF1 + 1)));
    } else {
      h_.sendChar(static_cast<char32_t>(code));
    }
  }

  VtermHarness h_;
};

// A rig holding the base database and the parameter file, so that the program writes nothing
// before the operation.
void prepare(Rig& rig) {
  replaceFiles(rig.dataDirectory(), baseFiles());
  std::ofstream(rig.dir.path() / kParameterFile, std::ios::binary)
      << formatParameters(SuiteParameters{});
}

struct Case {
  int operation;
  int shard;
  int shards;
};
void PrintTo(const Case& c, std::ostream* out) {
  *out << operations()[static_cast<std::size_t>(c.operation)].what << " " << c.shard + 1 << "/"
       << c.shards;
}

class CrashAtEveryWrite : public ::testing::TestWithParam<Case> {};

TEST_P(CrashAtEveryWrite, DatabaseIsBeforeAfterOrRepaired) {
  const Case c = GetParam();
  const Operation& op = operations()[static_cast<std::size_t>(c.operation)];
  const DryRun dry = dryRun(op);
  const int writes = static_cast<int>(dry.writes.size());
  ASSERT_GT(writes, 0);

  std::array<int, kOutcomes> outcomes{};
  int crashes = 0;
  const std::vector<int> points =
      op.installs ? samplePoints(writes, 16, 400) : samplePoints(writes);
  for (std::size_t i = static_cast<std::size_t>(c.shard); i < points.size();
       i += static_cast<std::size_t>(c.shards)) {
    const int n = points[i];
    SCOPED_TRACE(op.what + ": killed before write " + std::to_string(n) + " of " +
                 std::to_string(writes));
    Rig rig;
    prepare(rig);
    std::optional<int> status;
    std::string screen;
    {
      ProgramRun program(rig, n);
      program.drive(op.steps);
      status = program.exitStatus();
      screen = program.screen();
    }
    ASSERT_TRUE(status.has_value()) << "the program did not end:\n" << screen;
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << *status << "\n" << screen;
    ++crashes;
    ++outcomes[static_cast<int>(judge(op, dry, rig, false, runBuiltCheck))];
  }

  if (c.shard == 0) {
    // One past the last write: the operation completes, as it does headless.
    Rig rig;
    prepare(rig);
    std::optional<int> status;
    {
      ProgramRun program(rig, writes + 1);
      program.drive(op.steps);
      status = program.exitStatus();
    }
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_EQ(filesIn(rig.dataDirectory()), dry.after);
  }

  std::printf("[figures] %s, crash points %zu of %d: %s\n", op.what.c_str(),
              static_cast<std::size_t>(crashes), writes, outcomeFigures(outcomes).c_str());
  RecordProperty("crash_points", crashes);
}

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (int op = 0; op < static_cast<int>(operations().size()); ++op) {
    const int shards = operations()[static_cast<std::size_t>(op)].installs ? 4 : 1;
    for (int s = 0; s < shards; ++s) cases.push_back({op, s, shards});
  }
  return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  std::string name = testNameOf(operations()[static_cast<std::size_t>(c.operation)].what);
  if (c.shards > 1) name += "Part" + std::to_string(c.shard + 1);
  return name;
}

INSTANTIATE_TEST_SUITE_P(Operations, CrashAtEveryWrite, ::testing::ValuesIn(allCases()), caseName);

// The built acdir-import storing six rows without numbers (record numbers 6 to 11 at positions
// 6 to 11, four letter files, two of them shared) in batches, the first of one row, killed
// before each of its writes until a run ends by itself. Whatever the batches are and wherever
// the kill falls: every row that lastPosition covers (the earlier batches) reads back whole and
// filed, each row past it (the batch in flight) is unbound or whole, rows are bound in order,
// acdir-check finds at most lastPosition behind and the rows in flight unfiled (nothing at all
// between two batches), and --repair leaves the database clean with every row whole or not
// there.
TEST(ImportCrash, AKillAtAnyWriteLeavesEveryRowButThoseOfTheBatchInFlightWhole) {
  const std::vector<std::string> names = {"ALPHA 1",   "BRAVO 2", "ALPHA 3",
                                          "CHARLIE 4", "BRAVO 5", "DELTA 6"};
  constexpr int kFirstNumber = 6;
  const int oneWriteEach = static_cast<int>(names.size()) * 5;  // the record, its slot, its
                                                                // letter entry and header,
                                                                // lastPosition
  bool betweenBatches = false;
  int killAt = 1;
  for (;; ++killAt) {
    ASSERT_LE(killAt, oneWriteEach) << "no fewer writes than five a row";
    SCOPED_TRACE("killed before write " + std::to_string(killAt));
    ToolsDatabase d;
    std::string csv = "engines,aircraftName\r\n";
    for (const std::string& name : names) csv += "1," + name + "\r\n";
    d.writeHostFile("fleet.csv", csv);
    const std::string command = std::string(kKillAtWriteVariable) + "=" + std::to_string(killAt) +
                                " " + ACDIR_IMPORT_BINARY + " '" + d.directory() + "' '" +
                                d.hostPath("fleet.csv").string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    const bool killed =
        WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL);
    EXPECT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;

    const int lastPosition = d.slot(1);
    const int positions = static_cast<int>(d.dataFile("AIRCRAFT.DAT").size() / 236);
    std::size_t bound = 0;      // rows bound, from the first
    std::size_t committed = 0;  // of those, the rows lastPosition covers
    for (std::size_t k = 0; k < names.size(); ++k) {
      const int number = kFirstNumber + static_cast<int>(k);
      const int position = d.slot(number);
      if (position == 0) continue;
      EXPECT_EQ(bound, k) << names[k] << " is bound after a row that is not";
      ++bound;
      EXPECT_EQ(d.storedRecord(position).substr(0, 20), padded(names[k], 20));
      if (position > lastPosition) continue;
      EXPECT_EQ(committed, k) << names[k] << " is covered after a row that is not";
      ++committed;
      const std::vector<std::int16_t> filed =
          letterEntries(d.dataFile(std::string(1, names[k][0]) + ".IDX"));
      EXPECT_NE(std::find(filed.begin(), filed.end(), number), filed.end())
          << names[k] << " not filed";
    }
    const bool inFlight = bound > committed || positions > lastPosition;
    const CheckRun check = runBuiltCheck(d.hostPath(ToolsDatabase::kDataDir), false);
    std::size_t faults = 0;
    for (const std::string& line : linesOf(check.out)) faults += line.rfind("acdir-check:", 0) != 0;
    EXPECT_LE(faults, 1 + bound - committed) << check.out;
    if (!inFlight) {
      EXPECT_EQ(check.status, 0) << "a kill between two batches leaves no fault\n" << check.out;
    }
    if (killed && !inFlight && committed == 1) betweenBatches = true;

    const CheckRun repair = runBuiltCheck(d.hostPath(ToolsDatabase::kDataDir), true);
    EXPECT_EQ(runBuiltCheck(d.hostPath(ToolsDatabase::kDataDir), false).status, 0) << repair.out;
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (const int position = d.slot(kFirstNumber + static_cast<int>(k)); position != 0) {
        EXPECT_EQ(d.storedRecord(position).substr(0, 20), padded(names[k], 20)) << "repaired";
      }
    }
    if (!killed) {
      EXPECT_EQ(committed, names.size());
      break;
    }
  }
  EXPECT_TRUE(betweenBatches) << "no kill fell between the first batch and the next";
  EXPECT_LT(killAt - 1, oneWriteEach) << "the batches' writes are not coalesced";
}

}  // namespace
}  // namespace acdir
