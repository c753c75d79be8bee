// One fuzz target. Each *_fuzz.cpp defines fuzzOne, which takes any bytes, reads them with the
// code under test and checks that what it read holds together (re-encoded, read a second way,
// written and read back). A broken invariant throws FuzzFailure. The same fuzzOne is built into
// a libFuzzer program (libfuzzer_main.cpp, with -DACDIR_FUZZ=ON under clang), which reports the
// exception as a crash, and into a GoogleTest replay of the committed corpus (replay_test.cpp),
// which reports it as a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace acdir::fuzzing {

void fuzzOne(const std::uint8_t* data, std::size_t size);

struct FuzzFailure : std::logic_error {
  using std::logic_error::logic_error;
};

inline void require(bool holds, const char* what) {
  if (!holds) throw FuzzFailure(what);
}

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace acdir::fuzzing
