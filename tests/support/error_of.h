// The error code an operation raised, for tests of error paths.
#pragma once

#include <functional>

#include "platform/error_code.h"

namespace acdir::testing {

// Runs `operation`; the code of the DosError it threw, or kNone when it returned.
inline ErrorCode codeOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const DosError& e) {
    return e.code();
  }
  return ErrorCode::kNone;
}

}  // namespace acdir::testing
