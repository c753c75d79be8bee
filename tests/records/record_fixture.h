// Scenarios of the record screen: a freshly installed database (the sample aircraft is record 2
// at position 2, filed in S.IDX), the lock texts built as at start-up, and key helpers for the
// field editor, which drops one key typed ahead each time a field is entered.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/record_layout.h"
#include "platform/key_codes.h"
#include "records/work_with.h"
#include "screen/drawing.h"
#include "shell/start_program.h"
#include "tests/support/data_scenario.h"

namespace acdir::testing {

// Each character of `text` as one key.
inline std::vector<std::string> typed(const std::string& text) {
  std::vector<std::string> out;
  for (char c : text) out.emplace_back(1, c);
  return out;
}

inline std::vector<std::string> operator+(std::vector<std::string> a,
                                          const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An 80-cell row of blanks with `texts` written at their columns.
inline std::string composed(std::initializer_list<std::pair<int, std::string>> texts) {
  std::string row(80, ' ');
  for (const auto& [column, text] : texts) row.replace(column - 1, text.size(), text);
  return row;
}

struct RecordScenario : DataScenario {
  RecordScenario() {
    buildLockTexts(p());
    EXPECT_EQ(install(), RunEnd::kReturned);
    faults.clearLog();
  }

  // Keys as typed at the command loop, a prompt or the save menu.
  void keys(std::initializer_list<std::string> k) { backend.pushKeys(k); }
  void keys(const std::vector<std::string>& k) {
    for (const std::string& key : k) backend.pushKey(key);
  }
  // Keys for one field, after a pause, so that the editor's drop of a typed-ahead key finds
  // none.
  void inField(const std::vector<std::string>& k) {
    backend.pushDelay(std::chrono::milliseconds(50));
    keys(k);
  }
  // Enter in `count` fields one after another.
  void enterFields(int count) {
    for (int i = 0; i < count; ++i) inField({keys::kEnter});
  }
  // A pause before the next key: a name scan takes a key typed ahead for a request to pause.
  void pause() { backend.pushDelay(std::chrono::milliseconds(10)); }
  // A line typed at a prompt, then Enter.
  void line(const std::string& text) { keys(typed(text) + std::vector{keys::kEnter}); }

  // Runs the record screen until the script ends (Escape returns from it).
  RunEnd runScreen() {
    return run([&] { workWithRecords(p(), p().records); });
  }

  // The field whose first cell the cursor stands on, or 0.
  int cursorField() {
    for (const RecordField& f : recordFields) {
      if (console().cursorRow() == f.row && console().cursorColumn() == f.column) return f.number;
    }
    return 0;
  }
  int tonesOf(double hertz) const {
    int n = 0;
    for (const auto& s : backend.sounds()) n += !s.isBeep && s.hertz == hertz ? 1 : 0;
    return n;
  }
};

}  // namespace acdir::testing
