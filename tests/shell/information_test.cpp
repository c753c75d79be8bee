// The information screen: the growing " INSTALL " window, its text, and any key to leave.
#include "shell/information.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/key_codes.h"
#include "tests/support/scenario.h"

namespace acdir {
namespace {

using testing::RunEnd;
using testing::Scenario;

const char* const kLines[] = {
    "Before you can use the AIRCRAFT DIRECTORY MODULE, we must  ",
    "prepare the index files for the data base. Choose number 5 ",
    "INSTALL and select the path that you'll set up when you    ",
    "EDIT the parameters using NVU. If you used the INSTALL     ",
    "program provided, then this step is unnecessary.           ",
    "Refer to docs - INDEX FILES for a more thorough discussion.",
};

TEST(Information, Layout) {
  Scenario s;
  s.p().parameters.foreground = 14;
  s.p().parameters.background = 1;
  s.console().setColors(14, 1);
  s.backend.recordFrames(true);
  EXPECT_EQ(s.run([&] { showInformation(s.p()); }), RunEnd::kScriptExhausted);

  std::string top = s.text(7, 7, 67);
  EXPECT_EQ(top, "\xC9[ INSTALL ]" + std::string(54, '\xCD') + "\xBB");
  EXPECT_EQ(s.text(16, 7, 67), "\xC8" + std::string(65, '\xCD') + "\xBC");
  for (int r = 8; r <= 15; ++r) {
    EXPECT_EQ(s.text(r, 7, 1), "\xBA") << r;
    EXPECT_EQ(s.text(r, 73, 1), "\xBA") << r;
    EXPECT_EQ(s.text(r, 5, 2), "\xB0\xB0") << r;  // the shadow
  }
  EXPECT_EQ(s.text(17, 5, 67), std::string(67, '\xB0'));
  EXPECT_EQ(s.attributeAt(17, 5), 0);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s.text(9 + i, 10, 59), kLines[i]) << i;
    EXPECT_EQ(s.attributeAt(9 + i, 10), attributeOf(14, 1));
  }
  EXPECT_EQ(s.text(18, 33, 13), "Press any key");
  // The title's letters in the user's foreground on the window's background.
  EXPECT_EQ(s.attributeAt(7, 10), attributeOf(14, 1));

  // Eleven growth steps, then the finished screen when the wait begins.
  const auto& frames = s.backend.frames();
  ASSERT_EQ(frames.size(), 12u);
  EXPECT_EQ(frames[10].at(7, 7).ch, 0xC9);
  EXPECT_EQ(frames[9].at(7, 7).ch, ' ');
  EXPECT_EQ(frames[10].at(9, 10).ch, ' ');
  EXPECT_EQ(frames[11].at(9, 10).ch, 'B');
}

TEST(Information, AnyKeyLeavesAndClearsTheScreen) {
  for (const std::string& key :
       {keys::kEscape, keys::kEnter, keys::kF1, keys::kF10, std::string("x")}) {
    Scenario s;
    s.backend.pushKeys({key, "y"});  // typed while the window is still growing
    EXPECT_EQ(s.run([&] { showInformation(s.p()); }), RunEnd::kReturned);
    EXPECT_EQ(s.backend.pendingKeys(), 1u);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(s.rowUtf8(r), "") << r;
  }
}

}  // namespace
}  // namespace acdir
