// The title banner, shown once, and the main menu, where the program spends its life.
#pragma once

#include <string>

namespace acdir {

struct Program;

// The main menu's items, in the order of their numbers.
enum class MainMenuChoice : int {
  kEditRecords = 1,
  kSearchRecords = 2,
  kInformation = 3,
  kMainMenu = 4,
  kInstall = 5,
  kExitToDos = 6,
};

// Ten banner lines centred on rows 10 to 19 in the user's colours, one second, then the whole
// screen dissolves into blanks of the user's colours.
void showBanner(Program& p);

// Runs the menu until EXIT TO DOS. Each pass rebuilds the date heading, the item list and the
// whole screen. MAIN MENU hands the process over to suiteDirectory + "NV.EXE"; when that
// program cannot be started, "File not found." shows on row 24 for a second and the menu
// comes back.
void mainMenu(Program& p);

}  // namespace acdir
