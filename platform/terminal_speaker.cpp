// Tones on the Linux console's speaker, or the terminal bell.
#include "platform/terminal_speaker.h"

#include "platform/linux_console.h"

namespace acdir {

TerminalSpeaker::TerminalSpeaker(int ttyFd, Clock& clock, std::function<void()> bell)
    : ttyFd_(ttyFd), console_(isLinuxConsole(ttyFd)), clock_(clock), bell_(std::move(bell)) {}

void TerminalSpeaker::beep() {
  bell_();
}

void TerminalSpeaker::tone(double hertz, double ticks) {
  const Clock::Duration length = ticks > 0 ? ticksToDuration(ticks) : Clock::Duration::zero();
  if (console_ && hertz > 0 && consoleTone(ttyFd_, hertz)) {
    clock_.sleepFor(length);
    consoleTone(ttyFd_, 0);
    return;
  }
  if (ticks >= 1) bell_();
  clock_.sleepFor(length);
}

}  // namespace acdir
