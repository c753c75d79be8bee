// The libFuzzer entry point of a fuzz target.
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  acdir::fuzzing::fuzzOne(data, size);
  return 0;
}
