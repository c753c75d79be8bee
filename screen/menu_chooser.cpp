// The menu chooser and its clock. The key wait blocks in the keyboard until the next whole
// second, so an idle menu wakes about once a second, only to rewrite the clock.
#include "screen/menu_chooser.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/key_codes.h"
#include "screen/console.h"
#include "screen/drawing.h"
#include "screen/number_format.h"
#include "screen/toolkit_state.h"

namespace acdir {
namespace {

// "Use ↑ ↓ to select ◄──┘ Choose"
const std::string kPrompt = std::string("Use \x18 \x19 to select \x11\xC4\xC4\xD9") + " Choose";

constexpr int kTypeAheadDiscarded = 16;

// Each wait for a key ends just after the clock's next whole second, so the clock is rewritten
// once a second and the chooser sleeps in between.
constexpr Clock::Duration kPastTheSecond = std::chrono::milliseconds(2);

// Writes the clock text for `time` (the clockTime form) at row 1, column 4.
void writeClock(Console& console, const std::string& time) {
  int hour = std::stoi(time.substr(0, 2));
  const char* suffix = hour < 12 ? "AM" : "PM";
  if (hour > 12) hour -= 12;
  std::string text = numberText(hour) + time.substr(2) + suffix;
  // A one-digit hour makes the text a character shorter than a two-digit one; the blank keeps
  // 12:59:59PM from leaving its last letter behind at 1:00:00PM.
  if (text.size() < 11) text += ' ';
  console.locate(1, 4);
  console.print(text, true);
}

void printItemLine(Console& console, const std::string& templ, int column, int item,
                   const std::string& name) {
  console.locate(10 + item, column);
  console.printUsing(templ, {static_cast<double>(item), name}, true);
}

}  // namespace

int menuItemColumn(int templateLength) {
  // 38 - L / 2 is a whole number for even L and a half for odd L; the half goes to the even
  // neighbour.
  if (templateLength % 2 == 0) return 38 - templateLength / 2;
  int below = (76 - templateLength - 1) / 2;  // 38 - L/2 - 0.5
  return below % 2 == 0 ? below : below + 1;
}

void showClock(Console& console) {
  writeClock(console, console.clockTime());
}

void chooseFromMenu(ToolkitState& p, int foreground, int background, std::string_view heading) {
  Console& console = p.console;
  MenuChooserState& menu = p.menu;
  int n = std::clamp(menu.menuItemCount, 0, static_cast<int>(menu.menuItems.size()));

  console.setColors(foreground, background, background);
  console.locate(1, 60);
  console.print(heading);
  centerText(console, 25, kMenuFooter);
  console.setColors(foreground, background);
  centerText(console, 9, kPrompt);

  for (int i = 0; i < kTypeAheadDiscarded; ++i) console.pollKey();
  menu.menuChoice = 1;

  int m = 2;
  for (int i = 0; i < n; ++i) m = std::max(m, static_cast<int>(menu.menuItems[i].size()));
  std::string templ = "##  \\" + std::string(static_cast<std::size_t>(m - 1), ' ') + "\\";
  int column = menuItemColumn(static_cast<int>(templ.size()));
  auto itemName = [&](int item) -> const std::string& { return menu.menuItems[item - 1]; };

  for (int i = 1; i <= n; ++i) printItemLine(console, templ, column, i, itemName(i));

  if (n == 0) {  // nothing to choose from
    menu.menuChoice = 0;
    return;
  }

  while (true) {
    // The highlight bar in the reversed pair.
    console.setColors(background, foreground);
    printItemLine(console, templ, column, menu.menuChoice, itemName(menu.menuChoice));
    console.setColors(foreground, background);
    int previous = menu.menuChoice;

    while (menu.menuChoice == previous) {
      std::string key;
      while (key.empty()) {
        writeClock(console, console.clockTime());
        key = console.waitKeyFor(console.untilNextSecond() + kPastTheSecond);
      }
      int code = keys::lastCode(key);

      if (code == keycode::kUp) {
        if (--menu.menuChoice < 1) menu.menuChoice = n;
      } else if (code == keycode::kDown) {
        if (++menu.menuChoice > n) menu.menuChoice = 1;
      }
      if (key.size() == 1 && key[0] >= '1' && key[0] <= '9' && key[0] - '0' <= n) {
        menu.menuChoice = key[0] - '0';
        return;
      }
      if (code == keycode::kEnter) return;
      if (code != keycode::kUp && code != keycode::kDown) {
        int d = code - 48;
        if (d < 1 || d > n) {
          console.beep();
          continue;
        }
        menu.menuChoice = d;
      }
    }
    printItemLine(console, templ, column, previous, itemName(previous));
  }
}

}  // namespace acdir
