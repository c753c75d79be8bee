// The not-protected notice: the cells under it saved, the box shown, the cells put back.
#include "shell/unlocked_notice.h"

#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "screen/drawing.h"
#include "shell/program_state.h"

namespace acdir {
namespace {

constexpr int kTop = 11;
constexpr int kBottom = 13;

}  // namespace

void installUnlockedNotice(Program& p) {
  p.locking.unlocked = [&p](const std::string& reason) { showUnlockedNotice(p, reason); };
}

void showUnlockedNotice(Program& p, const std::string& reason) {
  Console& console = p.console;
  std::vector<Cell> under;
  for (int row = kTop; row <= kBottom; ++row) {
    for (int column = 1; column <= 80; ++column) {
      under.push_back({console.charAt(row, column), console.attributeAt(row, column)});
    }
  }
  const int foreground = console.foreground();
  const int background = console.background();
  const int row = console.cursorRow();
  const int column = console.cursorColumn();
  const int top = console.windowTop();
  const int bottom = console.windowBottom();

  // Reversed colours, as a warning that stands out of any screen.
  const SuiteParameters& s = p.parameters;
  console.setTextWindow(1, 25);
  console.setColors(s.background, s.foreground);
  for (int r = kTop; r <= kBottom; ++r)
    console.writeAt(blanks(80), r, 1, console.currentAttribute());
  centerText(console, 12, kNotProtectedNotice);
  centerTextClipped(
      console, 13,
      (p.locking.withoutLocks ? kChangesUnprotectedNotice : kOnlyReadingNotice) + reason);
  console.waitSeconds(2);

  std::size_t at = 0;
  for (int r = kTop; r <= kBottom; ++r) {
    for (int c = 1; c <= 80; ++c, ++at) {
      console.writeAt(std::string(1, static_cast<char>(under[at].ch)), r, c, under[at].attribute);
    }
  }
  console.setTextWindow(top, bottom);
  console.setColors(foreground, background);
  console.locate(row, column);
}

}  // namespace acdir
