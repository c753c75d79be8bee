// Test-only program for the terminal backend: draws every code page 437 glyph and every colour
// pair through a TerminalSession, then shows the code of each key it reads until "q".
//
// Screen:
//   rows 1-8    glyph of code c at row 1 + c / 32, column 1 + c % 32 (7 on 0)
//   rows 10-17  colour grid: background b on row 10 + b, foreground f at columns 1 + 3f .. 3 + 3f
//               as " X " (X the hex digit of f)
//   row 18      "BLINK" blinking yellow on blue
//   row 20      "termcheck ready"
//   row 24      "KEY <n> <codes>" for the n-th key read (codes in decimal), or for a paste
//               "PASTE <n> [<text>]" (line ends shown as "|")
// The cursor is visible with the underline shape (scan lines 6 to 7) at row 22, column 1.
//
// Keys with a special meaning: "q" closes the session and exits with status 0; "z" gives the
// terminal back (Display::suspend), reads one line in cooked mode, then takes it again and shows
// "RESUMED <line>" on row 23; "!" crashes with an invalid memory access.
//
// Option: --pid-file FILE writes the process id to FILE once the screen is drawn.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include "platform/display.h"
#include "platform/key_codes.h"
#include "platform/terminal_session.h"

namespace {

void writeText(acdir::ScreenImage& image, int row, int column, const std::string& text,
               std::uint8_t attribute) {
  for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) <= acdir::kColumns; ++i) {
    image.at(row, column + static_cast<int>(i)) = {static_cast<std::uint8_t>(text[i]), attribute};
  }
}

void clearRow(acdir::ScreenImage& image, int row) {
  for (int column = 1; column <= acdir::kColumns; ++column) image.at(row, column) = {' ', 0x07};
}

acdir::ScreenImage testScreen() {
  acdir::ScreenImage image;
  for (acdir::Cell& cell : image.cells) cell = {' ', 0x07};
  for (int code = 0; code < 256; ++code) {
    image.at(1 + code / 32, 1 + code % 32) = {static_cast<std::uint8_t>(code), 0x07};
  }
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      const auto attribute = static_cast<std::uint8_t>(fg | (bg << 4));
      writeText(image, 10 + bg, 1 + fg * 3, std::string(" ") + "0123456789ABCDEF"[fg] + " ",
                attribute);
    }
  }
  writeText(image, 18, 1, "BLINK", 0x80 | 0x1E);
  writeText(image, 20, 1, "termcheck ready", 0x07);
  image.cursor = {22, 1, true, 6, 7};
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pidFile;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pid-file") == 0 && i + 1 < argc) pidFile = argv[++i];
  }
  std::unique_ptr<acdir::TerminalSession> session;
  try {
    session = acdir::TerminalSession::open();
  } catch (const std::runtime_error& e) {
    std::cerr << "acdir-termcheck: " << e.what() << "\n";
    return 2;
  }
  acdir::ScreenImage image = testScreen();
  session->display().present(image);
  if (!pidFile.empty()) {
    if (FILE* f = std::fopen(pidFile.c_str(), "w")) {
      std::fprintf(f, "%d\n", static_cast<int>(getpid()));
      std::fclose(f);
    }
  }
  int count = 0;
  while (true) {
    const std::string key = session->keyboard().readKey(std::nullopt);
    if (key.empty()) continue;
    if (key == "q") break;
    if (key == "!") {
      // A real crash: a write to a page that allows no access, not a signal sent from outside.
      void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      *static_cast<volatile int*>(page) = 1;
    }
    if (key == "z") {
      session->display().suspend();
      std::cout << "SUSPENDED, type a line: " << std::flush;
      std::string line;
      std::getline(std::cin, line);
      session->display().resume();
      clearRow(image, 23);
      writeText(image, 23, 1, "RESUMED " + line, 0x07);
      session->display().present(image);
      continue;
    }
    const std::string n = std::to_string(++count);
    std::string text = "KEY " + n;
    if (key == acdir::keys::kPaste) {
      text = "PASTE " + n + " [" + session->keyboard().pastedText() + "]";
      for (char& c : text) c = c == '\r' ? '|' : c;
    } else {
      for (char c : key) text += ' ' + std::to_string(static_cast<unsigned char>(c));
    }
    clearRow(image, 24);
    writeText(image, 24, 1, text, 0x07);
    session->display().present(image);
  }
  session->close();
  return 0;
}
