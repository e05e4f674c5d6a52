/*
 * Checks the core's small helpers: timer, clock, nested start-up, text formatting and random
 * numbers. The timer test swaps in a clock it sets by hand, so elapsed times are exact. The
 * start-up test counts on the test main holding one start-up around all tests.
 */
#include <gtest/gtest.h>

#include "core/Core_Initializer.h"
#include "core/Core_Memory.h"
#include "core/Core_Random.h"
#include "core/Core_String.h"
#include "core/Core_Time.h"

namespace {
double g_fakeNow = 0.0;
double FakeClock() { return g_fakeNow; }

// The destructor takes the fake clock out again however the test ends, so later tests don't read
// g_fakeNow.
struct FakeClockScope {
  FakeClockScope() { Core::SetClock(&FakeClock); }
  ~FakeClockScope() { Core::SetClock(nullptr); }
};
}  // namespace

TEST(Timer, StartsOnceMeasuresAndResets) {
  FakeClockScope clock;
  g_fakeNow = 100.0;
  Core::Timer timer;
  EXPECT_EQ(timer.GetElapsedTime(), 0.0);
  timer.Start();
  g_fakeNow = 150.0;
  timer.Start();  // already running: keeps its first start
  g_fakeNow = 175.5;
  EXPECT_DOUBLE_EQ(timer.GetElapsedTime(), 75.5);
  timer.Reset();
  EXPECT_EQ(timer.GetElapsedTime(), 0.0);
  EXPECT_FALSE(timer.IsRunning());

  // A paused stopwatch continues from its old start time.
  timer.Start();
  // The start time is still 175.5, from the Start above, so at 300 the timer must show 124.5.
  timer.running = false;
  timer.paused = true;
  g_fakeNow = 300.0;
  timer.Start();
  EXPECT_DOUBLE_EQ(timer.GetElapsedTime(), 300.0 - 175.5);
}

TEST(Clock, MonotonicMilliseconds) {
  const double a = Core::GetTime();
  const double b = Core::GetTime();
  EXPECT_GE(b, a);
  EXPECT_GT(a, 0.0);
}

TEST(Initializer, OnlyTheOutermostStartupAndShutdownAct) {
  // The test main already holds one start-up.
  ASSERT_EQ(Core::GetStartupCount(), 1u);
  // Kept to show that the nested start-up neither replaces the mutex nor takes it away on leaving.
  PAL::MutexHandle mutex = Core::GetAllocatorMutex();
  ASSERT_NE(mutex, nullptr);
  {
    Core::Initializer nested;
    EXPECT_EQ(Core::GetStartupCount(), 2u);
    EXPECT_EQ(Core::GetAllocatorMutex(), mutex);
  }
  EXPECT_EQ(Core::GetStartupCount(), 1u);
  EXPECT_EQ(Core::GetAllocatorMutex(), mutex);
}

// 1e50 has 51 digits before the point; the point and 16 decimals add 17.
TEST(StringHelpers, FormatsNumbersAndFileNames) {
  EXPECT_EQ(Core::ToString(-7), "-7");
  EXPECT_EQ(Core::ToString(0.5), "0.5000000000000000");
  EXPECT_EQ(Core::ToString(2147483647), "2147483647");
  // Beyond the fixed buffer the whole number is still produced.
  EXPECT_EQ(Core::ToString(1e50).size(), 51u + 17u);
  EXPECT_EQ(Core::ToString(1.0 / 0.0), "inf");

  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\Games\\Brenlow\\Resources\\Animations\\hero.png", "hero.png"},
      {"hero.png", "hero.png"},
      {"folder\\", ""},
      {"/home/user/Resources/Fonts/Arial/Arial", "Arial"},
      {"mixed/sep\\name.fbf", "name.fbf"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Core::GetFileName(c.path), c.name) << c.path;
}

// As a signed byte 0x80 is negative, so widening gives 0xFF80, not 0x0080.
TEST(StringHelpers, WideStringSignExtendsEachByte) {
  const Core::WString wide = Core::ToWideString(Core::String("A\x80\xff"));
  ASSERT_EQ(wide.size(), 3u);
  EXPECT_EQ(wide[0], u'A');
  EXPECT_EQ(wide[1], char16_t(0xFF80));
  EXPECT_EQ(wide[2], char16_t(0xFFFF));
}

TEST(Random, ReproducesTheFixedFifteenBitSequence) {
  Core::SeedRand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int value : expected) EXPECT_EQ(Core::Rand(), value);
  Core::SeedRand(1);
  for (int i = 0; i < 10000; ++i) {
    const int r = Core::Rand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, Core::kRandMax);
  }
  // Later draws then don't depend on the 10000 made here.
  Core::SeedRand(1);
}
