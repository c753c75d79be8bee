// Handing the process over to another program.
#pragma once

#include <string>

namespace acdir {

class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;
  // Replaces this process by the program at `hostPath`. Returns only when that failed.
  virtual void replaceProcess(const std::string& hostPath) = 0;
};

}  // namespace acdir
