// The banner and the main menu loop with its dispatch.
#include "shell/main_menu.h"

#include "records/work_with.h"
#include "screen/bwindow.h"
#include "screen/date_heading.h"
#include "screen/drawing.h"
#include "screen/menu_chooser.h"
#include "search/report_choice.h"
#include "shell/information.h"
#include "shell/install.h"
#include "shell/program_state.h"

namespace acdir {
namespace {

std::string blocks(int n) {
  return std::string(static_cast<std::size_t>(n), '\xDB');
}

// Draws the menu, runs the chooser and clears the screen; returns the choice.
int chooseMainMenuItem(Program& p) {
  Console& console = p.console;
  const SuiteParameters& s = p.parameters;
  makeDateHeading(p);
  p.menu.menuItems = {"EDIT RECORDS", "SEARCH RECORDS", "INFORMATION",
                      "MAIN MENU",    "INSTALL",        "EXIT TO DOS"};
  p.menu.menuItemCount = 6;
  console.setColors(s.foreground, s.background);
  console.clearScreen();
  openWindow(console, {.top = 4,
                       .left = 10,
                       .bottom = 5,
                       .right = 70,
                       .foreground = s.foreground,
                       .background = s.background});
  centerText(console, 1, "Cirrovantium");
  centerText(console, 4, "AIRCRAFT DIRECTORY");
  // The file keeps a long name whole; the menu shows it cut to what a row can hold.
  centerTextClipped(console, 5, "\"" + s.pilotName + "\"");
  openWindow(console, {.top = 8,
                       .left = 10,
                       .bottom = 18,
                       .right = 70,
                       .foreground = s.foreground,
                       .background = s.background,
                       .shadow = Shadow::black()});
  chooseFromMenu(p, s.foreground, s.background, p.dates.dateHeading);
  console.clearScreen();
  return p.menu.menuChoice;
}

// MAIN MENU: the suite's main program takes over the process. Returns only when it could not
// be started, after the trap's notice.
void launchSuiteMainProgram(Program& p) {
  Console& console = p.console;
  console.clearScreen();
  const TrappedRun run = runTrapped(p, location::kMainMenuLaunch, [&] {
    console.runProgram(p.parameters.suiteDirectory + "NV.EXE");
  });
  if (!run && run.outcome == TrapOutcome::kContinueAtMenuNotice) {
    centerText(console, 24, "File not found.");
    console.waitSeconds(1);
  }
}

// Banner row 10 + i (i = 0..9), 44 characters.
std::string bannerLine(int index) {
  const std::string topLine = blanks(2) + '\xDA' + std::string(39, '\xC4') + '\xBF' + blanks(1);
  const std::string bottomLine = blanks(2) + '\xC0' + std::string(39, '\xC4') + '\xD9' + blanks(1);
  if (index < 5) {
    return blanks(2) + blocks(6) + blanks(3) + blocks(6) + blanks(4) + blocks(7) + blanks(2) +
           blocks(5) + blanks(2) + blocks(6) + blanks(1);
  }
  if (index < 7) {
    return blanks(2) + blocks(6) + blanks(13) + blocks(7) + blanks(2) + blocks(5) + blanks(2) +
           blocks(6) + blanks(1);
  }
  if (index == 7) return topLine;
  if (index == 8) {
    return blanks(2) + '\xB3' + blanks(7) + "Cirrovantium" + blanks(6) + "Series 8" + blanks(6) +
           '\xB3' + blanks(1);
  }
  return bottomLine;
}

}  // namespace

void showBanner(Program& p) {
  Console& console = p.console;
  const SuiteParameters& s = p.parameters;
  console.setColors(s.foreground, s.background);
  console.clearScreen();
  for (int i = 0; i < 10; ++i) centerText(console, 10 + i, bannerLine(i));
  console.waitSeconds(1);
  console.dissolveClear(attributeOf(s.foreground, s.background));
}

void mainMenu(Program& p) {
  while (true) {
    int choice = 0;
    if (!runTrapped(p, location::kMainMenu, [&] { choice = chooseMainMenuItem(p); })) continue;
    switch (static_cast<MainMenuChoice>(choice)) {
      case MainMenuChoice::kEditRecords:
        runTrapped(p, location::kMainMenuEditRecords, [&] { workWithRecords(p, p.records); });
        break;
      case MainMenuChoice::kSearchRecords:
        runTrapped(p, location::kMainMenuSearchRecords, [&] { chooseReport(p); });
        break;
      case MainMenuChoice::kInformation:
        runTrapped(p, location::kInformation, [&] { showInformation(p); });
        break;
      case MainMenuChoice::kMainMenu:
        launchSuiteMainProgram(p);
        break;
      case MainMenuChoice::kInstall:
        runTrapped(p, location::kMainMenuInstall, [&] { installDatabase(p); });
        break;
      case MainMenuChoice::kExitToDos:
        return;
    }
  }
}

}  // namespace acdir
