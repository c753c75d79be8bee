// The information screen.
#include "shell/information.h"

#include <array>
#include <string_view>

#include "screen/bwindow.h"
#include "screen/drawing.h"
#include "shell/program_state.h"

namespace acdir {
namespace {

// Six lines of 59 characters; the trailing blanks belong to the lines.
constexpr std::array<std::string_view, 6> kNotice = {
    "Before you can use the AIRCRAFT DIRECTORY MODULE, we must  ",
    "prepare the index files for the data base. Choose number 5 ",
    "INSTALL and select the path that you'll set up when you    ",
    "EDIT the parameters using NVU. If you used the INSTALL     ",
    "program provided, then this step is unnecessary.           ",
    "Refer to docs - INDEX FILES for a more thorough discussion.",
};

}  // namespace

void showInformation(Program& p) {
  Console& console = p.console;
  const SuiteParameters& s = p.parameters;
  openWindow(console, {.top = 8,
                       .left = 8,
                       .bottom = 15,
                       .right = 72,
                       .foreground = s.foreground,
                       .background = s.background,
                       .growth = Growth::kFromCentre,
                       .shadow = Shadow::black(),
                       .titleForeground = s.foreground,
                       .title = " INSTALL "});
  for (std::size_t i = 0; i < kNotice.size(); ++i) {
    centerText(console, 9 + static_cast<int>(i), kNotice[i]);
  }
  centerText(console, 18, "Press any key");
  waitAnyKey(console);
  console.clearScreen();
}

}  // namespace acdir
