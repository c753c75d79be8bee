// acdir-check DIR [--repair] [--plausible]: checks an aircraft database offline (see
// tools/check_command.h).
#include "tools/check_command.h"
#include "tools/tool_options.h"

int main(int argc, char** argv) {
  return acdir::toolMain("acdir-check", acdir::runCheck, argc, argv);
}
