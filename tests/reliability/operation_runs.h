// One operation of operation_scripts.h run headless from the main menu on a copy of the base
// database; the fault-free run that tells what it does (its file operations and writes, the
// database after it); and the verdict on the database after a run that went wrong.
//
// The verdict: the files as before or as after; otherwise acdir-check must report the damage
// (status 1), --repair must make it whole (a check after it is clean), and no saved record may
// be lost: every record but the operation's own is as before, no other record appears, and the
// operation's record is as before or as after, or, where a write was cut short, torn (anything
// else). A database that checks clean but differs from both is torn. A partial INSTALL (the
// user chose to destroy the old database) must be reported or refused by acdir-check, and
// installing again must give the fresh database.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/reliability/operation_scripts.h"

namespace acdir::testing {

// The base database's files, built once per process.
const FileSet& baseFiles();

// A rig on a copy of the base database, with the operation's keys pushed and the notices
// answered.
struct OperationRun {
  explicit OperationRun(const Operation& op);
  RunEnd go();
  Rig rig;
};

// One write of the fault-free run: its number among the counted operations, its length and the
// bytes it adds to its file (which need room on the disk).
struct WriteOp {
  int operation;
  std::size_t length;
  std::size_t growth;
};

struct DryRun {
  FileSet after;
  Contents before;
  Contents afterContents;
  int operations = 0;  // counted file operations
  std::vector<WriteOp> writes;
};
DryRun dryRun(const Operation& op);

enum class Outcome { kBefore, kAfter, kRepaired, kTorn, kPartialInstall };
inline constexpr int kOutcomes = 5;
const char* outcomeName(Outcome o);

// acdir-check on a data directory, with or without --repair.
using Checker = std::function<CheckRun(const std::filesystem::path&, bool repair)>;

// The verdict on the database in `rig`'s data directory (gtest failures for what breaks the
// rules above). `tearingAllowed` when a write was cut short.
Outcome judge(const Operation& op, const DryRun& dry, Rig& rig, bool tearingAllowed,
              const Checker& check);

// "as before a; as after b; ..." for the harnesses' figures (outcomes that occurred).
std::string outcomeFigures(const std::array<int, kOutcomes>& outcomes);

// Whether ACDIR_RELIABILITY_FULL=1 asks for every point of the long operations.
bool fullRuns();
// 1 to `count`, or, when `count` passes `limit`, a sample of `limit` of them: the first and
// last fifth of the limit and an even spread between. When every point is asked for,
// `fullLimit` takes the place of `limit` (0: no limit).
std::vector<int> samplePoints(int count, int limit = 100, int fullLimit = 0);
// "ADD and save fail once" as a test name: "AddAndSaveFailOnce".
std::string testNameOf(const std::string& text);

}  // namespace acdir::testing
