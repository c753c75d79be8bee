// The real program over the host files below one directory, on the headless backend: what the
// benchmarks drive when they time the screens' file work without a terminal.
#pragma once

#include <filesystem>

#include "platform/devices.h"
#include "platform/host_file_system.h"
#include "shell/program_state.h"
#include "testkit/headless.h"

namespace acdir::bench {

struct HeadlessProgram {
  explicit HeadlessProgram(const std::filesystem::path& root)
      : files(root),
        devices{backend, backend, backend, backend, backend, files, backend},
        program(devices) {}
  HeadlessBackend backend;
  HostFileSystem files;
  Devices devices;
  Program program;
};

}  // namespace acdir::bench
