// The menu chooser: a numbered list with a moving highlight bar, the prompt line, the date
// heading, the footer and the running clock in the top left corner.
#pragma once

#include <string_view>

namespace acdir {

class Console;
struct ToolkitState;

// The footer centred on row 25.
inline constexpr std::string_view kMenuFooter = "NV Series 9 - Cirrovantium Flight Software";

// Runs the chooser over p.menu.menuItems and menuItemCount (at most 9 items); on return
// p.menu.menuChoice holds the chosen item, 1 to n (0 when the list is empty). Draws the heading at
// row 1, column 60, the prompt on row 9, item i on row 10 + i and the footer on row 25, and leaves
// the normal colours set. The wait for a key blocks and rewrites the clock once a second.
void chooseFromMenu(ToolkitState& p, int foreground, int background, std::string_view heading);

// The clock at row 1, column 4 in the current colours, 12-hour form: " 1:05:09PM".
void showClock(Console& console);

// The left column of the items for a template of `templateLength` characters:
// 38 - templateLength / 2, halves rounded to the even number.
int menuItemColumn(int templateLength);

}  // namespace acdir
