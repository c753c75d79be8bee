// The name comparison and the index sort: prefixes, letter case, equal names, and the order the
// gapped insertions leave.
#include "search/sort_by_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace acdir {
namespace {

std::string name20(const std::string& text) {
  std::string out = text;
  out.resize(20, ' ');
  return out;
}

TEST(CompareNames, Table) {
  struct Case {
    std::string a, b;
    bool caseSensitive;
    int sign;
  };
  const Case cases[] = {
      {"CESSNA 150", "CESSNA 150A", false, -1},                  // the shorter text is smaller
      {name20("CESSNA 150"), name20("CESSNA 150A"), false, -1},  // the filling blank is smaller
      {"cessna", "CESSNA", false, 0},
      {"cessna", "CESSNA", true, 1},
      {"Zulu", "alpha", false, 1},
      {"Zulu", "alpha", true, -1},  // "Z" (90) below "a" (97)
      {"[", "a", false, 1},         // 91 against "a" read as 65
      {"\xE9", "z", false, 1},      // bytes compare unsigned
      {"", "", false, 0},
      {"", "A", false, -1},
      {"A1", "A1", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    const int r = compareNames(c.a, c.b, c.caseSensitive);
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
}

// Runs the sort over names given for entries 2.. as the full listing builds them and returns the
// entry indexes in sorted order (positions 2 to count).
std::vector<int> sorted(const std::vector<std::string>& entryNames, bool caseSensitive = false) {
  std::vector<std::string> names{"", ""};
  std::vector<std::int16_t> order{0, 0};
  for (const std::string& n : entryNames) {
    order.push_back(static_cast<std::int16_t>(names.size()));
    names.push_back(n);
  }
  const int count = static_cast<int>(names.size()) - 1;
  sortByName(names, order, count, caseSensitive);
  EXPECT_EQ(order[1], 0);  // the empty text of element 0 sorts first
  return std::vector<int>(order.begin() + 2, order.end());
}

TEST(SortByName, OrdersEntryIndexesAndLeavesNamesInPlace) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"one", {"B"}, {2}},
      {"two reversed", {"B", "A"}, {3, 2}},
      {"prefix first", {name20("CESSNA 150A"), name20("CESSNA 150")}, {3, 2}},
      {"case ignored", {name20("cessna 172"), name20("BEECH"), name20("Cessna 150")}, {3, 4, 2}},
      {"digits before letters", {"C2", "CA", "C1"}, {4, 2, 3}},
      {"already sorted", {"A", "B", "C", "D", "E"}, {2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sorted(c.names), c.expected);
  }
}

TEST(SortByName, EqualNamesKeepTheOrderTheGappedPassesLeave) {
  // Entries 2 to 6; count 6 gives the gaps 3, 2 and 1. The gap-3 pass moves "a" (entry 5) to
  // position 2 and "b" (entry 2) behind "B" (entry 4); the later passes never exchange equal
  // names, so the pairs stay as that pass left them (a stable sort would give 3, 5, 2, 4, 6).
  EXPECT_EQ(sorted({"b", "A", "B", "a", "C"}), (std::vector<int>{5, 3, 4, 2, 6}));
}

TEST(SortByName, SortsALargeSkewedLetterCompletely) {
  // 5000 names with many duplicates: the result must be ordered and a permutation.
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) {
    names.push_back(name20("CESSNA " + std::to_string((i * 7919) % 613)));
  }
  const std::vector<int> order = sorted(names);
  std::vector<int> seen = order;
  std::sort(seen.begin(), seen.end());
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], i + 2);
  for (std::size_t i = 1; i < order.size(); ++i) {
    ASSERT_LE(compareNames(names[static_cast<std::size_t>(order[i - 1] - 2)],
                           names[static_cast<std::size_t>(order[i] - 2)], false),
              0)
        << i;
  }
}

}  // namespace
}  // namespace acdir
