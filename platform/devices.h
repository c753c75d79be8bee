// The set of host devices one run of the program works through. The terminal program, the tools
// (their silent devices) and the tests (the test kit's headless backend) each fill it with their
// own realisations.
#pragma once

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "platform/program_launcher.h"
#include "platform/speaker.h"

namespace acdir {

struct Devices {
  Display& display;
  Keyboard& keyboard;
  Clock& clock;
  Speaker& speaker;
  PrinterPort& printer;
  FileSystem& files;
  ProgramLauncher& launcher;
};

}  // namespace acdir
