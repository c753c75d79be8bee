// The text display as the console sees it: a 25 x 80 grid of code page 437 cells that a backend
// presents as one frame at a time.
#pragma once

#include <array>
#include <cstdint>

namespace acdir {

constexpr int kRows = 25;
constexpr int kColumns = 80;

struct Cell {
  std::uint8_t ch = ' ';          // code page 437 character code
  std::uint8_t attribute = 0x07;  // bits 0-3 foreground, 4-6 background, 7 blink
  bool operator==(const Cell&) const = default;
};

struct CursorState {
  int row = 1;     // 1..25
  int column = 1;  // 1..80
  bool visible = false;
  int firstLine = 6;  // scan lines within the cell, 0..31 (0..7 on a colour display)
  int lastLine = 7;
  bool operator==(const CursorState&) const = default;
};

// A complete picture of the screen: what a backend needs to draw one frame.
struct ScreenImage {
  std::array<Cell, kRows * kColumns> cells{};
  CursorState cursor;

  Cell& at(int row, int column) { return cells[(row - 1) * kColumns + (column - 1)]; }
  const Cell& at(int row, int column) const { return cells[(row - 1) * kColumns + (column - 1)]; }
};

class Display {
 public:
  virtual ~Display() = default;
  // Shows the image. Called once per frame; the backend may draw only what changed.
  virtual void present(const ScreenImage& image) = 0;
  // Gives the terminal back to an ordinary state before another program takes it (or the
  // process ends), and takes it again afterwards.
  virtual void suspend() = 0;
  virtual void resume() = 0;
};

}  // namespace acdir
