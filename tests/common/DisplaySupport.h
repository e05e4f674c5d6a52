#pragma once
// Tests that need a window. A CI run (CI set in the environment) has Xvfb,
// so a missing display there is a broken set-up and the test fails; a
// developer run without an X server skips such tests, and says so once.

#include <gtest/gtest.h>

#include <string>

namespace HalvexTest {

// True when CI is set to anything but "", "0" or "false".
bool DisplayRequired();

// Whether a test process hands one window and GL context from test to test
// (the games of the game tests, the GL fixture's windows) instead of making
// them anew each time; HALVEX_TEST_VIDEO_PER_GAME=1 turns it off, to tell a
// fault of the sharing from one of the test.
bool WindowsShared();

// Prints, once per process, that display tests are being skipped and why.
void NoteDisplaySkipped(const std::string& why);

}  // namespace HalvexTest

// In a fixture's SetUp or a test body: fails (CI) or skips (developer run)
// the test when `available` is false.
#define HALVEX_REQUIRE_DISPLAY(available, why)                                           \
  do {                                                                                   \
    if (!(available)) {                                                                  \
      const std::string halvexWhy_ = (why);                                              \
      if (::HalvexTest::DisplayRequired()) FAIL() << "needs a display under CI: " << halvexWhy_; \
      ::HalvexTest::NoteDisplaySkipped(halvexWhy_);                                      \
      GTEST_SKIP() << "no display: " << halvexWhy_;                                      \
    }                                                                                    \
  } while (0)
