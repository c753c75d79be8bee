// The speaker of the terminal session. beep() rings the terminal bell. tone() sounds the Linux
// console's speaker where the console allows it; elsewhere it rings the bell for tones of one
// clock tick or more and stays silent for shorter clicks. Either way it takes the tone's time.
#pragma once

#include <functional>

#include "platform/clock.h"
#include "platform/speaker.h"

namespace acdir {

class TerminalSpeaker : public Speaker {
 public:
  TerminalSpeaker(int ttyFd, Clock& clock, std::function<void()> bell);
  void beep() override;
  void tone(double hertz, double ticks) override;

 private:
  int ttyFd_;
  bool console_;
  Clock& clock_;
  std::function<void()> bell_;
};

}  // namespace acdir
