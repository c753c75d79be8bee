// The sizes of acdir-import's batches.
#include "tools/batch_size.h"

#include <gtest/gtest.h>

#include <chrono>

namespace acdir {
namespace {

using namespace std::chrono_literals;

// The steps run on one size, so their order matters: 10 ms quadruples 1250 to 5000, 25 and 100 ms
// keep it, 101 ms halves it, and the second 300 ms stays at 1250, the floor.
TEST(BatchSize, GrowsWhileFastWithinTheLockTimeAndNeverBelowAnEighth) {
  BatchSize size(9998);
  EXPECT_EQ(size.entries(), 1250u) << "the first batch: an eighth, rounded up";
  struct Step {
    std::chrono::milliseconds took;
    std::size_t next;
  };
  for (const Step& step : {Step{10ms, 5000}, Step{25ms, 5000}, Step{100ms, 5000}, Step{101ms, 2500},
                           Step{300ms, 1250}, Step{300ms, 1250}, Step{1ms, 5000}}) {
    size.took(step.took);
    EXPECT_EQ(size.entries(), step.next) << "after " << step.took.count() << " ms";
  }
  BatchSize small(6);
  EXPECT_EQ(small.entries(), 1u);
  small.took(1ms);
  EXPECT_EQ(small.entries(), 4u);
  // Zero entries still give batches of one.
  EXPECT_EQ(BatchSize(0).entries(), 1u);
}

}  // namespace
}  // namespace acdir
