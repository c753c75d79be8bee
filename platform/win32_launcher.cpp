// The hand-over on Windows, which has no exec: the program is started with CreateProcessW on
// this console, with the working directory and environment unchanged, and this process waits
// for it and ends with its exit code, so that whoever started this program (a shell, a
// shortcut) sees one program that ran to its end. When it cannot be started, replaceProcess
// returns with the system's error.
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/exec_launcher.h"
#include "platform/win32_text.h"

namespace acdir {

ExecLauncher::ExecLauncher(std::function<void()> beforeExec) : beforeExec_(std::move(beforeExec)) {}

void ExecLauncher::replaceProcess(const std::string& hostPath) {
  std::fflush(nullptr);
  const std::wstring program = wideOfUtf8(hostPath);
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (beforeExec_) beforeExec_();
  if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, &startup, &process) == 0) {
    lastError_ = static_cast<int>(::GetLastError());
    return;
  }
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::ExitProcess(code);
}

}  // namespace acdir
