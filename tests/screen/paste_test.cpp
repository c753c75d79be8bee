// A paste that the terminal marks as one (bracketed paste): typed into a line entry whole, up
// to its first line end; no key at a menu, a Y-N question, a key wait or a scan's pause, where
// it is dropped whole without a tone.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/key_codes.h"
#include "screen/drawing.h"
#include "screen/line_entry.h"
#include "screen/menu_chooser.h"
#include "tests/support/scenario.h"

namespace acdir {
namespace {

using testing::RunEnd;
using testing::Scenario;

TEST(BracketedPaste, GoesIntoALineWholeUpToItsFirstLineEnd) {
  struct Case {
    const char* what;
    std::string pasted;
    std::string typed;
  };
  const Case cases[] = {
      {"a path of 21 characters", "c:\\longinstalldirname", "c:\\longinstalldirname"},
      {"its line end does not enter it", "c:\\nv\\aircraft\rY\r", "c:\\nv\\aircraft"},
      {"characters the line takes no key for",
       "ab\x01\x90"
       "c",
       "abc"},
      {"longer than the row", std::string(100, 'x'), std::string(100, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    s.console().setColors(15, 0);
    s.console().locate(13, 56);
    s.backend.pushKey("A");
    s.backend.pushBracketedPaste(c.pasted);
    s.backend.pushKey(keys::kEnter);
    ASSERT_EQ(s.run([&] { readLine(s.p()); }), RunEnd::kReturned);
    EXPECT_EQ(s.p().lineEntry.typedText, "A" + c.typed);
    EXPECT_EQ(s.backend.beepCount(), 0);
    EXPECT_TRUE(s.backend.sounds().empty());
    const std::string shown = s.text(13, 56, 25) + s.text(14, 1, 80) + s.text(15, 1, 80);
    EXPECT_EQ(shown.substr(0, c.typed.size() + 1), "A" + c.typed);
  }
}

TEST(BracketedPaste, IsNoKeyAtAMenuAQuestionAKeyWaitOrAPause) {
  {
    Scenario s;
    s.p().menu.menuItems = {"ONE", "TWO", "THREE"};
    s.p().menu.menuItemCount = 3;
    s.typeAfterChooser({});
    s.backend.pushBracketedPaste("3");
    s.backend.pushKey("2");
    ASSERT_EQ(s.run([&] { chooseFromMenu(s.p(), 15, 0, "HEADING"); }), RunEnd::kReturned);
    EXPECT_EQ(s.p().menu.menuChoice, 2);
    EXPECT_EQ(s.backend.beepCount(), 0);
  }
  {
    Scenario s;
    s.backend.pushBracketedPaste("Y");
    s.backend.pushKey("n");
    EXPECT_EQ(s.console().waitKeyFrom("YN"), 'N');
  }
  {
    Scenario s;
    s.backend.pushBracketedPaste("any key");
    s.backend.pushKeys({"z", "q"});
    waitAnyKey(s.console());
    EXPECT_EQ(s.backend.pendingKeys(), 1u);  // z ended the wait, not the paste
  }
  {
    Scenario s;
    s.backend.pushBracketedPaste(std::string(500, 'x'));
    EXPECT_FALSE(pauseRequestsStop(s.p()));  // no pause, and no key waited for
    EXPECT_EQ(s.backend.pendingKeys(), 0u);
    EXPECT_TRUE(s.backend.sounds().empty());
  }
}

}  // namespace
}  // namespace acdir
