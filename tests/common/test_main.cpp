// Shared main of every test executable: headless message boxes, the engine
// core started once around all tests.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/Core_Initializer.h"
#include "pal/PAL_System.h"
#include "tests/common/StartupHookSupport.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  PAL::SetMessageBoxHandler({});  // stderr, never blocks
  HalvexTest::RunStartupHooks();
  int result;
  {
    Core::Initializer core;
    result = RUN_ALL_TESTS();
  }
  return result;
}
