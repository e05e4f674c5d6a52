#pragma once
// What the halvex tests that run a whole game in a window share: a small
// game over the test's level factory, and the resource tree their levels
// load pictures and fonts from.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Core_String.h"
#include "engine/Engine_Application.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_LevelFactory.h"
#include "tests/engine/LeavesTestSupport.h"

namespace HalvexTest {

// A 160 x 120 game over the factory's levels, starting at level start.
class SmallGame : public Halvex::Game {
public:
  explicit SmallGame(Halvex::LevelFactory* factory, std::uint32_t start = 0) : Game(factory, Settings(), start) {}
  static Engine::ApplicationSettings Settings() {
    Engine::ApplicationSettings settings;
    settings.width = 160;
    settings.height = 120;
    return settings;
  }
};

// Makes under root (a folder path, "." for the working folder) the Saves
// folder and the resources the tests' levels name: the red 32 x 32 "BOX"
// animation, the white 8 x 8 "SPARK" particle picture and the "MenuFont"
// font.
inline ::testing::AssertionResult WriteGameResources(const std::string& root) {
  const std::string at = root + "/";
  for (const char* folder : {"Saves", "Resources/Animations", "Resources/ParticleSystems", "Resources/Fonts/MenuFont"}) {
    std::filesystem::create_directories(at + folder);
  }
  const struct {
    const char* path;
    int size;
    std::uint32_t rgba;
  } pictures[] = {{"Resources/Animations/BOX.png", 32, 0xFF0000FFu},
                  {"Resources/ParticleSystems/SPARK.png", 8, 0xFFFFFFFFu},
                  {"Resources/Fonts/MenuFont/MenuFont.png", 64, 0xFFFFFFFFu}};
  for (const auto& picture : pictures) {
    if (!LeavesTest::WriteSolidPng(at + picture.path, picture.size, picture.size, picture.rgba)) {
      return ::testing::AssertionFailure() << "could not write " << at << picture.path;
    }
  }
  LeavesTest::WriteBytes(at + "Resources/Fonts/MenuFont/MenuFont.fbf", LeavesTest::FbfBytes(LeavesTest::SampleMetrics()));
  return ::testing::AssertionSuccess();
}

// A test of a game in a window over the resource tree above, in a
// temporary folder (root_) the game is pointed at. Without a display the
// test skips, and fails under CI. A derived SetUp calls this one first and
// returns when it skipped or failed.
class GameFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) {
      if (std::getenv("CI")) FAIL() << "no display";
      GTEST_SKIP() << "no display";
    }
    root_ = folder_.Path();
    ASSERT_TRUE(WriteGameResources(root_));
    Halvex::Game::SetDirectoryForTesting(Core::ToCoreString(root_));
  }
  void TearDown() override { Halvex::Game::SetDirectoryForTesting(""); }
  bool Stopped() const { return IsSkipped() || HasFatalFailure(); }

  LeavesTest::TempFolder folder_;
  std::string root_;
};

}  // namespace HalvexTest
