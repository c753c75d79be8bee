// The devices of a companion tool, which has no screen: a display that shows nothing, a
// keyboard that answers every wait with Escape (a tool never asks a person), a speaker that
// makes no sound, no printer, no hand-over, and the host's clock whose waits take no time, as
// nobody is looking at a notice. The data layer's drawing lands here and is gone; what an
// operation did comes back as its value.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "platform/program_launcher.h"
#include "platform/speaker.h"
#include "platform/system_clock.h"

namespace acdir {

class SilentDevices : public Display,
                      public Keyboard,
                      public SystemClock,
                      public Speaker,
                      public PrinterPort,
                      public ProgramLauncher {
 public:
  void present(const ScreenImage&) override {}
  void suspend() override {}
  void resume() override {}

  std::string readKey(std::optional<std::chrono::milliseconds>) override { return "\x1b"; }
  LockState lockState() override { return {}; }

  void sleepFor(Duration) override {}

  void beep() override {}
  void tone(double, double) override {}

  std::uint8_t status() override { return kPrinterNotReady; }
  void write(std::string_view) override {
    throw PrinterError(ErrorCode::kDeviceTimeout, 0, "a tool has no printer");
  }

  void replaceProcess(const std::string&) override {}
};

}  // namespace acdir
