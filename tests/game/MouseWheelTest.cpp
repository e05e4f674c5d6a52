// The wheel sum the player reads: counted only while a hook exists, summed
// between two resets, 16-bit wrap-around.

#include <gtest/gtest.h>

#include "game/brenlow_MouseWheel.h"
#include "pal/PAL_InputSource.h"

namespace {

TEST(MouseWheel, NotchesAreSummedBetweenResetsWhileAHookExists) {
  Brenlow::ResetMouseWheel();
  PAL::DispatchWheel(120);  // no hook: not counted
  EXPECT_EQ(Brenlow::GetMouseWheelDelta(), 0);
  {
    Brenlow::MouseWheelHook hook;
    EXPECT_TRUE(hook.IsInstalled());
    PAL::DispatchWheel(120);
    EXPECT_TRUE(Brenlow::IsMouseWheelUp());
    EXPECT_FALSE(Brenlow::IsMouseWheelDown());
    Brenlow::ResetMouseWheel();
    EXPECT_FALSE(Brenlow::IsMouseWheelUp());
    // A notch each way before the same update cancels.
    PAL::DispatchWheel(120);
    PAL::DispatchWheel(-120);
    EXPECT_FALSE(Brenlow::IsMouseWheelUp());
    EXPECT_FALSE(Brenlow::IsMouseWheelDown());
    PAL::DispatchWheel(-240);
    EXPECT_TRUE(Brenlow::IsMouseWheelDown());
    Brenlow::ResetMouseWheel();
    // The sum wraps in 16 bits: 274 notches forward read as backward.
    for (int i = 0; i < 274; ++i) PAL::DispatchWheel(120);
    EXPECT_EQ(Brenlow::GetMouseWheelDelta(), static_cast<std::int16_t>(274 * 120 - 65536));
    EXPECT_TRUE(Brenlow::IsMouseWheelDown());
  }
  // The hook gone, the sum keeps its last value and stops counting.
  const std::int16_t last = Brenlow::GetMouseWheelDelta();
  PAL::DispatchWheel(120);
  EXPECT_EQ(Brenlow::GetMouseWheelDelta(), last);
  Brenlow::ResetMouseWheel();
}

}  // namespace
