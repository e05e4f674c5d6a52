#pragma once
// The mouse wheel as the player reads it: while a MouseWheelHook exists,
// every wheel notch the message pump sees adds its delta (120 per notch,
// positive away from the user) to one 16-bit sum; the player asks for the
// sign once per update and then resets it. Everything runs on the main
// thread (the pump calls the listener), so the sum needs no lock.

#include <cstdint>

#include "pal/PAL_InputSource.h"

namespace Brenlow {

class MouseWheelHook {
public:
  MouseWheelHook();
  ~MouseWheelHook();
  MouseWheelHook(const MouseWheelHook&) = delete;
  MouseWheelHook& operator=(const MouseWheelHook&) = delete;

  bool IsInstalled() const { return handle_ != 0; }

private:
  PAL::WheelListenerHandle handle_ = 0;
};

// The sum since the last reset; additions wrap around in 16 bits.
std::int16_t GetMouseWheelDelta();
void ResetMouseWheel();
bool IsMouseWheelUp();
bool IsMouseWheelDown();

}  // namespace Brenlow
