// acdir-export DIR [--output FILE]: writes a database as CSV (see tools/csv_commands.h).
#include "tools/csv_commands.h"
#include "tools/tool_options.h"

int main(int argc, char** argv) {
  return acdir::toolMain("acdir-export", acdir::runExport, argc, argv);
}
