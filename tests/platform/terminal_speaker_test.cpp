// The terminal speaker away from the Linux console: the bell for tones of a clock tick or more,
// silence for shorter clicks, and the tone's time taken either way.
#include "platform/terminal_speaker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

namespace acdir {
namespace {

class RecordingClock : public Clock {
 public:
  LocalDateTime localNow() override { return {}; }
  Duration monotonic() override { return now; }
  void sleepFor(Duration d) override {
    sleeps.push_back(d);
    now += d;
  }
  Duration now{};
  std::vector<Duration> sleeps;
};

TEST(TerminalSpeakerTest, OffTheConsoleTonesRingTheBellOrStaySilentAndTakeTheirTime) {
  const int notAConsole = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  ASSERT_GE(notAConsole, 0);
  RecordingClock clock;
  int bells = 0;
  TerminalSpeaker speaker(notAConsole, clock, [&] { ++bells; });

  speaker.tone(100, 1);  // a key that is no command
  EXPECT_EQ(bells, 1);
  speaker.tone(500, 0.5);  // a click
  EXPECT_EQ(bells, 1);
  speaker.tone(50, 3);
  EXPECT_EQ(bells, 2);
  ASSERT_EQ(clock.sleeps.size(), 3u);
  EXPECT_EQ(clock.sleeps[0], ticksToDuration(1));
  EXPECT_EQ(clock.sleeps[1], ticksToDuration(0.5));
  EXPECT_EQ(clock.sleeps[2], ticksToDuration(3));

  speaker.beep();
  EXPECT_EQ(bells, 3);
  EXPECT_EQ(clock.sleeps.size(), 3u) << "beep does not wait";
  ::close(notAConsole);
}

}  // namespace
}  // namespace acdir
