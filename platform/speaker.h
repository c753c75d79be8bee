// The speaker: the short warning tone and tones of a given pitch and length.
#pragma once

namespace acdir {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void beep() = 0;
  // A tone of `hertz` for `ticks` clock ticks (18.2 a second). Returns when the tone is over.
  virtual void tone(double hertz, double ticks) = 0;
};

}  // namespace acdir
