// The program's version, one place for every program's --version: the VERSION of the CMake
// project(), compiled into version.cpp at configure time.
#pragma once

#include <string_view>

namespace acdir {

// "MAJOR.MINOR.PATCH", e.g. "1.0.0".
std::string_view programVersion();

}  // namespace acdir
