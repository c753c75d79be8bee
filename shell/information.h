// The information screen: a framed notice telling a new user to prepare the index files with
// INSTALL, or to set the paths with the suite's parameter editor.
#pragma once

namespace acdir {

struct Program;

// Opens the growing " INSTALL " window, writes the notice, waits for any key and clears the
// screen.
void showInformation(Program& p);

}  // namespace acdir
