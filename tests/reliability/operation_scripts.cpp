// The operations' keys and the base database.
#include "tests/reliability/operation_scripts.h"

#include <chrono>

#include "platform/key_codes.h"

namespace acdir::testing {
namespace {

using Kind = Step::Kind;

// Describes each operation as a list of key steps and turns such a list into delays and keys for
// the headless backend. The small helpers build single steps, recordWork wraps those that work on
// a record with the way in and out, and operations() keeps the finished list for the process.
// buildBaseDatabase makes the database these scripts expect, so its record numbers and the typed
// ones must agree.
Step menu(const std::string& key) {
  return {Kind::kMenu, {key}};
}
Step keysOf(std::vector<std::string> keys) {
  return {Kind::kKeys, std::move(keys)};
}
// A line typed at a prompt, then Enter.
Step line(const std::string& text) {
  Step s{Kind::kKeys, {}};
  for (char c : text) s.keys.emplace_back(1, c);
  s.keys.push_back(keys::kEnter);
  return s;
}
// One field: `text` typed over what it shows, then Enter.
Step field(const std::string& text = "") {
  Step s = line(text);
  s.kind = Kind::kField;
  return s;
}
// Each step is Enter alone, which passes a field without typing in it.
void fields(std::vector<Step>& steps, int count) {
  for (int i = 0; i < count; ++i) steps.push_back(field());
}

std::vector<Step> recordWork(std::vector<Step> work) {
  std::vector<Step> steps = {menu("1")};
  steps.insert(steps.end(), work.begin(), work.end());
  steps.push_back(keysOf({keys::kEscape}));
  steps.push_back(menu("6"));
  return steps;
}

std::vector<Operation> buildOperations() {
  std::vector<Operation> ops;
  {
    std::vector<Step> s = {keysOf({keys::kF2}), line("7"), field("MOONEY M20")};
    fields(s, 19);
    s.push_back(keysOf({keys::kF1}));
    // The number here must match the one typed above: judge excuses changes to this record alone
    // and reports a change to another as a loss. The editor scripts pass 20 fields before the last
    // F1, here the name and 19 more.
    ops.push_back({"ADD and save", 7, false, recordWork(s)});
  }
  {
    std::vector<Step> s = {keysOf({keys::kF1}), line("5")};
    fields(s, 18);
    s.push_back(field("ANNUAL DUE"));
    fields(s, 1);
    s.push_back(keysOf({keys::kF1}));
    ops.push_back({"edit and save", 5, false, recordWork(s)});
  }
  {
    std::vector<Step> s = {keysOf({keys::kF1}), line("9"), field("HUSKY A-1B")};
    fields(s, 19);
    s.push_back(keysOf({keys::kF1}));
    ops.push_back({"rename and save", 9, false, recordWork(s)});
  }
  ops.push_back(
      {"delete", 12, false, recordWork({keysOf({keys::kF3}), line("12"), keysOf({"Y"})})});
  // The base database already exists, so the second Y answers the overwrite warning.
  ops.push_back({"INSTALL",
                 0,
                 true,
                 {menu("5"), line("C:\\NV\\AIRCRAFT"), keysOf({"Y"}), keysOf({"Y"}), menu("6")}});
  return ops;
}

}  // namespace

const std::vector<Operation>& operations() {
  static const std::vector<Operation> ops = buildOperations();
  return ops;
}

void buildBaseDatabase(Rig& rig) {
  installThroughDialogue(rig);
  std::vector<NewRecord> records;
  for (int n = 100; n < 400; ++n) records.push_back(recordNamed(n, "XTREME N" + std::to_string(n)));
  // Added after the 300 others because storeRecords hands out positions in list order; the records
  // that get edited, renamed or deleted thus lie at positions above 300.
  records.push_back(recordNamed(3, "BARON N58TB", "2", "BEECH"));
  records.push_back(recordNamed(5, "CESSNA 172", "1", "CESSNA"));
  records.push_back(recordNamed(9, "CESSNA 150", "1", "CESSNA"));
  records.push_back(recordNamed(12, "PIPER CUB", "1", "PIPER"));
  storeRecords(rig, records);
}

void pushSteps(HeadlessBackend& backend, const std::vector<Step>& steps) {
  using std::chrono::milliseconds;
  for (const Step& step : steps) {
    // Longer than the chooser's drop of keys typed ahead, and than a field's.
    backend.pushDelay(milliseconds(step.kind == Kind::kKeys ? 10 : 50));
    for (const std::string& key : step.keys) backend.pushKey(key);
  }
}

}  // namespace acdir::testing
