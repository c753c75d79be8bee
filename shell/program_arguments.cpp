// acdir's --no-lock, --help and --version through the shared command-line reader.
#include "shell/program_arguments.h"

#include "platform/command_line.h"

namespace acdir {
namespace {

constexpr const char* kUsage =
    "usage: acdir [--no-lock]\n"
    "The aircraft directory: a full-screen program for the terminal it is started from. It\n"
    "takes no other arguments; it reads the parameter file NVPARM.OVL in the current directory\n"
    "(and creates it when it is missing), which names the aircraft data directory.\n"
    "      --no-lock  on a file system that takes no locks, save without the database lock\n"
    "                 (said once on the screen; nothing then keeps two desks from changing\n"
    "                 the directory at the same moment)\n"
    "  -h, --help     show this help\n"
    "      --version  show the version\n"
    "Exit status: 0 after EXIT TO DOS, 1 after a fatal error or when no terminal can be used,\n"
    "2 a usage error or a TERM that cannot show the screen (such as TERM=dumb).\n";

const ProgramSpec kProgram{"acdir", kUsage, {{"no-lock", 0, false}}};

}  // namespace

std::optional<int> readProgramArguments(const std::vector<std::string>& args, std::ostream& out,
                                        std::ostream& err, ProgramOptions* options) {
  if (args.empty()) return std::nullopt;
  CommandLine line;
  if (std::optional<int> end = parseCommandLine(kProgram, args, line, out, err)) return *end;
  // A lone "--" ends the options and leaves nothing: the program runs as without arguments.
  if (line.operands.empty()) {
    if (options != nullptr) options->noLock = line.has("no-lock");
    return std::nullopt;
  }
  return usageError(kProgram, "no arguments are taken (unexpected " + line.operands.front() + ")",
                    err);
}

}  // namespace acdir
