// The index sort of the full listing: a Shell sort that permutes entry indexes only, comparing
// the names they refer to; the names themselves never move.
//
// Comparison: byte by byte over the shorter text, as unsigned values; without case sensitivity
// "a" to "z" count as "A" to "Z" on both sides and no other byte changes. The first differing
// byte decides; when all compared bytes are equal the shorter text is the smaller. So a name
// padded with blanks sorts before a longer name it begins, since the blank (32) is below every
// letter and digit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace acdir {

// Below zero when a < b, zero when equal, above zero when a > b.
int compareNames(std::string_view a, std::string_view b, bool caseSensitive);

// Sorts positions 1 to `count` of `order` by names[order[p]]. The gap starts at `count` and
// becomes gap / 3 + 1 before each pass until a pass with gap 1 is done; each pass makes one
// gapped insertion for every position whose name is greater than the one `gap` further on.
// Equal names are never exchanged within one insertion, though earlier passes may reorder
// them. Every order value must index `names`; `order` must hold at least count + 1 elements.
void sortByName(const std::vector<std::string>& names, std::vector<std::int16_t>& order, int count,
                bool caseSensitive);

}  // namespace acdir
