// Console throughput: a long listing printed line by line through the scrolling window, the way
// the record listings fill the screen, and the cost of presenting frames.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/host_file_system.h"
#include "screen/console.h"
#include "testkit/headless.h"

namespace acdir {
namespace {

void BM_ListingThroughScrollingWindow(benchmark::State& state) {
  HeadlessBackend backend;
  HostFileSystem files(std::filesystem::temp_directory_path());
  Devices devices{backend, backend, backend, backend, backend, files, backend};
  Console console(devices);
  console.setTextWindow(7, 18);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      console.locate(18, 1);
      console.printUsing("####  \\                  \\ \\\\",
                         {double(i), std::string("CESSNA 172 N1234"), std::string("1")});
      console.print(std::string(40, ' '), true);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ListingThroughScrollingWindow);

void BM_PresentFrame(benchmark::State& state) {
  HeadlessBackend backend;
  HostFileSystem files(std::filesystem::temp_directory_path());
  Devices devices{backend, backend, backend, backend, backend, files, backend};
  Console console(devices);
  for (auto _ : state) {
    console.writeAt("X", 1, 1, 7);
    console.flush();
  }
}
BENCHMARK(BM_PresentFrame);

}  // namespace
}  // namespace acdir

BENCHMARK_MAIN();
