/*
 * Keeps one wheel sum for the program, fed by the listener a MouseWheelHook adds and read or
 * cleared through the free functions.
 */
#include "game/brenlow_MouseWheel.h"

namespace Brenlow {

namespace {

std::int16_t mouseWheelDelta = 0;

void AddWheelDelta(int delta) {
  // Wraps as the 16-bit sum always has.
  mouseWheelDelta = static_cast<std::int16_t>(static_cast<std::uint16_t>(
      static_cast<std::uint16_t>(mouseWheelDelta) + static_cast<std::uint16_t>(delta)));
}

}  // namespace

MouseWheelHook::MouseWheelHook() : handle_(PAL::AddWheelListener(&AddWheelDelta)) {}

MouseWheelHook::~MouseWheelHook() {
  // A handle of 0 means no listener was installed, so there is nothing to remove.
  if (handle_) PAL::RemoveWheelListener(handle_);
}

std::int16_t GetMouseWheelDelta() { return mouseWheelDelta; }
void ResetMouseWheel() { mouseWheelDelta = 0; }
bool IsMouseWheelUp() { return mouseWheelDelta > 0; }
bool IsMouseWheelDown() { return mouseWheelDelta < 0; }

}  // namespace Brenlow
