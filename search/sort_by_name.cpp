// The Shell sort of entry indexes by name.
#include "search/sort_by_name.h"

#include <algorithm>

namespace acdir {

// Orders entries by permuting an index list: the sort makes passes with shrinking gaps and leaves
// each ordering decision to the byte comparison, reaching the texts only through the indexes, with
// positions counted from 1.
int compareNames(std::string_view a, std::string_view b, bool caseSensitive) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    int x = static_cast<unsigned char>(a[i]);
    int y = static_cast<unsigned char>(b[i]);
    if (!caseSensitive) {
      if (x >= 'a' && x <= 'z') x -= 32;
      if (y >= 'a' && y <= 'z') y -= 32;
    }
    if (x != y) return x - y;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void sortByName(const std::vector<std::string>& names, std::vector<std::int16_t>& order, int count,
                bool caseSensitive) {
  auto nameAt = [&](int position) -> const std::string& {
    return names[static_cast<std::size_t>(order[static_cast<std::size_t>(position)])];
  };
  auto slot = [&](int position) -> std::int16_t& {
    return order[static_cast<std::size_t>(position)];
  };
  if (count <= 1) return;
  int gap = count;
  while (gap > 1) {
    // The + 1 keeps the gap from reaching 0, so a last pass with gap 1 runs: a count of 10 gives
    // 4, 2, 1.
    gap = gap / 3 + 1;
    for (int i = 1; i <= count - gap; ++i) {
      if (compareNames(nameAt(i), nameAt(i + gap), caseSensitive) <= 0) continue;
      const std::int16_t t = slot(i + gap);
      const std::string& name = names[static_cast<std::size_t>(t)];
      int j = i;
      do {
        slot(j + gap) = slot(j);
        j -= gap;
      } while (j >= 1 && compareNames(name, nameAt(j), caseSensitive) < 0);
      slot(j + gap) = t;
    }
  }
}

}  // namespace acdir
