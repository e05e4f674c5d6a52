#pragma once
// An input source the tests drive by hand. Installed for the lifetime of
// the object, so a test sees only what it sets.

#include <cstring>

#include "pal/PAL_InputSource.h"

namespace InputTest {

class FakeInputSource : public PAL::InputSource {
public:
  FakeInputSource() { PAL::SetInputSource(this); }
  ~FakeInputSource() override { PAL::SetInputSource(nullptr); }

  void ReadKeyboard(std::uint8_t out[256]) override { std::memcpy(out, down, 256); }
  bool IsCapsLockOn() override { return capsLock; }
  bool IsNumLockOn() override { return numLock; }
  void GetCursorScreenPosition(int& x, int& y) override {
    x = cursorX;
    y = cursorY;
  }
  void SetCursorScreenPosition(int x, int y) override {
    cursorX = x;
    cursorY = y;
    ++warps;
  }
  std::uint32_t GetButtons() override { return buttons; }
  void ShowCursor(bool visible) override { cursorVisible = visible; }
  bool IsCursorVisible() override { return cursorVisible; }
  bool GetClientArea(SDL_Window* window, int& x, int& y, int& width, int& height) override {
    x = y = width = height = 0;
    if (!window) return false;
    x = clientX;
    y = clientY;
    width = clientWidth;
    height = clientHeight;
    return true;
  }

  void ReleaseAll() { std::memset(down, 0, sizeof(down)); }

  std::uint8_t down[256] = {};
  bool capsLock = false;
  bool numLock = false;
  int cursorX = 0;
  int cursorY = 0;
  std::uint32_t buttons = 0;
  bool cursorVisible = true;
  int clientX = 100;
  int clientY = 50;
  int clientWidth = 640;
  int clientHeight = 480;
  int warps = 0;
};

// The mouse never dereferences its window: any non-null value names one.
inline SDL_Window* FakeWindow() {
  static int token;
  return reinterpret_cast<SDL_Window*>(&token);
}

}  // namespace InputTest
