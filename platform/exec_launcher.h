// Handing the process over to another program on the host: execv() of the program itself, no
// shell, with argv[0] its path, the working directory and environment unchanged. A script with
// a "#!" line runs as the kernel runs it.
//
// Before the exec every descriptor above standard error is marked close-on-exec, the signal
// mask is emptied and an ignored SIGPIPE is reset, so the next program starts clean; when the
// exec fails all of that is put back and replaceProcess returns. The terminal is suspended and
// resumed around the call by the Console, not here.
#pragma once

#include <functional>
#include <string>

#include "platform/program_launcher.h"

namespace acdir {

class ExecLauncher : public ProgramLauncher {
 public:
  // `beforeExec` runs just before the exec (after output is flushed), for callers that keep
  // host state outside the Console.
  explicit ExecLauncher(std::function<void()> beforeExec = {});

  void replaceProcess(const std::string& hostPath) override;

  // The errno of the last failed exec, 0 before any.
  int lastError() const { return lastError_; }

 private:
  std::function<void()> beforeExec_;
  int lastError_ = 0;
};

}  // namespace acdir
