// The acdir executable's work (see program_main.h).
#include "shell/program_main.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/devices.h"
#include "platform/exec_launcher.h"
#include "platform/host_file_system.h"
#include "platform/lpt_printer.h"
#include "platform/stream_files.h"
#include "platform/terminal_session.h"
#include "platform/unusable_terminal.h"
#include "shell/program_arguments.h"
#include "shell/program_state.h"
#include "shell/start_program.h"

namespace acdir {

int programMain(int argc, char** argv, const FilesInFront& front) {
  ProgramOptions options;
  if (argc > 1) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The help is held until it is known whether the program ends here, so that standard
    // output stays untouched when it runs.
    std::ostringstream help;
    if (const std::optional<int> end = readProgramArguments(args, help, std::cerr, &options)) {
      return runWithStandardOutput("acdir", [&](std::ostream& out) {
        out << help.str();
        return *end;
      });
    }
  }
  std::unique_ptr<TerminalSession> session;
  try {
    session = TerminalSession::open();
  } catch (const UnusableTerminal& e) {
    std::fprintf(stderr, "acdir: %s\n", e.what());
    return kUsageError;
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "acdir: %s\n", e.what());
    return 1;
  }

  const std::filesystem::path here = std::filesystem::current_path();
  HostFileSystem hostFiles;
  const std::unique_ptr<FileSystem> inFront = front ? front(hostFiles) : nullptr;
  FileSystem& files = inFront ? *inFront : hostFiles;
  HostPrinterPort printer(here);
  ExecLauncher launcher;
  Devices devices{session->display(),
                  session->keyboard(),
                  session->clock(),
                  session->speaker(),
                  printer,
                  files,
                  launcher};

  int status = 0;
  {
    Program program(devices);
    program.locking.withoutLocks = options.noLock;
    try {
      startProgram(program);
    } catch (const ProgramExit& exit) {
      status = exit.status;
    }
  }
  session->close();
  return status;
}

}  // namespace acdir
