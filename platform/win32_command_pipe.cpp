// Running a command with bytes on its standard input, on Windows: CreateProcessW finds the
// command as Windows finds programs (the program's folder, the system folders, PATH), with a
// command line quoted by the C runtime's rules so that every argument arrives as given; no
// shell is involved. Its standard output and error are this process's.
#include <windows.h>

#include <algorithm>
#include <system_error>

#include "platform/command_pipe.h"
#include "platform/win32_text.h"

namespace acdir {
namespace {

// One argument quoted so that CommandLineToArgvW and the C runtime read it back unchanged.
std::wstring quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"')
      out.append(backslashes * 2 + 1, L'\\');
    else
      out.append(backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

}  // namespace

CommandResult runWithInput(const std::vector<std::string>& argv, std::string_view input) {
  std::wstring commandLine;
  for (const std::string& argument : argv) {
    if (!commandLine.empty()) commandLine += L' ';
    commandLine += quoted(wideOfUtf8(argument));
  }
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (::CreatePipe(&readEnd, &writeEnd, &inherited, 0) == 0) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category());
  }
  OwnedHandle reader(readEnd);
  OwnedHandle writer(writeEnd);
  ::SetHandleInformation(writer.get(), HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = reader.get();
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process) == 0) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category());
  }
  ::CloseHandle(process.hThread);
  OwnedHandle child(process.hProcess);
  reader.reset();

  CommandResult result;
  result.inputTaken = true;
  std::size_t sent = 0;
  while (sent < input.size()) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(input.size() - sent, 65536));
    if (::WriteFile(writer.get(), input.data() + sent, want, &n, nullptr) == 0 || n == 0) {
      result.inputTaken = false;  // it closed its input early
      break;
    }
    sent += n;
  }
  writer.reset();
  ::WaitForSingleObject(child.get(), INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(child.get(), &code);
  result.exitStatus = static_cast<int>(code);
  return result;
}

}  // namespace acdir
