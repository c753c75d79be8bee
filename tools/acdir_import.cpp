// acdir-import DIR --input FILE [--truncate] [--replace]: stores the rows of a CSV file in a
// database (see tools/csv_commands.h).
#include "tools/csv_commands.h"
#include "tools/tool_options.h"

int main(int argc, char** argv) {
  return acdir::toolMain("acdir-import", acdir::runImport, argc, argv);
}
