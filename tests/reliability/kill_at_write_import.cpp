// acdir-import as the crash tests run it: the tool with the test kit's kill switch in front of
// its host files, so that ACDIR_TEST_KILL_AT_WRITE=N kills it just before its Nth write.
#include <ostream>
#include <string>
#include <vector>

#include "testkit/kill_at_write.h"
#include "tools/csv_commands.h"
#include "tools/tool_options.h"

namespace {

int importWithKillSwitch(const std::vector<std::string>& args, std::ostream& out,
                         std::ostream& err) {
  return acdir::runImportWith(acdir::killAtWriteInFront(), args, out, err);
}

}  // namespace

int main(int argc, char** argv) {
  return acdir::toolMain("acdir-import", importWithKillSwitch, argc, argv);
}
